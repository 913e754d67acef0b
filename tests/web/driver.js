// The page's side of the tests' driver (driver_web.cpp): requests to the test
// runner over the DevTools protocol (the binding varnoltDriver, which the
// runner adds), each suspending the program until the runner replies, and what
// the driver reads of the page itself.

mergeInto(LibraryManager.library, {
    $Driver: {
        wake: null,
        reply: '',
        replied: function(text) {
            Driver.reply = text;
            var wake = Driver.wake;
            Driver.wake = null;
            // The program resumes in a task of its own, once the runner's call has returned.
            setTimeout(function() { wake(0); }, 0);
        },
    },

    web_driver_call__deps: ['$Driver'],
    web_driver_call: function(request) {
        return Asyncify.handleSleep(function(wakeUp) {
            Driver.wake = wakeUp;
            window.varnoltDriver(UTF8ToString(request));
        });
    },

    // Lets the page handle what is waiting and then what arrives for that long.
    // A wait of none is a posted message, which no browser delays; the others
    // go by scheduler.postTask, which does not stretch a chain of short waits
    // to 4 ms as setTimeout does.
    web_driver_sleep: function(milliseconds) {
        return Asyncify.handleSleep(function(wakeUp) {
            if (milliseconds > 0 && self.scheduler) {
                scheduler.postTask(function() { wakeUp(0); }, {delay: milliseconds});
                return;
            }
            if (milliseconds > 0) {
                setTimeout(function() { wakeUp(0); }, milliseconds);
                return;
            }
            var channel = new MessageChannel();
            channel.port1.onmessage = function() { channel.port1.close(); wakeUp(0); };
            channel.port2.postMessage(0);
        });
    },

    web_driver_reply_length__deps: ['$Driver'],
    web_driver_reply_length: function() { return lengthBytesUTF8(Driver.reply); },

    web_driver_reply_copy__deps: ['$Driver'],
    web_driver_reply_copy: function(buffer, size) { stringToUTF8(Driver.reply, buffer, size); },

    // Where a point of the element (its client area, for a form) is in the
    // page's coordinates: x and y written at out.
    web_driver_page_point__deps: ['$Page'],
    web_driver_page_point: function(element, x, y, out) {
        var entry = Page.elements[element];
        var box = (entry.kind === Page.names().ElementKind.Form ? entry.container : entry.node).getBoundingClientRect();
        HEAP32[out >> 2] = Math.round(box.left) + x;
        HEAP32[(out >> 2) + 1] = Math.round(box.top) + y;
    },

    // The element's area (a form's: its client area) in the page's coordinates:
    // left, top, width and height at out.
    web_driver_page_area__deps: ['$Page'],
    web_driver_page_area: function(element, out) {
        var entry = Page.elements[element];
        var box = (entry.kind === Page.names().ElementKind.Form ? entry.container : entry.node).getBoundingClientRect();
        HEAP32[out >> 2] = Math.round(box.left);
        HEAP32[(out >> 2) + 1] = Math.round(box.top);
        HEAP32[(out >> 2) + 2] = Math.round(box.width);
        HEAP32[(out >> 2) + 3] = Math.round(box.height);
    },

    // A trackbar's thumb as the page draws it (also a hidden one), in the
    // trackbar's coordinates: left, top, width and height at out; and the
    // x of the thumb's centre at Min and at Max at travel.
    web_driver_thumb__deps: ['$Page'],
    web_driver_thumb: function(element, out, travel) {
        var entry = Page.elements[element];
        var input = entry.inner, box = entry.node.getBoundingClientRect(), channel = input.getBoundingClientRect();
        var width = Page.names().THUMB_WIDTH;
        var left = Page.trackBarThumbLeft(input) - Math.round(box.left);
        HEAP32[out >> 2] = left;
        HEAP32[(out >> 2) + 1] = Math.round(channel.top - box.top);
        HEAP32[(out >> 2) + 2] = width;
        HEAP32[(out >> 2) + 3] = Math.round(channel.height);
        var centre = function(value) { return Page.trackBarThumbLeft(input, value) - Math.round(box.left) + (width >> 1); };
        HEAP32[travel >> 2] = centre(Number(input.min));
        HEAP32[(travel >> 2) + 1] = centre(Number(input.max));
    },

    // The position the page's range input shows.
    web_driver_shown_position__deps: ['$Page'],
    web_driver_shown_position: function(element) { return Number(Page.elements[element].inner.value); },

    // What the page shows of a form: its caption bar's text and its outer size.
    web_driver_form_frame__deps: ['$Page'],
    web_driver_form_frame: function(element, out) {
        var node = Page.elements[element].node;
        var box = node.getBoundingClientRect();
        HEAP32[out >> 2] = Math.round(box.width);
        HEAP32[(out >> 2) + 1] = Math.round(box.height);
        return allocateUTF8(node.querySelector('.caption').textContent);
    },

    // Puts in at once what the page would put in with its next frame.
    web_driver_flush__deps: ['$Page'],
    web_driver_flush: function() { Page.frame(performance.now()); },

    web_driver_every_start: function(clock, milliseconds) {
        return setInterval(function() { _varnolt_driver_every(clock); }, milliseconds);
    },
    web_driver_every_stop: function(interval) { clearInterval(interval); },

    // The open report dialog, if any: its caption, its text, whether it shows the
    // stop icon and how many buttons it has, as one line each; null without one.
    web_driver_open_report: function() {
        var dialog = document.querySelector('dialog[open]');
        if (!dialog) return 0;
        return allocateUTF8([dialog.querySelector('.caption').textContent, dialog.querySelector('p').textContent,
                             dialog.querySelectorAll('.stop-icon').length ? '1' : '0',
                             String(dialog.querySelectorAll('button').length)].join('\n'));
    },

    web_driver_close_report: function() {
        var dialog = document.querySelector('dialog[open]');
        if (dialog) dialog.querySelector('button').click();
    },
});
