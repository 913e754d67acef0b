// The page's side of the component layer. The program runs in a dedicated
// worker (worker.js), where nothing the page does delays its clock; the page
// owns the elements that show its controls, the operator's input on them, the
// focus, the accessibility tree and the report dialog. The worker sends what
// changed at most once every PAGE_FRAME_MILLISECONDS (page_names.h): a
// message that holds calls (elements made or removed, a form shown, the focus
// moved, a report) is put in at once, one of properties only with the next
// frame, which comes at most as often. The operator's input is answered at
// once, and its answer goes in with the very next frame, which the page asks
// for as the input goes out, as a page that handles it itself would. A hidden
// tab draws nothing, and the worker sends it no properties while it goes on
// running.
//
// The page's script is made of parts, one job each, joined in the order of
// scripts.cmake into the site's one page.js: this one (the start, the fonts,
// the fit to the screen, the status line, the end), then the wire, the frames,
// the elements, the track bar's pointer, the keys and the report dialog.
'use strict';

var Page = {
    // By element id: {kind, node (placed at the bounds), inner (what takes
    // input and the focus), container (where children go)}.
    elements: [null],
    pictures: [],
    pending: new Map(),  // element id -> {property: value} received, due with the next frame
    frameAsked: false,   // a frame is asked for what came
    frameForInput: false,  // ... and for the operator's input, which it shows as soon as it can
    frameTimer: 0,       // the wait before a frame is asked, PAGE_FRAME_MILLISECONDS after the last
    lastFrame: 0,
    awaited: 0,          // the serial of the operator's input last sent, whose answer the next frame shows
    ended: false,
    worker: null,
    ticks: 0,            // the ticks the program's clock has given, as last heard

    // The names and numbers the layer shares with the page (page_names.h),
    // from the program's first message.
    shared: null,

    // Starts the program, the worker's script at address (with a query of its
    // own, where it takes one): the window's fonts go to it first, for its
    // text is measured there.
    start: function(address) {
        document.addEventListener('keydown', function(event) { Page.keyDown(event); }, true);
        document.addEventListener('keyup', function(event) { Page.keyUp(event); }, true);
        document.addEventListener('mousedown', function(event) { Page.mouseDown(event); }, true);
        document.addEventListener('focusin', function() { Page.tellFocus(); });
        addEventListener('resize', function() { Page.fit(); });
        document.addEventListener('visibilitychange', function() { Page.send('Hidden', {hidden: document.hidden ? 1 : 0}); });
        var worker = Page.worker = new Worker(address);
        Page.postToWorker = worker.postMessage.bind(worker);
        worker.addEventListener('message', function(event) { Page.receive(event.data); });
        worker.addEventListener('error', function(event) {
            console.error('The program failed: ' + event.message);
            Page.awaited = 0;  // no answer may come
            if (!document.querySelector('section.form:not([hidden])')) {
                Page.status('The program could not start: ' + event.message);
            }
        });
        Page.loadFonts().then(function(fonts) {
            worker.postMessage({start: {fonts: fonts, mailbox: Page.openMailbox()}},
                               fonts.map(function(font) { return font.data; }));
        });
        return worker;
    },

    // The window's font: Liberation Serif Bold has the metrics of the
    // layout's Times New Roman.
    FONTS: [{family: 'Times New Roman', address: 'LiberationSerif-Bold.ttf', descriptors: {weight: 'bold'}}],

    // Each font is fetched once, for the page and for the worker: the page's
    // face is made from the bytes, and a copy of them goes to the worker. A
    // font that cannot be had is left out, and the text falls back.
    loadFonts: function() {
        return Promise.all(Page.FONTS.map(function(font) {
            return fetch(new URL(font.address, document.baseURI)).then(function(answer) {
                if (!answer.ok) throw new Error(answer.status + ' ' + answer.statusText);
                return answer.arrayBuffer();
            }).then(function(data) {
                var face = new FontFace(font.family, data, font.descriptors);
                document.fonts.add(face);
                return face.loaded.then(function() {
                    return {family: font.family, descriptors: font.descriptors, data: data.slice(0)};
                });
            }).catch(function(error) {
                console.warn('The font ' + font.address + ' could not be loaded: ' + error);
                return null;
            });
        })).then(function(fonts) { return fonts.filter(Boolean); });
    },

    // On a screen narrower than the window, the window is scaled to fit it
    // whole, as a picture of it is; at its own size and above it is shown 1:1.
    zoom: 1,
    fit: function() {
        var screen = document.getElementById('screen');
        screen.style.zoom = '';
        var scale = Math.min(1, document.documentElement.clientWidth / screen.scrollWidth);
        screen.style.zoom = scale < 1 ? String(scale) : '';
        Page.zoom = scale;
    },

    // The page's line of its own state, in English as the report is.
    status: function(text) {
        var line = document.getElementById('status');
        if (line) line.textContent = text;
    },

    end: function() {
        Page.ended = true;
        Page.worker.terminate();
        document.querySelectorAll('section.form').forEach(function(form) { form.inert = true; });
        Page.status('The program has ended.');
        document.documentElement.dataset.ended = 'true';
    },
};
