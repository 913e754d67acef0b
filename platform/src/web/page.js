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
        document.addEventListener('mousedown', function(event) { Page.mouseDown(event); }, true);
        document.addEventListener('focusin', function() { Page.tellFocus(); });
        addEventListener('resize', function() { Page.fit(); });
        document.addEventListener('visibilitychange', function() { Page.send('Hidden', 0, document.hidden ? 1 : 0); });
        var worker = Page.worker = new Worker(address);
        worker.addEventListener('message', function(event) { Page.receive(event.data); });
        worker.addEventListener('error', function(event) {
            console.error('The program failed: ' + event.message);
            Page.awaited = 0;  // no answer may come
            if (!document.querySelector('section.form:not([hidden])')) {
                Page.status('The program could not start: ' + event.message);
            }
        });
        Page.loadFonts().then(function(fonts) {
            worker.postMessage({start: {fonts: fonts}}, fonts.map(function(font) { return font.data; }));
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

    // Input for the program: what (a name of PageInput) on the element, with a
    // value and any more fields.
    send: function(what, element, value, more) {
        if (Page.ended || !Page.shared) return;
        var message = more || {};
        message.input = Page.shared.PageInput[what];
        message.element = element;
        message.value = value;
        Page.worker.postMessage(message);
    },

    // The operator's input, which the program answers at once: the next
    // frame is asked now and waits for the answer. Its serial.
    operate: function(what, element, value, more) {
        if (Page.ended || !Page.shared) return 0;
        var message = more || {};
        message.serial = Page.awaited = ++Page.serial;
        Page.send(what, element, value, message);
        Page.askFrame(true);
        return message.serial;
    },

    tellFocus: function() {
        var active = document.activeElement;
        Page.send('Focused', active && Page.elements[active.varnoltId] ? active.varnoltId : 0);
    },

    // ---- What the program sends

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
            // The style sheet sizes the thumb, its travel and the ticks, and the
            // windows' frames, by the program's numbers.
            var style = document.documentElement.style;
            style.setProperty('--thumb-width', Page.shared.THUMB_WIDTH + 'px');
            style.setProperty('--frame-border', Page.shared.FRAME_BORDER + 'px');
            style.setProperty('--caption-height', Page.shared.CAPTION_HEIGHT + 'px');
            if (document.hidden) Page.send('Hidden', 0, 1);
        }
        Page.ticks = message.ticks;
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
        if (!line || timer === 'waitAsync') return;
        line.textContent = 'This page\'s clock cannot hold the shortest intervals: at a speed of a few ' +
            'milliseconds the controller steps more slowly than set. ' +
            (self.crossOriginIsolated
                ? 'This browser gives pages no shared memory; Chromium and Firefox do.'
                : 'The page is not isolated across origins. Reload it (not a forced reload) to have it ' +
                  'isolated by the site\'s service worker, or serve the site with the two headers its read-me names.');
        line.hidden = false;
    },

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
            Page.send('Now', 0, 0, {serial: serial});
        });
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
                break;
            case Call.Parent:
                if (call.parent) Page.elements[call.parent].container.appendChild(element.node);
                else element.node.remove();
                break;
            case Call.Name: element.node.dataset.name = call.name; break;
            case Call.Picture: Page.pictures[call.picture] = Page.pictureAddress(call.width, call.height, call.pixels); break;
            case Call.ShowForm:
                Page.putIn();  // all that is due is in place when it shows
                element.node.hidden = false;
                Page.status('');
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
    // where a page without the system's focus fires no focus event.
    focus: function(id) {
        var element = Page.elements[id];
        if (element) element.inner.focus();
        Page.tellFocus();
    },

    // A picture as a PNG address, made once per distinct picture.
    pictureAddress: function(width, height, rgba) {
        var canvas = document.createElement('canvas');
        canvas.width = width;
        canvas.height = height;
        var context = canvas.getContext('2d');
        context.putImageData(new ImageData(new Uint8ClampedArray(rgba.buffer), width, height), 0, 0);
        return canvas.toDataURL('image/png');
    },

    make: function(id, kind) {
        var node, inner, container;
        var Kind = Page.shared.ElementKind;
        switch (kind) {
            case Kind.Form:  // form: a frame with its caption bar around the client area
                node = document.createElement('section');
                node.className = 'form';
                node.hidden = true;
                // The window's caption is the page's heading.
                var bar = document.createElement('h1');
                bar.className = 'caption';
                bar.id = 'caption-' + id;
                var title = document.createElement('span');
                bar.appendChild(title);
                node.appendChild(bar);
                node.setAttribute('aria-labelledby', bar.id);
                container = document.createElement('div');
                container.className = 'client';
                node.appendChild(container);
                inner = container;
                node.captionNode = title;
                document.getElementById('screen').appendChild(node);
                break;
            case Kind.GroupBox:  // group box: a framed area with its caption over the frame
                node = document.createElement('div');
                node.className = 'group';
                node.setAttribute('role', 'group');
                node.appendChild(document.createElement('div')).className = 'frame';
                node.captionNode = node.appendChild(document.createElement('span'));
                node.captionNode.className = 'legend';
                inner = container = node;
                break;
            case Kind.TrackBar:  // trackbar: the page's range input over a row of tick marks
                node = document.createElement('div');
                node.className = 'trackbar';
                node.ticks = node.appendChild(document.createElement('div'));
                node.ticks.className = 'ticks';
                inner = node.appendChild(document.createElement('input'));
                inner.type = 'range';
                Page.trackBarInput(inner, id);
                break;
            case Kind.Image:
                node = inner = document.createElement('img');
                node.className = 'image';
                node.draggable = false;
                node.alt = '';
                break;
            case Kind.Label:
                node = inner = document.createElement('div');
                node.className = 'label';
                break;
            case Kind.CheckBox:  // check box: the whole bounds are its caption, which toggles it
                node = document.createElement('label');
                node.className = 'checkbox';
                inner = node.appendChild(document.createElement('input'));
                inner.type = 'checkbox';
                node.captionNode = node.appendChild(document.createElement('span'));
                inner.addEventListener('change', function() {
                    Page.operate('Toggled', id, inner.checked ? 1 : 0);
                });
                break;
            case Kind.Button:
                node = inner = document.createElement('button');
                node.className = 'button';
                node.type = 'button';
                node.captionNode = node;
                node.addEventListener('click', function() { Page.operate('Clicked', id); });
                break;
        }
        // A control is of no size until it has bounds, as on the platform.
        if (kind !== Kind.Form) node.style.width = node.style.height = '0px';
        Page.elements[id] = {kind: kind, node: node, inner: inner, container: container};
        inner.varnoltId = id;
        node.varnoltId = id;
        if (kind === Kind.TrackBar || kind === Kind.CheckBox || kind === Kind.Button) inner.tabIndex = -1;  // Tab is the layer's to move
    },

    // The page's range input hands its keys, its wheel and presses on its
    // channel to the program, which decides what they do. A press on the
    // thumb drags it, also on a thumb the trackbar does not show.
    WHEEL_PARTS_PER_DELTA: [1, 40, 120],  // by deltaMode: 120 pixels, three lines or a page a notch

    trackBarInput: function(input, id) {
        input.addEventListener('wheel', function(event) {
            event.preventDefault();
            var turned = event.deltaY || event.deltaX;
            if (Page.ended || !turned) return;
            // In the layer's parts of a notch, positive away from the operator.
            Page.operate('Wheel', id, Math.round(-turned * (Page.WHEEL_PARTS_PER_DELTA[event.deltaMode] || 1)));
        }, {passive: false});
        // An assistive technology may set the value itself.
        input.addEventListener('input', function() {
            Page.operate('Scrolled', id, Number(input.value));
        });
        input.addEventListener('pointerdown', function(event) {
            if (event.button !== 0 || Page.ended) return;
            event.preventDefault();
            input.focus();
            input.setPointerCapture(event.pointerId);
            if (Page.onTrackBarThumb(input, event.clientX)) {
                input.dragging = true;
                return;
            }
            input.paging = true;
            Page.operate('ChannelPressed', id, Page.trackBarValueAt(input, event.clientX));
        });
        input.addEventListener('pointermove', function(event) {
            if (Page.ended) return;
            if (input.paging) {
                var box = input.getBoundingClientRect();
                var inRow = event.clientY >= box.top && event.clientY < box.bottom;
                Page.send('ChannelMoved', id, Page.trackBarValueAt(input, event.clientX), {inRow: inRow});
            }
            if (!input.dragging) return;
            var at = Page.trackBarValueAt(input, event.clientX);
            if (at !== Page.trackBarPosition(input)) Page.operate('Scrolled', id, at);
        });
        var stop = function() {
            input.dragging = false;
            if (input.paging && !Page.ended) Page.send('ChannelReleased', id);
            input.paging = false;
        };
        input.addEventListener('pointerup', stop);
        input.addEventListener('pointercancel', stop);
        input.addEventListener('lostpointercapture', stop);
    },

    // The trackbar's position as the layer last set it, which the page
    // shows with its next frame.
    trackBarPosition: function(input) {
        var due = Page.pending.get(input.varnoltId);
        var range = due && due[Page.shared.PageProperty.Range];
        return range ? range.position : Number(input.value);
    },

    // The thumb's width as the page shows it, scaled with the window.
    thumbWidth: function() { return Page.shared.THUMB_WIDTH * Page.zoom; },

    // The thumb's travel: the input's width less the thumb's.
    trackBarValueAt: function(input, clientX) {
        var box = input.getBoundingClientRect();
        var min = Number(input.min), max = Number(input.max);
        var thumb = Page.thumbWidth();
        var travel = Math.max(1, box.width - thumb);
        var fraction = Math.min(1, Math.max(0, (clientX - box.left - thumb / 2) / travel));
        return Math.round(min + fraction * (max - min));
    },
    // Where the thumb's whole pixels begin (at the position shown, or at
    // another), and whether a point lies on them.
    trackBarThumbLeft: function(input, value) {
        return Math.round(Page.trackBarThumbX(input, value) - Page.thumbWidth() / 2);
    },
    onTrackBarThumb: function(input, clientX) {
        var left = Page.trackBarThumbLeft(input);
        return clientX >= left && clientX < left + Page.thumbWidth();
    },
    trackBarThumbX: function(input, value) {
        var box = input.getBoundingClientRect();
        var min = Number(input.min), max = Number(input.max);
        var at = value === undefined ? Page.trackBarPosition(input) : value;
        var fraction = max > min ? (at - min) / (max - min) : 0;
        var thumb = Page.thumbWidth();
        return box.left + thumb / 2 + fraction * (box.width - thumb);
    },

    apply: function(element, properties) {
        var node = element.node, inner = element.inner;
        var Kind = Page.shared.ElementKind, Property = Page.shared.PageProperty;
        var shown = element.shown || (element.shown = {});
        for (var property in properties) {
            var value = properties[property];
            // What changed and changed back within a frame is not written again.
            var key = JSON.stringify(value);
            if (shown[property] === key) continue;
            shown[property] = key;
            switch (Number(property)) {
                case Property.Bounds:
                    // A form's place is the page's; its size is that of the whole window.
                    if (element.kind !== Kind.Form) {
                        node.style.left = value.left + 'px';
                        node.style.top = value.top + 'px';
                    }
                    node.style.width = value.width + 'px';
                    node.style.height = value.height + 'px';
                    break;
                case Property.Visible:
                    // A lamp that goes on and off is only painted anew, not laid out.
                    if (element.kind === Kind.Image) node.style.visibility = value.visible ? '' : 'hidden';
                    else node.hidden = !value.visible;
                    break;
                case Property.Text:
                    if (element.kind === Kind.Label) node.textContent = value.text;
                    else if (node.captionNode) node.captionNode.textContent = value.text;
                    if (element.kind === Kind.Form) document.title = value.text;
                    break;
                case Property.AccessibleName:
                    if (value.name) inner.setAttribute('aria-label', value.name);
                    else inner.removeAttribute('aria-label');
                    // An image without a name is decoration; one with a name has no empty alt to contradict it.
                    if (element.kind === Kind.Image) {
                        if (value.name) inner.removeAttribute('alt');
                        else inner.alt = '';
                    }
                    break;
                case Property.Place:
                    // The first image of a lamp place stands for it: "on" while an
                    // image over it shows; the others and an empty place are left out.
                    if (value.place === 'over' || value.place === 'empty') {
                        node.setAttribute('aria-hidden', 'true');
                    } else {
                        node.removeAttribute('aria-hidden');
                        node.setAttribute('aria-description', value.place);
                    }
                    break;
                case Property.Picture: node.src = value.picture < 0 ? '' : Page.pictures[value.picture]; break;
                case Property.Checked: inner.checked = !!value.checked; break;
                case Property.Range:
                    inner.min = value.min;
                    inner.max = value.max;
                    inner.value = value.position;
                    inner.classList.toggle('nothumb', !value.thumb);
                    node.classList.toggle('vertical', !!value.vertical);
                    Page.drawTicks(node, value);
                    break;
                case Property.Font: element.container.style.font = value.font; break;
                case Property.Color: element.container.style.backgroundColor = value.color; break;
            }
        }
    },

    // A tick at Min, Max and every Frequency between, as the platform draws them.
    drawTicks: function(node, range) {
        var key = [range.min, range.max, range.frequency, range.ticks].join();
        if (node.ticks.key === key) return;
        node.ticks.key = key;
        node.ticks.textContent = '';
        var Place = Page.shared.TickPlace;
        var places = {};
        places[Place.NoTicks] = 'none';
        places[Place.TicksBelow] = 'bottom';
        places[Place.TicksAbove] = 'top';
        places[Place.TicksBoth] = 'both';
        node.ticks.className = 'ticks ' + places[range.ticks];
        if (range.ticks === Place.NoTicks || range.max <= range.min) return;
        var step = Math.max(1, range.frequency);
        for (var value = range.min; value <= range.max; value += step) Page.addTick(node.ticks, range, value);
        if ((range.max - range.min) % step) Page.addTick(node.ticks, range, range.max);
    },
    addTick: function(ticks, range, value) {
        var tick = ticks.appendChild(document.createElement('i'));
        tick.style.left = 'calc(var(--thumb-width) / 2 + (100% - var(--thumb-width)) * ' +
                          (value - range.min) / (range.max - range.min) + ')';
    },

    // ---- The keys. Tab and Shift+Tab are the layer's: it walks the form's
    // focus stops, and nothing else on the page takes the focus. A track bar
    // takes its key table; on a check box or a button the arrows move the focus
    // among the parent's stops. A key that may move the focus is answered by
    // the program a moment later: the keys that come meanwhile wait, and go
    // where the focus then is, as a message queue hands them on.

    held: [],     // keys that came while the program moved the focus
    holding: 0,   // the serial of the input that may move it, until answered

    keyDown: function(event) {
        if (Page.ended || event.altKey || event.ctrlKey || event.metaKey) return;
        if (document.querySelector('dialog[open]')) return;
        var key = {key: event.key, shift: event.shiftKey, repeat: event.repeat};
        if (Page.holding) {
            if (!Page.takesKey(document.activeElement, key.key)) return;
            Page.held.push(key);
        } else if (!Page.key(document.activeElement, key, false)) {
            return;
        }
        event.preventDefault();
        event.stopPropagation();
    },

    // Whether the page hands the key on target to the program.
    takesKey: function(target, key) {
        var element = target && Page.elements[target.varnoltId];
        return key === 'Tab' || (element && (key in Page.KEYS || key === ' '));
    },

    // The browser's keys by the layer's names: the page's one table of them.
    KEYS: {ArrowLeft: 'Left', ArrowRight: 'Right', ArrowUp: 'Up', ArrowDown: 'Down', PageUp: 'PageUp',
           PageDown: 'PageDown', Home: 'Home', End: 'End', Enter: 'Enter'},

    // Hands the key on target to the program; whether it was the program's.
    // Space on a button or a check box is the browser's own to turn into a
    // click, but not once it has waited.
    key: function(target, key, waited) {
        var Kind = Page.shared.ElementKind;
        if (key.key === 'Tab') {
            var form = target && target.closest('section.form');
            if (!form) form = document.querySelector('section.form:not([hidden])');
            if (!form) return false;
            var focused = target && form.contains(target) && Page.elements[target.varnoltId];
            Page.ask('TabKey', form.varnoltId, key.shift ? 0 : 1, {focused: focused ? target.varnoltId : 0});
            return true;
        }
        var id = target && target.varnoltId, element = Page.elements[id];
        if (!element) return false;
        if (key.key in Page.KEYS) {
            // A key on a check box or a button may move the focus: the keys
            // after it wait for the answer. One on a track bar never does.
            var send = element.kind === Kind.TrackBar ? Page.operate : Page.ask;
            send('Key', id, Page.shared.OperatorKey[Page.KEYS[key.key]], {repeat: key.repeat});
        } else if (waited && element.kind === Kind.Button && key.key === ' ') {
            Page.operate('Clicked', id);
        } else if (waited && element.kind === Kind.CheckBox && key.key === ' ') {
            var due = Page.pending.get(id), checked = due && due[Page.shared.PageProperty.Checked];
            Page.operate('Toggled', id, (checked ? checked.checked : element.inner.checked) ? 0 : 1);
        } else {
            return false;
        }
        return true;
    },

    // Input that may move the focus: the keys wait until the program has answered.
    ask: function(what, element, value, more) {
        Page.holding = Page.operate(what, element, value, more);
    },

    // Once the program has answered, the keys that waited go on, until one of
    // them waits again.
    answer: function(serial) {
        Page.answered = Math.max(Page.answered, serial);
        if (!Page.holding || Page.answered < Page.holding) return;
        Page.holding = 0;
        while (Page.held.length && !Page.holding) Page.key(document.activeElement, Page.held.shift(), true);
    },

    // A press on anything that takes no focus leaves the focus where it is.
    mouseDown: function(event) {
        if (Page.ended || !event.target.closest) return;
        if (!event.target.closest('section.form')) return;
        var control = event.target.closest('input, button, label.checkbox');
        if (!control) {
            event.preventDefault();
            return;
        }
        if (control.matches('label.checkbox')) {
            // The caption's press goes to the box: it takes the focus, and the
            // click that follows toggles it.
            event.preventDefault();
            control.querySelector('input').focus();
        }
    },

    // ---- The report dialog

    showReport: function(title, text) {
        var dialog = document.createElement('dialog');
        dialog.className = 'report';
        dialog.setAttribute('role', 'alertdialog');
        var bar = dialog.appendChild(document.createElement('div'));
        bar.className = 'caption';
        bar.id = 'report-title';
        bar.appendChild(document.createElement('span')).textContent = title;
        dialog.setAttribute('aria-labelledby', bar.id);
        var body = dialog.appendChild(document.createElement('div'));
        body.className = 'body';
        var icon = body.appendChild(document.createElement('div'));
        icon.className = 'stop-icon';
        icon.setAttribute('role', 'img');
        icon.setAttribute('aria-label', 'Error');
        var message = body.appendChild(document.createElement('p'));
        message.id = 'report-text';
        message.textContent = text;
        dialog.setAttribute('aria-describedby', message.id);
        var ok = dialog.appendChild(document.createElement('button'));
        ok.className = 'button';
        ok.type = 'button';
        ok.textContent = 'OK';
        var before = document.activeElement;
        var closed = false;
        var close = function() {
            if (closed) return;
            closed = true;
            if (dialog.open) dialog.close();
            dialog.remove();
            if (before && before.isConnected) before.focus();
            Page.operate('ReportClosed', 0);
        };
        ok.addEventListener('click', close);
        dialog.addEventListener('cancel', function(event) { event.preventDefault(); close(); });
        document.body.appendChild(dialog);
        dialog.showModal();
        ok.focus();
    },

    // ---- The end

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
