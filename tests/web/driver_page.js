// The test page's side of the tests' driver: it answers the questions of the
// driver in the program's worker (driver.js), each a JSON object whose "ask"
// names it, once it has put in all the program had changed. The runner's
// requests go on to the runner (the binding varnoltDriver, which it adds), and
// its reply comes back through Driver.replied. What the report dialog shows
// goes to the worker whenever it changes. Everything for the worker but the
// window's fonts goes through the page's mailbox in shared memory
// (page/wire.js), which the worker reads while it waits.
'use strict';

var Driver = {
    // The element's area (a form's: its client area) in the page's coordinates.
    area: function(id) {
        var entry = Page.elements[id];
        var box = (entry.kind === Page.shared.ElementKind.Form ? entry.container : entry.node).getBoundingClientRect();
        return [Math.round(box.left), Math.round(box.top), Math.round(box.width), Math.round(box.height)];
    },

    // A trackbar's thumb as the page draws it (also a hidden one), in the
    // trackbar's coordinates: left, top, width and height; then the x of the
    // thumb's centre at Min and at Max.
    thumb: function(id) {
        var entry = Page.elements[id];
        var input = entry.inner, box = entry.node.getBoundingClientRect(), channel = input.getBoundingClientRect();
        var width = Page.shared.THUMB_WIDTH;
        var centre = function(value) { return Page.trackBarThumbLeft(input, value) - Math.round(box.left) + (width >> 1); };
        return [Page.trackBarThumbLeft(input) - Math.round(box.left), Math.round(channel.top - box.top), width,
                Math.round(channel.height), centre(Number(input.min)), centre(Number(input.max))];
    },

    // The open report dialog, if any: its caption, its text, whether it shows the
    // stop icon and how many buttons it has, as one line each; '' without one.
    report: function() {
        var dialog = document.querySelector('dialog[open]');
        if (!dialog) return '';
        return [dialog.querySelector('.caption').textContent, dialog.querySelector('p').textContent,
                dialog.querySelectorAll('.stop-icon').length ? '1' : '0',
                String(dialog.querySelectorAll('button').length)].join('\n');
    },

    answer: function(question) {
        var entry = Page.elements[question.element];
        switch (question.ask) {
            case 'runner':
                window.varnoltDriver(JSON.stringify(question.request));
                return null;
            case 'flush': return '';
            case 'area': return Driver.area(question.element).join(' ');
            case 'point':
                var area = Driver.area(question.element);
                return (area[0] + question.x) + ' ' + (area[1] + question.y);
            case 'thumb': return Driver.thumb(question.element).join(' ');
            case 'shown': return String(Number(entry.inner.value));
            case 'frame':
                var box = entry.node.getBoundingClientRect();
                return Math.round(box.width) + ' ' + Math.round(box.height) + ' ' +
                       entry.node.querySelector('.caption').textContent;
        }
        throw new Error('the driver asked ' + JSON.stringify(question));
    },

    replied: function(text) { Page.post({driverReply: text}); },

    MAILBOX_BYTES: 16 << 20,  // room for the largest screenshot's reply a few times over

    // The driver's messages go through the page's mailbox, as all the page
    // sends after the start: a worker blocked in the test program hears them.
    listen: function(worker) {
        if (typeof SharedArrayBuffer === 'undefined') throw new Error('the test page needs shared memory');
        Page.mailboxBytes = Driver.MAILBOX_BYTES;
        var told = '';
        new MutationObserver(function() {
            var report = Driver.report();
            if (report !== told) Page.post({driverReport: told = report});
        }).observe(document.body, {childList: true, subtree: true, characterData: true, attributes: true});
        worker.addEventListener('message', function(event) {
            if (event.data.driverCloseReport) {
                var dialog = document.querySelector('dialog[open]');
                if (dialog) dialog.querySelector('button').click();
            }
            if (event.data.driver === undefined) return;
            Page.putIn();
            var reply = Driver.answer(JSON.parse(event.data.driver));
            if (reply !== null) Driver.replied(reply);
        });
    },
};
