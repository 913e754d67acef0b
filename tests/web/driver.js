// The worker's side of the tests' driver (driver_web.cpp). The test program
// runs straight through, as on the other platforms: where it waits (for the
// page's answer to a question, or for time to pass) the worker blocks in
// Atomics.wait on the page's mailbox (worker.js, page/wire.js) and meanwhile
// handles, as the program's event loop does, what the page sends and what
// falls due: the page's input, the timers' ticks and the program's message to
// the page.
//
// Each question goes to the page with all the program has changed, which the
// page puts in at once. The page answers what it reads of itself, and hands
// the requests for the test runner (keys, the mouse, screenshots) on to the
// runner. The page also tells what its report dialog shows whenever that
// changes, so that a poll of the driver's, which handles nothing, reads it at
// once.

mergeInto(LibraryManager.library, {
    $Driver__postset: 'Driver.init();',
    $Driver__deps: ['$Program', 'web_clock_take_due'],
    $Driver: {
        reply: null,      // the page's answer to the question asked, once it came
        report: '',       // the page's open report dialog, as it last told
        clocks: null,     // Every's clocks by id: {id, clock, interval, deadline} (a Map)
        lastClock: 0,

        init: function() {
            Driver.clocks = new Map();
            Program.onMail = Driver.receive;
        },

        receive: function(message) {
            if (message.driverReport !== undefined) Driver.report = message.driverReport;
            else if (message.driverReply !== undefined) Driver.reply = message.driverReply;
            else Program.receive(message);
        },

        // What has fallen due: the program's timers, Every's clocks, and the
        // program's message to the page.
        takeDue: function() {
            _web_clock_take_due();
            Array.from(Driver.clocks.values()).forEach(function(running) {
                var now = performance.now();
                if (now < running.deadline || !Driver.clocks.has(running.id)) return;
                Program.advance(running, now);
                _varnolt_driver_every(running.clock);
            });
            if (Program.sendDue) Program.send();
            Program.sendIfDue();
        },

        nextDue: function() {
            var next = Program.sendTimer ? Program.messageDue() : Infinity;
            Program.slots.forEach(function(open) { if (open && open.interval > 0) next = Math.min(next, open.deadline); });
            Driver.clocks.forEach(function(running) { next = Math.min(next, running.deadline); });
            return next;
        },

        // Handles what arrives and falls due until done holds, or else until
        // that many milliseconds have passed: none handles what is waiting.
        run: function(milliseconds, done) {
            var end = performance.now() + milliseconds;
            for (;;) {
                Program.takeMail();
                Driver.takeDue();
                if (done ? done() : performance.now() >= end) return;
                var wait = Math.min(end, Driver.nextDue()) - performance.now();
                if (wait > 0) Atomics.wait(Program.mailHeader, Program.SENT, Program.seen, wait);
            }
        },
    },

    web_driver_ask__deps: ['$Driver', '$Program'],
    web_driver_ask: function(question) {
        Program.send();
        Driver.reply = null;
        postMessage({driver: UTF8ToString(question)});
        Driver.run(Infinity, function() { return Driver.reply !== null; });
    },

    web_driver_sleep__deps: ['$Driver'],
    web_driver_sleep: function(milliseconds) { Driver.run(milliseconds); },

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

    web_driver_every_start__deps: ['$Driver'],
    web_driver_every_start: function(clock, milliseconds) {
        var id = ++Driver.lastClock;
        Driver.clocks.set(id, {id: id, clock: clock, interval: milliseconds,
                               deadline: performance.now() + milliseconds});
        return id;
    },

    web_driver_every_stop__deps: ['$Driver'],
    web_driver_every_stop: function(id) { Driver.clocks.delete(id); },
});
