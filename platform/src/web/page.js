// The page's side of the component layer: the controls as the page's own
// elements, their input handed to the layer, the report dialog, and the clock
// behind TTimer. The layer keeps every control's state; this side shows it.
// Writes to the page wait for the next animation frame and are put in at most
// once a frame, whatever the rate at which the program changes them.

mergeInto(LibraryManager.library, {
    $Page__postset: 'Page.init();',
    $Page: {
        // By element id: {kind, control, node (placed at the bounds), inner
        // (what takes input and the focus), container (where children go)}.
        elements: [null],
        free: [],
        pending: null,  // element id -> {property: value} due for the page (a Map)
        frameAsked: false,
        lastFrame: 0,
        ended: false,
        // A frame is put on the page at most this often. Headless software
        // rendering costs some 5 ms of a core each frame; 25 frames a second keep
        // the readouts and lamps live to the eye at about an eighth of a core.
        FRAME_MILLISECONDS: 40,

        // The names and numbers the layer shares with the page, read from the
        // program on first use: ElementKind, ScrollAction, TickPlace, THUMB_WIDTH.
        shared: null,
        names: function() {
            if (Page.shared) return Page.shared;
            Page.shared = JSON.parse(UTF8ToString(_varnolt_page_names()));
            // The style sheet sizes the thumb, its travel and the ticks by it.
            document.documentElement.style.setProperty('--thumb-width', Page.shared.THUMB_WIDTH + 'px');
            return Page.shared;
        },

        init: function() {
            Page.pending = new Map();
            document.addEventListener('keydown', function(event) { Page.keyDown(event); }, true);
            document.addEventListener('mousedown', function(event) { Page.mouseDown(event); }, true);
        },

        make: function(kind, control) {
            var node, inner, container;
            var Kind = Page.names().ElementKind;
            switch (kind) {
                case Kind.Form:  // form: a frame with its caption bar around the client area
                    node = document.createElement('section');
                    node.className = 'form';
                    node.hidden = true;
                    var bar = document.createElement('div');
                    bar.className = 'caption';
                    bar.id = 'caption-' + Page.elements.length;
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
                    Page.trackBarInput(inner);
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
                        if (!Page.ended) _varnolt_check_box_toggled(control, inner.checked ? 1 : 0);
                    });
                    break;
                case Kind.Button:
                    node = inner = document.createElement('button');
                    node.className = 'button';
                    node.type = 'button';
                    node.captionNode = node;
                    // Enter clicks once per press, not again for each repeat of the key.
                    node.addEventListener('keydown', function(event) {
                        if (event.key === 'Enter' && event.repeat) event.preventDefault();
                    });
                    node.addEventListener('click', function() { if (!Page.ended) _varnolt_button_clicked(control); });
                    break;
            }
            // A control is of no size until it has bounds, as on the platform.
            if (kind !== Kind.Form) node.style.width = node.style.height = '0px';
            var id = Page.free.length ? Page.free.pop() : Page.elements.length;
            Page.elements[id] = {kind: kind, control: control, node: node, inner: inner, container: container};
            inner.varnoltId = id;
            node.varnoltId = id;
            if (kind === Kind.TrackBar || kind === Kind.CheckBox || kind === Kind.Button) inner.tabIndex = -1;  // Tab is the layer's to move
            if (kind === Kind.CheckBox || kind === Kind.Button) {
                // The arrows move the focus among the parent's focus stops.
                var arrows = {ArrowLeft: 0, ArrowUp: 0, ArrowRight: 1, ArrowDown: 1};
                inner.addEventListener('keydown', function(event) {
                    if (!(event.key in arrows) || event.altKey || event.ctrlKey || event.metaKey) return;
                    event.preventDefault();
                    if (!Page.ended) _varnolt_arrow_key(control, arrows[event.key]);
                });
            }
            return id;
        },

        // The page's range input takes the trackbar's key table and its own
        // mouse rule: a press on the thumb drags it, also on a thumb the
        // trackbar does not show; a press beside it pages toward it, and while
        // it is held pages on every PAGE_REPEAT_MILLISECONDS until the thumb
        // has reached the pointer, as the platform's trackbar does.
        PAGE_REPEAT_MILLISECONDS: 500,

        trackBarInput: function(input) {
            var Action = Page.names().ScrollAction;
            var actions = {ArrowLeft: Action.LineUp, ArrowUp: Action.LineUp, ArrowRight: Action.LineDown,
                           ArrowDown: Action.LineDown, PageUp: Action.PageUp, PageDown: Action.PageDown,
                           Home: Action.Top, End: Action.Bottom};
            var control = function() { return Page.elements[input.varnoltId].control; };
            input.addEventListener('keydown', function(event) {
                if (!(event.key in actions) || event.altKey || event.ctrlKey || event.metaKey) return;
                event.preventDefault();
                if (!Page.ended) _varnolt_track_bar_action(control(), actions[event.key]);
            });
            input.addEventListener('wheel', function(event) {
                event.preventDefault();
                if (Page.ended || event.deltaY === 0) return;
                _varnolt_track_bar_action(control(), event.deltaY < 0 ? Action.WheelUp : Action.WheelDown);
            }, {passive: false});
            // An assistive technology may set the value itself.
            input.addEventListener('input', function() {
                if (!Page.ended) _varnolt_track_bar_moved(control(), Number(input.value));
            });
            input.addEventListener('pointerdown', function(event) {
                if (event.button !== 0 || Page.ended) return;
                event.preventDefault();
                input.focus();
                if (Page.onTrackBarThumb(input, event.clientX)) {
                    input.setPointerCapture(event.pointerId);
                    input.dragging = true;
                    return;
                }
                var at = Page.trackBarValueAt(input, event.clientX);
                var position = Page.trackBarPosition(input);
                if (at === position) return;
                input.setPointerCapture(event.pointerId);
                input.paging = {action: at < position ? Action.PageUp : Action.PageDown, x: event.clientX, y: event.clientY};
                _varnolt_track_bar_action(control(), input.paging.action);
                input.paging.timer = setTimeout(pageOn, Page.PAGE_REPEAT_MILLISECONDS);
            });
            // A held press pages on while the pointer lies in the thumb's row
            // beyond the thumb, in the direction the press paged.
            var pageOn = function() {
                var paging = input.paging;
                if (!paging || Page.ended || !input.isConnected) return;
                var box = input.getBoundingClientRect();
                if (paging.y >= box.top && paging.y < box.bottom) {
                    var at = Page.trackBarValueAt(input, paging.x);
                    var position = Page.trackBarPosition(input);
                    if (paging.action === Action.PageUp ? at < position : at > position) _varnolt_track_bar_action(control(), paging.action);
                }
                paging.timer = setTimeout(pageOn, Page.PAGE_REPEAT_MILLISECONDS);
            };
            input.addEventListener('pointermove', function(event) {
                if (input.paging) {
                    input.paging.x = event.clientX;
                    input.paging.y = event.clientY;
                }
                if (!input.dragging || Page.ended) return;
                var at = Page.trackBarValueAt(input, event.clientX);
                if (at !== Page.trackBarPosition(input)) _varnolt_track_bar_moved(control(), at);
            });
            var stop = function() {
                input.dragging = false;
                if (input.paging) clearTimeout(input.paging.timer);
                input.paging = null;
            };
            input.addEventListener('pointerup', stop);
            input.addEventListener('pointercancel', stop);
            input.addEventListener('lostpointercapture', stop);
        },

        // The trackbar's position as the layer last set it, which the page
        // shows with its next frame.
        trackBarPosition: function(input) {
            var due = Page.pending.get(input.varnoltId);
            return due && due.range ? due.range.position : Number(input.value);
        },

        // The thumb's travel: the input's width less the thumb's.
        trackBarValueAt: function(input, clientX) {
            var box = input.getBoundingClientRect();
            var min = Number(input.min), max = Number(input.max);
            var thumb = Page.names().THUMB_WIDTH;
            var travel = Math.max(1, box.width - thumb);
            var fraction = Math.min(1, Math.max(0, (clientX - box.left - thumb / 2) / travel));
            return Math.round(min + fraction * (max - min));
        },
        // Where the thumb's whole pixels begin (at the position shown, or at
        // another), and whether a point lies on them.
        trackBarThumbLeft: function(input, value) {
            return Math.round(Page.trackBarThumbX(input, value) - Page.names().THUMB_WIDTH / 2);
        },
        onTrackBarThumb: function(input, clientX) {
            var left = Page.trackBarThumbLeft(input);
            return clientX >= left && clientX < left + Page.names().THUMB_WIDTH;
        },
        trackBarThumbX: function(input, value) {
            var box = input.getBoundingClientRect();
            var min = Number(input.min), max = Number(input.max);
            var at = value === undefined ? Page.trackBarPosition(input) : value;
            var fraction = max > min ? (at - min) / (max - min) : 0;
            var thumb = Page.names().THUMB_WIDTH;
            return box.left + thumb / 2 + fraction * (box.width - thumb);
        },

        // Records a write for the next frame.
        put: function(id, property, value) {
            var due = Page.pending.get(id);
            if (!due) Page.pending.set(id, due = {});
            due[property] = value;
            Page.askFrame();
        },

        askFrame: function() {
            if (Page.frameAsked || Page.ended) return;
            Page.frameAsked = true;
            var wait = Math.max(0, Page.lastFrame + Page.FRAME_MILLISECONDS - performance.now());
            setTimeout(function() { requestAnimationFrame(Page.frame); }, wait);
        },

        frame: function(time) {
            Page.frameAsked = false;
            Page.lastFrame = time;
            var due = Page.pending;
            Page.pending = new Map();
            due.forEach(function(properties, id) {
                var element = Page.elements[id];
                if (element) Page.apply(element, properties);
            });
        },

        apply: function(element, properties) {
            var node = element.node, inner = element.inner;
            var Kind = Page.names().ElementKind;
            var shown = element.shown || (element.shown = {});
            for (var property in properties) {
                var value = properties[property];
                // What changed and changed back within a frame is not written again.
                var key = Array.isArray(value) ? value.join() : typeof value === 'object' ? JSON.stringify(value) : value;
                if (shown[property] === key) continue;
                shown[property] = key;
                switch (property) {
                    case 'bounds':
                        // A form's place is the page's; its size is that of the whole window.
                        if (element.kind !== Kind.Form) {
                            node.style.left = value[0] + 'px';
                            node.style.top = value[1] + 'px';
                        }
                        node.style.width = value[2] + 'px';
                        node.style.height = value[3] + 'px';
                        break;
                    case 'visible':
                        // A lamp that goes on and off is only painted anew, not laid out.
                        if (element.kind === Kind.Image) node.style.visibility = value ? '' : 'hidden';
                        else node.hidden = !value;
                        break;
                    case 'text':
                        if (element.kind === Kind.Label) node.textContent = value;
                        else if (node.captionNode) node.captionNode.textContent = value;
                        if (element.kind === Kind.Form) document.title = value;
                        break;
                    case 'name':
                        if (value) inner.setAttribute('aria-label', value);
                        else inner.removeAttribute('aria-label');
                        break;
                    case 'place':
                        // The first image of a lamp place stands for it: "on" while an
                        // image over it shows; the others and an empty place are left out.
                        if (value === 'over' || value === 'empty') {
                            node.setAttribute('aria-hidden', 'true');
                            node.removeAttribute('role');
                        } else {
                            node.removeAttribute('aria-hidden');
                            node.setAttribute('role', 'img');
                            node.setAttribute('aria-description', value);
                        }
                        break;
                    case 'picture': node.src = value; break;
                    case 'checked': inner.checked = value; break;
                    case 'range':
                        inner.min = value.min;
                        inner.max = value.max;
                        inner.value = value.position;
                        inner.classList.toggle('nothumb', !value.thumb);
                        node.classList.toggle('vertical', value.vertical);
                        Page.drawTicks(node, value);
                        break;
                    case 'font': element.container.style.font = value; break;
                    case 'color': element.container.style.backgroundColor = value; break;
                }
            }
        },

        // A tick at Min, Max and every Frequency between, as the platform draws them.
        drawTicks: function(node, range) {
            var key = [range.min, range.max, range.frequency, range.ticks].join();
            if (node.ticks.key === key) return;
            node.ticks.key = key;
            node.ticks.textContent = '';
            var Place = Page.names().TickPlace;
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

        // Tab and Shift+Tab are the layer's: it walks the form's focus stops.
        // Nothing else on the page takes the focus.
        keyDown: function(event) {
            if (Page.ended || event.key !== 'Tab' || event.altKey || event.ctrlKey || event.metaKey) return;
            if (document.querySelector('dialog[open]')) return;
            var form = document.activeElement && document.activeElement.closest('section.form');
            if (!form) form = document.querySelector('section.form:not([hidden])');
            if (!form) return;
            event.preventDefault();
            var active = document.activeElement;
            var focused = active && form.contains(active) && Page.elements[active.varnoltId];
            _varnolt_tab_key(Page.elements[form.varnoltId].control, focused ? focused.control : 0, event.shiftKey ? 0 : 1);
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
                if (!Page.ended) _varnolt_report_closed();
            };
            ok.addEventListener('click', close);
            dialog.addEventListener('cancel', function(event) { event.preventDefault(); close(); });
            document.body.appendChild(dialog);
            dialog.showModal();
            ok.focus();
        },

        // ---- The clock. Each armed slot waits for its next absolute deadline
        // and ticks there; ticks that fell due while the page was busy merge into
        // one, the deadline going on to the next period still ahead. A page
        // isolated across origins waits with Atomics.waitAsync, which the browser
        // neither stretches to 4 ms nor throttles in a hidden tab; any other with
        // scheduler.postTask, or setTimeout where there is none.

        SLOTS: 64,
        slots: [],        // by slot: {clock, generation, interval} while open
        generations: [],  // by slot: the last generation it armed
        cell: null,       // what Atomics.waitAsync waits on; nothing ever wakes it
        kind: '',
        ticks: 0,         // the ticks handed to the program, which the benchmark counts

        startClock: function() {
            if (Page.kind) return;
            if (self.crossOriginIsolated && typeof SharedArrayBuffer !== 'undefined' && Atomics.waitAsync) {
                Page.cell = new Int32Array(new SharedArrayBuffer(4));
                Page.kind = 'waitAsync';
            } else {
                Page.kind = self.scheduler && self.scheduler.postTask ? 'postTask' : 'setTimeout';
            }
            document.documentElement.dataset.timer = Page.kind;
        },

        after: function(delay, then) {
            if (Page.kind === 'waitAsync') {
                var wait = Atomics.waitAsync(Page.cell, 0, 0, delay);
                (wait.async ? wait.value : Promise.resolve()).then(then);
            } else if (Page.kind === 'postTask') {
                scheduler.postTask(then, {delay: delay});
            } else {
                setTimeout(then, delay);
            }
        },

        // The next deadline of the open slot is open.deadline.
        scheduleTick: function(slot, generation) {
            var open = Page.slots[slot];
            Page.after(Math.max(0, open.deadline - performance.now()), function() {
                if (Page.ended || open !== Page.slots[slot] || open.generation !== generation) return;
                Page.tickIfDue(open);
                Page.scheduleTick(slot, generation);
            });
        },

        tickIfDue: function(open) {
            var now = performance.now();
            if (now < open.deadline) return;  // woken early, or the tick was taken already
            open.deadline += open.interval * (Math.floor((now - open.deadline) / open.interval) + 1);
            ++Page.ticks;
            _varnolt_clock_tick(open.clock);
        },

        arm: function(slot, interval) {
            var open = Page.slots[slot];
            open.generation = Page.generations[slot] = (open.generation + 1) & 0x3FFFFFFF;
            open.interval = interval;
            if (interval <= 0) return;
            open.deadline = performance.now() + interval;
            Page.scheduleTick(slot, open.generation);
        },

        // ---- The end

        end: function() {
            Page.ended = true;
            Page.slots = [];
            document.querySelectorAll('section.form').forEach(function(form) { form.inert = true; });
            var status = document.getElementById('status');
            if (status) status.textContent = 'The program has ended.';
            document.documentElement.dataset.ended = 'true';
        },
    },

    web_element_make__deps: ['$Page'],
    web_element_make: function(kind, control) { return Page.make(kind, control); },

    web_element_remove__deps: ['$Page'],
    web_element_remove: function(id) {
        var element = Page.elements[id];
        if (!element) return;
        if (document.activeElement === element.inner) element.inner.blur();
        element.node.remove();
        Page.pending.delete(id);
        Page.elements[id] = null;
        Page.free.push(id);
    },

    web_element_set_parent__deps: ['$Page'],
    web_element_set_parent: function(id, parent) {
        var node = Page.elements[id].node;
        if (parent) Page.elements[parent].container.appendChild(node);
        else node.remove();
    },

    web_element_set_bounds__deps: ['$Page'],
    web_element_set_bounds: function(id, left, top, width, height) { Page.put(id, 'bounds', [left, top, width, height]); },

    web_element_set_visible__deps: ['$Page'],
    web_element_set_visible: function(id, visible) { Page.put(id, 'visible', !!visible); },

    web_element_set_text__deps: ['$Page'],
    web_element_set_text: function(id, text) { Page.put(id, 'text', UTF8ToString(text)); },

    web_element_set_name__deps: ['$Page'],
    web_element_set_name: function(id, name) {
        Page.elements[id].node.dataset.name = UTF8ToString(name);
    },

    web_element_set_accessible_name__deps: ['$Page'],
    web_element_set_accessible_name: function(id, name) { Page.put(id, 'name', UTF8ToString(name)); },

    web_element_set_place__deps: ['$Page'],
    web_element_set_place: function(id, place) { Page.put(id, 'place', UTF8ToString(place)); },

    web_element_set_checked__deps: ['$Page'],
    web_element_set_checked: function(id, checked) { Page.put(id, 'checked', !!checked); },

    web_element_set_range__deps: ['$Page'],
    web_element_set_range: function(id, min, max, position, frequency, vertical, ticks, thumb) {
        Page.put(id, 'range', {min: min, max: max, position: position, frequency: frequency,
                               vertical: !!vertical, ticks: ticks, thumb: !!thumb});
    },

    web_element_set_font__deps: ['$Page'],
    web_element_set_font: function(id, font) { Page.put(id, 'font', UTF8ToString(font)); },

    web_element_set_color__deps: ['$Page'],
    web_element_set_color: function(id, color) { Page.put(id, 'color', UTF8ToString(color)); },

    // A picture as a PNG address, made once per distinct picture: the layer
    // keeps the number and shows it by that.
    web_picture_make__deps: ['$Page'],
    web_picture_make: function(pixels, width, height) {
        var canvas = document.createElement('canvas');
        canvas.width = width;
        canvas.height = height;
        var context = canvas.getContext('2d');
        var image = context.createImageData(width, height);
        image.data.set(HEAPU8.subarray(pixels, pixels + 4 * width * height));
        context.putImageData(image, 0, 0);
        Page.pictures = Page.pictures || [];
        Page.pictures.push(canvas.toDataURL('image/png'));
        return Page.pictures.length - 1;
    },

    web_element_set_picture__deps: ['$Page'],
    web_element_set_picture: function(id, picture) { Page.put(id, 'picture', picture < 0 ? '' : Page.pictures[picture]); },

    web_form_show__deps: ['$Page'],
    web_form_show: function(form, first) {
        var node = Page.elements[form].node;
        Page.frame(performance.now());  // all that is due is in place when it shows
        node.hidden = false;
        if (first && !node.contains(document.activeElement)) Page.elements[first].inner.focus();
    },

    web_form_hide__deps: ['$Page'],
    web_form_hide: function(form) { Page.elements[form].node.hidden = true; },

    web_focus__deps: ['$Page'],
    web_focus: function(id) { Page.elements[id].inner.focus(); },

    web_focused__deps: ['$Page'],
    web_focused: function() {
        var active = document.activeElement;
        return active && active.varnoltId !== undefined && Page.elements[active.varnoltId] ? active.varnoltId : 0;
    },

    // The advance of the text in the CSS font, each character's in whole pixels,
    // as the original platform's hinted fonts advance: the page's own text
    // runs at fractional advances, a pixel or so longer over a readout.
    web_text_width__deps: ['$Page'],
    web_text_width: function(font, text) {
        Page.measure = Page.measure || document.createElement('canvas').getContext('2d');
        Page.measure.font = UTF8ToString(font);
        var width = 0;
        for (var character of UTF8ToString(text)) width += Math.round(Page.measure.measureText(character).width);
        return width;
    },

    // A line's height: the font's ascent and descent, each in whole pixels.
    web_line_height__deps: ['$Page'],
    web_line_height: function(font) {
        Page.measure = Page.measure || document.createElement('canvas').getContext('2d');
        Page.measure.font = UTF8ToString(font);
        var metrics = Page.measure.measureText('');
        return Math.round(metrics.fontBoundingBoxAscent) + Math.round(metrics.fontBoundingBoxDescent);
    },

    web_show_report__deps: ['$Page'],
    web_show_report: function(title, text) { Page.showReport(UTF8ToString(title), UTF8ToString(text)); },

    web_clock_open__deps: ['$Page'],
    web_clock_open: function(clock) {
        Page.startClock();
        for (var slot = 0; slot < Page.SLOTS; ++slot) {
            if (Page.slots[slot]) continue;
            // A slot's generations go on from one clock to the next, so that a tick
            // still due for the clock before is never taken for this one.
            Page.slots[slot] = {clock: clock, generation: Page.generations[slot] || 0, interval: 0};
            return slot;
        }
        return -1;
    },

    web_clock_arm__deps: ['$Page'],
    web_clock_arm: function(slot, interval) { Page.arm(slot, interval); },

    // The ticks that are due and waiting, taken now: the page's part of
    // handling what is waiting.
    web_clock_take_due__deps: ['$Page'],
    web_clock_take_due: function() {
        Page.slots.forEach(function(open) { if (open && open.interval > 0 && !Page.ended) Page.tickIfDue(open); });
    },

    web_clock_close__deps: ['$Page'],
    web_clock_close: function(slot) {
        if (!Page.slots[slot]) return;
        Page.arm(slot, 0);
        Page.slots[slot] = null;
    },

    // The program's name, as the page that loads it gives it (Module.thisProgram).
    web_program_name: function() {
        var name = thisProgram;
        var size = lengthBytesUTF8(name) + 1;
        Page.programName = Page.programName || _malloc(size);
        stringToUTF8(name, Page.programName, size);
        return Page.programName;
    },
    web_program_name__deps: ['$Page', 'malloc'],

    web_program_ended__deps: ['$Page'],
    web_program_ended: function() { Page.end(); },
});
