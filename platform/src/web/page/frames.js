// The page's frames: what came is put on the page at most once every
// PAGE_FRAME_MILLISECONDS, and the answer to the operator's input with the
// very next frame.
'use strict';

Object.assign(Page, {
    // A frame for what came is asked once PAGE_FRAME_MILLISECONDS have passed
    // since the last: one asked sooner would run at each of the display's
    // frames until then. One for the operator's input is asked at once.
    askFrame: function(forInput) {
        if (forInput) Page.frameForInput = true;
        if (Page.frameAsked) return;
        var wait = forInput ? 0 : Page.lastFrame + Page.shared.PAGE_FRAME_MILLISECONDS - 1 - performance.now();
        if (wait <= 0) Page.requestFrame();
        else if (!Page.frameTimer) Page.frameTimer = setTimeout(Page.requestFrame, wait);
    },
    requestFrame: function() {
        clearTimeout(Page.frameTimer);
        Page.frameTimer = 0;
        Page.frameAsked = true;
        requestAnimationFrame(Page.frame);
    },

    frame: function(time) {
        Page.frameAsked = false;
        if (!Page.frameForInput && time < Page.lastFrame + Page.shared.PAGE_FRAME_MILLISECONDS - 1) {
            Page.askFrame(false);  // not yet
            return;
        }
        Page.frameForInput = false;
        Page.lastFrame = time;
        Page.putIn();
        if (Page.answered < Page.awaited) Page.askFrame(true);  // the answer is on its way
    },

    // What is due goes on the page.
    putIn: function() {
        var due = Page.pending;
        Page.pending = new Map();
        due.forEach(function(properties, id) {
            var element = Page.elements[id];
            if (element) Page.apply(element, properties);
        });
        if (Page.layoutChanged) Page.scrollWhereNeeded();
        var syncs = Page.syncs.filter(function(sync) { return sync.serial <= Page.answered; });
        Page.syncs = Page.syncs.filter(function(sync) { return sync.serial > Page.answered; });
        syncs.forEach(function(sync) { sync.done(); });
    },

    // A promise fulfilled once all the program had changed when it was asked
    // is on the page.
    syncs: [],
    serial: 0,
    answered: 0,
    sync: function() {
        var serial = ++Page.serial;
        return new Promise(function(done) {
            Page.syncs.push({serial: serial, done: done});
            Page.send('Now', {}, serial);
        });
    },
});
