// The page's wire to the program: the operator's input as messages to the
// worker, and what the program sends (calls and properties, by the fields of
// page_names.h) taken in, calls run at once.
'use strict';

Object.assign(Page, {
    // Input for the program: what (a name of PageInput), its fields' values
    // by name, all of the input's fields and no other (page_names.h), and the
    // serial of an input the program answers.
    send: function(what, fields, serial) {
        if (Page.ended || !Page.shared) return;
        var number = Page.shared.PageInput[what], names = Page.inputFields[number];
        if (!names || Object.keys(fields).length !== names.length) {
            throw new Error('the input ' + what + ' is not of its fields ' + names);
        }
        var values = names.map(function(name) {
            if (!(name in fields)) throw new Error('the input ' + what + ' lacks its field ' + name);
            return Number(fields[name]);
        });
        Page.post({input: number, values: values, serial: serial});
    },

    // ---- The mail to the program. Where memory is shared, all the page sends
    // after the start goes into a mailbox in it, which the worker hears at
    // once even while it blocks on its clock (worker.js): a header of 32-bit
    // cells (the lock, the count of records sent, the bytes they take), then
    // the records, each its length in four bytes and its JSON. What does not
    // fit waits, in order, until the worker has taken what is there.
    LOCK: 0, SENT: 1, USED: 2, HEADER_BYTES: 16,
    mailboxBytes: 64 << 10,
    mailbox: null,
    unsent: [],
    retry: 0,
    postToWorker: null,  // the worker's own postMessage

    openMailbox: function() {
        if (!self.crossOriginIsolated || typeof SharedArrayBuffer === 'undefined' || !Atomics.waitAsync) return null;
        return Page.mailbox = new SharedArrayBuffer(Page.HEADER_BYTES + Page.mailboxBytes);
    },
    post: function(message) {
        if (!Page.mailbox) return Page.postToWorker(message);
        Page.unsent.push(new TextEncoder().encode(JSON.stringify(message)));
        Page.deliver();
    },
    deliver: function() {
        var header = new Int32Array(Page.mailbox, 0, Page.HEADER_BYTES / 4);
        var data = new Uint8Array(Page.mailbox, Page.HEADER_BYTES);
        while (Page.unsent.length) {
            var record = Page.unsent[0];
            if (4 + record.length > data.length) throw new Error('a message of ' + record.length + ' bytes for the worker');
            while (Atomics.compareExchange(header, Page.LOCK, 0, 1) !== 0) {}
            var used = header[Page.USED], fits = used + 4 + record.length <= data.length;
            if (fits) {
                data.set([record.length & 255, record.length >> 8 & 255, record.length >> 16 & 255,
                          record.length >>> 24], used);
                data.set(record, used + 4);
                header[Page.USED] = used + 4 + record.length;
            }
            Atomics.store(header, Page.LOCK, 0);
            if (!fits) {
                if (!Page.retry) Page.retry = setTimeout(function() { Page.retry = 0; Page.deliver(); }, 1);
                return;
            }
            Page.unsent.shift();
            Atomics.add(header, Page.SENT, 1);
            Atomics.notify(header, Page.SENT);
        }
    },

    // The operator's input, which the program answers at once: the next
    // frame is asked now and waits for the answer. Its serial.
    operate: function(what, fields) {
        if (Page.ended || !Page.shared) return 0;
        var serial = Page.awaited = ++Page.serial;
        Page.send(what, fields, serial);
        Page.askFrame(true);
        return serial;
    },

    tellFocus: function() {
        var active = document.activeElement;
        Page.send('Focused', {element: active && Page.elements[active.varnoltId] ? active.varnoltId : 0});
    },

    // Where the program's output goes; error says whether it is on its error stream.
    onOutput: function(text, error) {
        if (error) console.error(text);
        else console.log(text);
    },

    receive: function(message) {
        if (message.output !== undefined) Page.onOutput(message.output, false);
        if (message.error !== undefined) Page.onOutput(message.error, true);
        if (!message.calls || Page.ended) return;
        if (message.names && !Page.shared) {
            Page.shared = message.names;
            Page.callFields = Page.fieldTable(Page.shared.PageCall, Page.shared.PageCallFields);
            Page.propertyFields = Page.fieldTable(Page.shared.PageProperty, Page.shared.PagePropertyFields);
            Page.inputFields = Page.fieldTable(Page.shared.PageInput, Page.shared.PageInputFields);
            // The style sheet sizes the thumb, its travel and the ticks, and the
            // windows' frames, by the program's numbers.
            var style = document.documentElement.style;
            style.setProperty('--thumb-width', Page.shared.THUMB_WIDTH + 'px');
            style.setProperty('--frame-border', Page.shared.FRAME_BORDER + 'px');
            style.setProperty('--caption-height', Page.shared.CAPTION_HEIGHT + 'px');
            if (document.hidden) Page.send('Hidden', {hidden: 1});
        }
        Page.ticks = message.ticks;
        Page.tickedAt = message.tickedAt;  // in ms since the epoch, on the program's own clock
        if (message.timer && message.timer !== document.documentElement.dataset.timer) Page.tellClock(message.timer);
        message.properties.forEach(function(entry) {
            var due = Page.pending.get(entry[0]);
            if (!due) Page.pending.set(entry[0], due = {});
            for (var property in entry[1]) due[property] = Page.named(Page.propertyFields[property], entry[1][property]);
        });
        if (message.calls.length) {
            message.calls.forEach(Page.run);
            Page.putIn();
            Page.lastFrame = performance.now();
        } else {
            Page.askFrame(false);
        }
        Page.answer(message.answer);
    },

    // By number, the names of each call's or property's fields, in the order
    // the program sends their values (page_names.h).
    fieldTable: function(numbers, fields) {
        var table = [];
        for (var name in numbers) table[numbers[name]] = fields[name] ? fields[name].split(/\s*,\s*/) : [];
        return table;
    },
    named: function(fields, values) {
        var named = {};
        fields.forEach(function(field, i) { named[field] = values[i]; });
        return named;
    },

    // The root element names the clock the program got; a line under the
    // window says when it cannot hold the shortest intervals, and why.
    tellClock: function(timer) {
        document.documentElement.dataset.timer = timer;
        var line = document.getElementById('clock');
        if (!line || timer === 'wait') return;
        line.textContent = 'This page\'s clock cannot hold the shortest intervals: at a speed of a few ' +
            'milliseconds the controller steps more slowly than set. ' +
            (self.crossOriginIsolated
                ? 'This browser gives pages no shared memory; Chromium and Firefox do.'
                : 'The page is not isolated across origins. Reload it (not a forced reload) to have it ' +
                  'isolated by the site\'s service worker, or serve the site with the two headers its read-me names.');
        line.hidden = false;
    },

    run: function(values) {
        var Call = Page.shared.PageCall;
        var call = Page.named(Page.callFields[values[0]], values.slice(1));
        var element = Page.elements[call.element];
        switch (values[0]) {
            case Call.Make: Page.make(call.element, call.kind); break;
            case Call.Remove:
                if (!element) break;
                if (document.activeElement === element.inner) element.inner.blur();
                element.node.remove();
                Page.pending.delete(call.element);
                Page.elements[call.element] = null;
                Page.layoutChanged = true;
                break;
            case Call.Parent:
                if (call.parent) Page.elements[call.parent].container.appendChild(element.node);
                else element.node.remove();
                Page.layoutChanged = true;
                break;
            case Call.Name: element.node.dataset.name = call.name; break;
            case Call.Picture: Page.pictures[call.picture] = Page.pictureAddress(call.width, call.height, call.pixels); break;
            case Call.ShowForm:
                Page.putIn();  // all that is due is in place when it shows
                element.node.hidden = false;
                Page.status('');
                Page.scrollWhereNeeded();
                Page.fit();
                if (call.first_focus && !element.node.contains(document.activeElement)) Page.focus(call.first_focus);
                break;
            case Call.HideForm: element.node.hidden = true; break;
            case Call.Focus:
                Page.putIn();
                Page.focus(call.element);
                break;
            case Call.Report: Page.showReport(call.title, call.text); break;
            case Call.End: Page.end(); break;
        }
    },

    // The program hears where the focus went, also where it could not go and
    // where a page without the system's focus fires no focus event. A form
    // given the focus takes it from its controls and holds none of them, as a
    // window focused itself does: the next Tab goes to its first stop.
    focus: function(id) {
        var element = Page.elements[id];
        if (element && element.kind === Page.shared.ElementKind.Form) {
            if (element.node.contains(document.activeElement)) document.activeElement.blur();
        } else if (element) {
            element.inner.focus();
        }
        Page.tellFocus();
    },
});
