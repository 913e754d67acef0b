// The worker's side of the tests' driver (driver_web.cpp): each question goes
// to the test page (driver_page.js) with all the program has changed, which
// the page puts in at once, and suspends the program (Asyncify) until the page
// answers. The page answers what it reads of itself, and hands the requests
// for the test runner (keys, the mouse, screenshots) on to the runner. The
// page also tells what its report dialog shows whenever that changes, so that
// a poll of the driver's, which cannot suspend the program, reads it at once.

mergeInto(LibraryManager.library, {
    $Driver__postset: 'Driver.init();',
    $Driver: {
        wake: null,
        reply: '',
        report: '',  // the page's open report dialog, as it last told
        init: function() {
            self.addEventListener('message', function(event) {
                if (event.data.driverReport !== undefined) Driver.report = event.data.driverReport;
                if (event.data.driverReply === undefined) return;
                Driver.reply = event.data.driverReply;
                var wake = Driver.wake;
                Driver.wake = null;
                wake(0);
            });
        },
    },

    web_driver_ask__deps: ['$Driver', '$Program'],
    web_driver_ask: function(question) {
        return Asyncify.handleSleep(function(wakeUp) {
            Driver.wake = wakeUp;
            Program.send();
            postMessage({driver: UTF8ToString(question)});
        });
    },

    // Lets the worker handle what is waiting and then what arrives for that
    // long. A wait of none is a posted message, which no browser delays; the
    // others go by scheduler.postTask, which does not stretch a chain of short
    // waits to 4 ms as setTimeout does.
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

    // The open report box, as the page shows it: its caption, text, whether it
    // has the stop icon and its number of buttons, one line each; null while
    // the program has none open, or the page has not shown it yet.
    web_driver_open_report__deps: ['$Driver', '$Program'],
    web_driver_open_report: function() {
        return Program.reportOpen && Driver.report ? allocateUTF8(Driver.report) : 0;
    },

    // Whether the program has a report open that the page shows, or is about to.
    web_driver_report_pending__deps: ['$Program'],
    web_driver_report_pending: function() { return Program.reportOpen ? 1 : 0; },

    web_driver_close_report__deps: ['$Driver'],
    web_driver_close_report: function() {
        Driver.report = '';
        postMessage({driverCloseReport: true});
    },

    web_driver_every_start: function(clock, milliseconds) {
        return setInterval(function() { _varnolt_driver_every(clock); }, milliseconds);
    },
    web_driver_every_stop: function(interval) { clearInterval(interval); },
});
