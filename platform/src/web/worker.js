// The program's side of the page, in the dedicated worker the program runs in.
// The operator's input comes from the page as messages and goes to the layer.
// What must answer at once is answered here: the element ids, the focus as last
// known, and text measured in the window's font. The clock behind TTimer runs
// here too, where nothing the page draws delays it.
//
// When what the layer asks of the page goes to it, as one message:
// - calls (elements made or removed, a form shown, the focus, a report) once
//   the handler that made them has returned, with the properties due;
// - properties alone, each element's as they stand (one written again
//   meanwhile overwritten), PAGE_FRAME_MILLISECONDS after the last message, as
//   often as the page draws: by the first tick after that time while a clock
//   ticks at least as often, else by a timer; never while the page is hidden;
// - the answer to the operator's input and to Now at once, with all it changed:
//   the page has asked for the frame that shows it, and keys that may move the
//   focus wait for it there.

mergeInto(LibraryManager.library, {
    $Program__postset: 'Program.init();',
    // The layer's side of the inputs, which nothing but the page calls.
    $Program__deps: ['varnolt_page_input', 'varnolt_page_input_values'],
    $Program: {
        controls: [null],        // by element id: the control's address; 0 is none, no id is used twice
        calls: [],               // for the page, in order: [call, ...arguments]
        properties: null,        // element id -> {property: value}, as they stand (a Map)
        transfer: [],            // the pictures' pixel buffers in calls, handed over with them
        sendDue: false,          // a message goes once the running handler has returned
        sendTimer: 0,            // properties wait PAGE_FRAME_MILLISECONDS since the last message
        lastSent: 0,
        hidden: false,           // the page is hidden: properties wait until it shows
        captionsDue: false,      // the program holds changed captions for the next message
        sending: false,
        focused: 0,              // the element with the page's focus, as last known
        pictureCount: 0,
        timer: '',
        ended: false,
        reportOpen: false,       // a report is on the page, until the page says it was closed
        namesSent: false,
        answer: 0,               // the serial of the page's input last answered

        // The names and numbers the layer shares with the page (page_names.h).
        shared: null,
        names: function() {
            return Program.shared || (Program.shared = JSON.parse(UTF8ToString(_varnolt_page_names())));
        },

        init: function() {
            Program.properties = new Map();
            Program.characterWidths = new Map();
            // The program starts once the page has told it the window's fonts and
            // they are loaded, so that its labels are measured in them.
            addRunDependency('fonts');
            self.onmessage = function(event) { Program.receive(event.data); };
        },

        receive: function(message) {
            if (message.start) return Program.start(message.start);
            if (message.input === undefined) return;
            var fields = Program.fields('PageInput')[message.input];
            var input = Program.named(fields, message.values);
            // Input on an element gone meanwhile, or after the end, is dropped.
            var live = fields && !Program.ended && (!input.element || Program.controls[input.element]);
            if (live) {
                var here = Program.inputsHere[Program.nameOf('PageInput', message.input)];
                if (here) here(input);
                // The layer reads the values in the order of the fields, an element as its control.
                var values = (Program.inputValues || (Program.inputValues = _varnolt_page_input_values())) >> 2;
                fields.forEach(function(field, i) {
                    HEAP32[values + i] = field === 'element' ? Program.controls[input.element] : input[field];
                });
                _varnolt_page_input(message.input);
            }
            // The operator's input and Now are answered at once, with all they changed:
            // the page has asked for the frame that shows it, and keys that may move
            // the focus wait for it.
            if (message.serial) {
                Program.answer = message.serial;
                Program.send();
            }
        },

        // What the worker itself does with an input, beside what the layer does.
        inputsHere: {
            Hidden: function(input) {
                Program.hidden = !!input.hidden;
                if (Program.properties.size || Program.captionsDue) Program.sendWhenDue();
            },
            Focused: function(input) { Program.focused = input.element; },
            ReportClosed: function() { Program.reportOpen = false; },
        },

        // By number, the names of the fields of each entry of a table of
        // page_names.h (PageCall, PageProperty, PageInput), in the order their
        // values go.
        fieldTables: {},
        fields: function(table) {
            var known = Program.fieldTables[table];
            if (known) return known;
            var names = Program.names(), numbers = names[table], all = names[table + 'Fields'];
            known = Program.fieldTables[table] = [];
            for (var name in numbers) {
                known[numbers[name]] = all[name] ? all[name].split(/\s*,\s*/) : [];
            }
            return known;
        },
        nameOf: function(table, number) {
            var numbers = Program.names()[table];
            for (var name in numbers) if (numbers[name] === number) return name;
            return undefined;
        },
        named: function(fields, values) {
            var named = {};
            (fields || []).forEach(function(field, i) { named[field] = values ? values[i] : undefined; });
            return named;
        },

        start: function(start) {
            if (start.mailbox) Program.openMailbox(start.mailbox);
            var loads = start.fonts.map(function(font) {
                var face = new FontFace(font.family, font.data, font.descriptors);
                self.fonts.add(face);
                return face.load();
            });
            Promise.allSettled(loads).then(function() { removeRunDependency('fonts'); });
        },

        // ---- The page's mail. Where memory is shared, the page puts all it
        // sends after the start into a mailbox (page/wire.js), which a worker
        // blocked on its clock hears at once: a header of 32-bit cells (the
        // lock, the count of records sent, the bytes they take), then the
        // records, each its length in four bytes and its JSON, in the order
        // sent.

        LOCK: 0, SENT: 1, USED: 2, HEADER_BYTES: 16,
        mailHeader: null,
        mailData: null,
        seen: 0,         // the count of records sent when the mailbox was last emptied
        decoder: null,
        onMail: null,    // who takes each record: receive, or the tests' driver

        // The mail is taken by the clock's loop, which waits for it too.
        openMailbox: function(buffer) {
            Program.mailHeader = new Int32Array(buffer, 0, Program.HEADER_BYTES / 4);
            Program.mailData = new Uint8Array(buffer, Program.HEADER_BYTES);
            Program.decoder = new TextDecoder();
            Program.startClock();
            Program.wakeClock();
        },

        // Takes the records waiting in the mailbox and hands each on.
        takeMail: function() {
            var header = Program.mailHeader;
            if (!header) return;
            Program.seen = Atomics.load(header, Program.SENT);
            if (!Atomics.load(header, Program.USED)) return;
            while (Atomics.compareExchange(header, Program.LOCK, 0, 1) !== 0) {}
            var used = header[Program.USED];
            var records = Program.mailData.slice(0, used);
            header[Program.USED] = 0;
            Atomics.store(header, Program.LOCK, 0);
            for (var at = 0; at < used;) {
                var length = records[at] | records[at + 1] << 8 | records[at + 2] << 16 | records[at + 3] << 24;
                var message = JSON.parse(Program.decoder.decode(records.subarray(at + 4, at + 4 + length)));
                (Program.onMail || Program.receive)(message);
                at += 4 + length;
            }
        },

        // ---- What goes to the page

        // A call, its fields' values by name: all of the call's fields and
        // no other, which go in the order of its fields.
        call: function(name, values) {
            var number = Program.names().PageCall[name], fields = Program.fields('PageCall')[number];
            if (!fields || Object.keys(values || {}).length !== fields.length) {
                throw new Error('the page call ' + name + ' is not of its fields ' + fields);
            }
            var call = [number];
            fields.forEach(function(field) {
                if (!(field in values)) throw new Error('the page call ' + name + ' lacks its field ' + field);
                call.push(values[field]);
            });
            Program.calls.push(call);
            Program.sendSoon();  // calls are rare, and the page puts them in at once
        },
        put: function(id, property, value) {
            var due = Program.properties.get(id);
            if (!due) Program.properties.set(id, due = {});
            due[property] = value;
            Program.sendWhenDue();
        },

        // Properties go with the first message PAGE_FRAME_MILLISECONDS after the
        // last: at once when that time has passed, else when it comes. While a
        // clock ticks at least as often, the first tick after that time sends
        // them (sendIfDue), so that the worker wakes once where it would wake
        // twice; the timer, that much later, is for a clock stopped meanwhile.
        sendWhenDue: function() {
            if (Program.sendDue || Program.sendTimer || Program.hidden || Program.sending) return;
            var wait = Program.messageDue() - performance.now();
            if (wait <= 0) Program.sendSoon();
            else Program.sendTimer = setTimeout(function() {
                Program.sendTimer = 0;
                if (!Program.hidden) Program.send();
            }, wait + Program.tickingEvery());
        },
        messageDue: function() { return Program.lastSent + Program.names().PAGE_FRAME_MILLISECONDS; },
        sendIfDue: function() {
            if (Program.sendTimer && !Program.hidden && performance.now() >= Program.messageDue()) Program.send();
        },
        // The shortest interval of the clocks that run, where one is no longer
        // than PAGE_FRAME_MILLISECONDS; else 0.
        tickingEvery: function() {
            var shortest = 0;
            Program.slots.forEach(function(open) {
                if (open && open.interval > 0 && (!shortest || open.interval < shortest)) shortest = open.interval;
            });
            return shortest <= Program.names().PAGE_FRAME_MILLISECONDS ? shortest : 0;
        },

        // Once the handler that made the change has returned, with all it changed.
        sendSoon: function() {
            if (Program.sendDue) return;
            Program.sendDue = true;
            queueMicrotask(function() { if (Program.sendDue) Program.send(); });
        },
        send: function() {
            if (Program.captionsDue) {
                Program.captionsDue = false;
                Program.sending = true;
                _varnolt_send_due_captions();
                Program.sending = false;
            }
            Program.sendDue = false;
            clearTimeout(Program.sendTimer);
            Program.sendTimer = 0;
            Program.lastSent = performance.now();
            // The ticks go with the program's time of the last, so that a count
            // read at any moment divides by the time those ticks took.
            var message = {calls: Program.calls, properties: Array.from(Program.properties), ticks: Program.ticks,
                           tickedAt: performance.timeOrigin + Program.tickedAt,
                           timer: Program.timer, answer: Program.answer};
            // The first message gives the page the names and numbers it speaks by.
            if (!Program.namesSent) message.names = Program.names();
            Program.namesSent = true;
            postMessage(message, Program.transfer);
            Program.calls = [];
            Program.properties = new Map();
            Program.transfer = [];
        },

        // ---- Text, measured as the page measures it

        measure: null,
        characterWidths: null,  // font -> character -> its advance, measured once (a Map)
        context: function(font) {
            Program.measure = Program.measure || new OffscreenCanvas(1, 1).getContext('2d');
            Program.measure.font = font;
            return Program.measure;
        },

        // ---- The clock. Each armed slot ticks at its next absolute deadline;
        // ticks that fell due while the worker was busy merge into one, the
        // deadline going on to the next period still ahead.
        // - Where memory is shared (a page isolated across origins), the worker
        //   blocks in Atomics.wait on the mailbox until the next deadline or the
        //   page's mail, whichever comes first: the cheapest wait an engine
        //   gives, which it neither stretches nor throttles. It goes back to its
        //   event loop every BLOCK_MILLISECONDS, right after a tick, so that its
        //   own timers and the page's other messages run; a deadline further
        //   off than that, or none, is waited for with Atomics.waitAsync, which
        //   leaves the worker free.
        // - Elsewhere each wait is a setTimeout. The browser stretches a timer
        //   set from a timer to 4 ms once five are nested, but not one set from
        //   a message task, so every fourth wait goes through a message first:
        //   the answer of a nested worker that echoes it, which WebKit carries
        //   far faster than a message of the worker's own channel (0.06 ms
        //   against 0.28 ms on average); the channel where no worker starts.

        SLOTS: 64,
        BLOCK_MILLISECONDS: 20,
        NESTED_TIMERS: 3,  // waits by setTimeout alone between two through a message
        slots: [],        // by slot: {clock, generation, interval, deadline} while open
        generations: [],  // by slot: the last generation it armed
        post: null,       // the message clock's: posts the message a wait goes through
        waits: [],        // and its waits in the order posted
        nested: 0,        // the waits by setTimeout alone since the last message
        clockDue: false,  // the blocking clock's loop is due to run, or waits to
        inClock: false,   // the blocking clock's loop is running
        back: null,       // the channel it goes back to its event loop through
        ticks: 0,         // the ticks handed to the program, which the page shows the benchmark
        tickedAt: 0,      // when the last of them was handed, on the worker's clock

        startClock: function() {
            if (Program.timer) return;
            if (Program.mailHeader) {
                Program.back = new MessageChannel();
                Program.back.port1.onmessage = Program.runClock;
                Program.timer = 'wait';
                return;
            }
            var answered = function() {
                var wait = Program.waits.shift();
                setTimeout(wait.then, wait.delay);
            };
            // The channel, where no worker starts or the echo fails: the waits
            // that went to the echo go through it.
            var byChannel = function() {
                var channel = new MessageChannel();
                channel.port1.onmessage = answered;
                Program.post = function() { channel.port2.postMessage(0); };
                Program.timer = 'message';
                Program.waits.forEach(function() { Program.post(); });
            };
            try {
                var echo = new Worker(URL.createObjectURL(new Blob(['onmessage = function() { postMessage(0); };'])));
                echo.onmessage = answered;
                echo.onerror = byChannel;
                Program.post = function() { echo.postMessage(0); };
                Program.timer = 'echo';
            } catch (error) {
                byChannel();
            }
        },

        after: function(delay, then) {
            if (Program.nested < Program.NESTED_TIMERS) {
                ++Program.nested;
                setTimeout(then, delay);
            } else {
                Program.nested = 0;
                Program.waits.push({delay: delay, then: then});
                Program.post();
            }
        },

        // One waiting function per arming, made once: a tick makes nothing new
        // but the wait itself.
        scheduleTick: function(slot, generation) {
            var open = Program.slots[slot];
            var wake = function() {
                if (Program.ended || open !== Program.slots[slot] || open.generation !== generation) return;
                Program.tickIfDue(open);
                Program.after(Math.max(0, open.deadline - performance.now()), wake);
            };
            Program.after(Math.max(0, open.deadline - performance.now()), wake);
        },

        // The blocking clock's loop (see above).
        runClock: function() {
            Program.clockDue = false;
            Program.inClock = true;
            var until = performance.now() + Program.BLOCK_MILLISECONDS;
            for (;;) {
                Program.takeMail();
                var ticked = Program.takeDueTicks();
                if (Program.sendDue) Program.send();
                var now = performance.now(), next = Program.nextDeadline();
                if (Program.ended || next - now > Program.BLOCK_MILLISECONDS) break;
                if ((ticked && now >= until) || now >= until + Program.BLOCK_MILLISECONDS) {
                    Program.inClock = false;
                    Program.clockDue = true;
                    Program.back.port2.postMessage(0);
                    return;
                }
                Atomics.wait(Program.mailHeader, Program.SENT, Program.seen, Math.max(0, next - now));
            }
            Program.inClock = false;
            if (Program.ended) return;
            // Free until the deadline, or the mail, or a clock armed meanwhile (wakeClock).
            Program.clockDue = true;
            var delay = Program.nextDeadline() - performance.now();
            var wait = Atomics.waitAsync(Program.mailHeader, Program.SENT, Program.seen,
                                         delay === Infinity ? undefined : Math.max(0, delay));
            (wait.async ? wait.value : Promise.resolve()).then(Program.runClock);
        },
        // A clock armed or mail taken outside the loop: the loop runs again, at once.
        wakeClock: function() {
            if (Program.inClock) return;
            if (Program.clockDue) {
                Atomics.notify(Program.mailHeader, Program.SENT);
                return;
            }
            Program.clockDue = true;
            queueMicrotask(Program.runClock);
        },
        takeDueTicks: function() {
            var ticked = false;
            Program.slots.forEach(function(open) {
                if (open && open.interval > 0 && !Program.ended && performance.now() >= open.deadline) {
                    Program.tickIfDue(open);
                    ticked = true;
                }
            });
            return ticked;
        },
        nextDeadline: function() {
            var next = Infinity;
            Program.slots.forEach(function(open) { if (open && open.interval > 0) next = Math.min(next, open.deadline); });
            return next;
        },

        tickIfDue: function(open) {
            var now = performance.now();
            if (now < open.deadline) return;  // woken early, or the tick was taken already
            Program.advance(open, now);
            ++Program.ticks;
            Program.tickedAt = now;
            _varnolt_clock_tick(open.clock);
            Program.sendIfDue();
        },

        // The deadline on to the next period still ahead: ticks due meanwhile merge.
        advance: function(timed, now) {
            timed.deadline += timed.interval * (Math.floor((now - timed.deadline) / timed.interval) + 1);
        },

        arm: function(slot, interval) {
            var open = Program.slots[slot];
            open.generation = Program.generations[slot] = (open.generation + 1) & 0x3FFFFFFF;
            open.interval = interval;
            if (interval <= 0) return;
            open.deadline = performance.now() + interval;
            if (Program.timer === 'wait') Program.wakeClock();
            else Program.scheduleTick(slot, open.generation);
        },
    },

    web_element_make__deps: ['$Program'],
    web_element_make: function(kind, control) {
        var id = Program.controls.length;
        Program.controls.push(control);
        Program.call('Make', {element: id, kind: kind});
        return id;
    },

    web_element_remove__deps: ['$Program'],
    web_element_remove: function(id) {
        Program.controls[id] = null;
        Program.properties.delete(id);
        if (Program.focused === id) Program.focused = 0;
        Program.call('Remove', {element: id});
    },

    web_element_set_parent__deps: ['$Program'],
    web_element_set_parent: function(id, parent) { Program.call('Parent', {element: id, parent: parent}); },

    web_element_set_name__deps: ['$Program'],
    web_element_set_name: function(id, name) { Program.call('Name', {element: id, name: UTF8ToString(name)}); },

    // A property of an element, its values in the order of its fields
    // (page_names.h), by which the page names them.
    web_element_put_numbers__deps: ['$Program'],
    web_element_put_numbers: function(id, property, values, count) {
        Program.put(id, property, Array.from(HEAP32.subarray(values >> 2, (values >> 2) + count)));
    },

    web_element_put_text__deps: ['$Program'],
    web_element_put_text: function(id, property, text) { Program.put(id, property, [UTF8ToString(text)]); },

    web_captions_due__deps: ['$Program'],
    web_captions_due: function() {
        Program.captionsDue = true;
        Program.sendWhenDue();
    },

    // A picture's red, green, blue and alpha bytes go to the page once; the
    // layer shows it by its number from then on.
    web_picture_make__deps: ['$Program'],
    web_picture_make: function(pixels, width, height) {
        var bytes = HEAPU8.slice(pixels, pixels + 4 * width * height);
        Program.transfer.push(bytes.buffer);
        Program.call('Picture', {picture: Program.pictureCount, width: width, height: height, pixels: bytes});
        return Program.pictureCount++;
    },

    web_form_show__deps: ['$Program'],
    web_form_show: function(form, first) { Program.call('ShowForm', {element: form, first_focus: first}); },

    web_form_hide__deps: ['$Program'],
    web_form_hide: function(form) { Program.call('HideForm', {element: form}); },

    web_focus__deps: ['$Program'],
    web_focus: function(id) {
        Program.focused = id;
        Program.call('Focus', {element: id});
    },


    // The advance of the text in the CSS font, each character's in whole pixels,
    // as the original platform's hinted fonts advance: the page's own text
    // runs at fractional advances, a pixel or so longer over a readout.
    web_text_width__deps: ['$Program'],
    web_text_width: function(font, text) {
        var name = UTF8ToString(font);
        var widths = Program.characterWidths.get(name);
        if (!widths) Program.characterWidths.set(name, widths = new Map());
        var width = 0;
        for (var character of UTF8ToString(text)) {
            var advance = widths.get(character);
            if (advance === undefined) widths.set(character, advance = Math.round(Program.context(name).measureText(character).width));
            width += advance;
        }
        return width;
    },

    // A line's height: the font's ascent and descent, each in whole pixels.
    web_line_height__deps: ['$Program'],
    web_line_height: function(font) {
        var metrics = Program.context(UTF8ToString(font)).measureText('');
        return Math.round(metrics.fontBoundingBoxAscent) + Math.round(metrics.fontBoundingBoxDescent);
    },

    web_show_report__deps: ['$Program'],
    web_show_report: function(title, text) {
        Program.reportOpen = true;
        Program.call('Report', {title: UTF8ToString(title), text: UTF8ToString(text)});
    },

    web_clock_open__deps: ['$Program'],
    web_clock_open: function(clock) {
        Program.startClock();
        for (var slot = 0; slot < Program.SLOTS; ++slot) {
            if (Program.slots[slot]) continue;
            // A slot's generations go on from one clock to the next, so that a tick
            // still due for the clock before is never taken for this one.
            Program.slots[slot] = {clock: clock, generation: Program.generations[slot] || 0, interval: 0};
            return slot;
        }
        return -1;
    },

    web_clock_arm__deps: ['$Program'],
    web_clock_arm: function(slot, interval) { Program.arm(slot, interval); },

    // The ticks that are due and waiting, taken now: the clock's part of
    // handling what is waiting.
    web_clock_take_due__deps: ['$Program'],
    web_clock_take_due: function() {
        Program.slots.forEach(function(open) {
            if (open && open.interval > 0 && !Program.ended) Program.tickIfDue(open);
        });
    },

    web_clock_close__deps: ['$Program'],
    web_clock_close: function(slot) {
        if (!Program.slots[slot]) return;
        Program.arm(slot, 0);
        Program.slots[slot] = null;
    },

    // The program's name: its script's, as the page started the worker with it.
    web_program_name__deps: ['$Program', 'malloc'],
    web_program_name: function() {
        var name = self.location.pathname;
        var size = lengthBytesUTF8(name) + 1;
        Program.programName = Program.programName || _malloc(size);
        stringToUTF8(name, Program.programName, size);
        return Program.programName;
    },

    web_program_ended__deps: ['$Program'],
    web_program_ended: function() {
        Program.ended = true;
        Program.slots = [];
        Program.call('End', {});
    },
});
