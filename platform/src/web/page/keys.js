// The keys, and presses on what takes no focus. Every key of the layer's table
// goes to the program, which decides what it does, with the keys held with it:
// Tab and Shift+Tab walk the form's focus stops, and nothing else on the page
// takes the focus. Keys held with one of the platform's modifiers stay the
// browser's, as the layer leaves them to the platform. A key that may move the focus is answered by the
// program a moment later: the keys that come meanwhile wait, and go where the
// focus then is, as a message queue hands them on.
'use strict';

Object.assign(Page, {
    held: [],     // keys (and clicks after them) that came while the program moved the focus
    holding: 0,   // the serial of the input that may move it, until answered
    spaceOn: 0,   // the element a Space that waited was pressed on, until it is let go

    keyDown: function(event) {
        if (Page.ended || !Page.shared || document.querySelector('dialog[open]')) return;
        var key = {key: event.key, modifiers: Page.modifiersOf(event), repeat: event.repeat};
        if (key.modifiers & Page.shared.PLATFORM_MODIFIERS) return;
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
           PageDown: 'PageDown', Home: 'Home', End: 'End', Enter: 'Enter', Tab: 'Tab'},
    MODIFIERS: {Shift: 'shiftKey', Ctrl: 'ctrlKey', Alt: 'altKey', Meta: 'metaKey'},

    // The keys held with the event's, as the layer's set of them.
    modifiersOf: function(event) {
        var held = 0;
        for (var name in Page.MODIFIERS) {
            if (event[Page.MODIFIERS[name]]) held |= 1 << Page.shared.KeyModifier[name];
        }
        return held;
    },

    // Hands the key on target to the program; whether it was the program's.
    // Space on a button or a check box is the browser's own to turn into a
    // click, but not once it has waited.
    key: function(target, key, waited) {
        var Kind = Page.shared.ElementKind;
        var id = target && target.varnoltId, element = Page.elements[id];
        if (key.key === 'Tab' && !element) {
            // From outside the controls Tab goes to the form, which gives its first stop.
            var form = (target && target.closest && target.closest('section.form')) ||
                       document.querySelector('section.form:not([hidden])');
            if (!form) return false;
            id = form.varnoltId;
            element = Page.elements[id];
        }
        if (!element) return false;
        if (key.key in Page.KEYS) {
            // The keys after one that may move the focus wait for the program's answer.
            var number = Page.shared.OperatorKey[Page.KEYS[key.key]];
            var send = Page.shared.KeysMovingFocus[element.kind].indexOf(number) >= 0 ? Page.ask : Page.operate;
            send('Key', {element: id, key: number, modifiers: key.modifiers, repeat: key.repeat ? 1 : 0});
        } else if (waited && key.key === ' ' && (element.kind === Kind.Button || element.kind === Kind.CheckBox)) {
            // A Space that waited does what the browser's own does: it clicks or
            // toggles once, when it is let go on the control it was pressed on.
            if (!key.up) {
                if (!key.repeat) Page.spaceOn = id;
            } else if (Page.spaceOn === id) {
                Page.spaceOn = 0;
                Page.activate(element, id);
            }
        } else {
            return false;
        }
        return true;
    },

    // A click of a button, a toggle of a check box, as the operator's.
    activate: function(element, id) {
        if (element.kind === Page.shared.ElementKind.Button) return Page.operate('Clicked', {element: id});
        var due = Page.pending.get(id), checked = due && due[Page.shared.PageProperty.Checked];
        Page.operate('Toggled', {element: id, checked: (checked ? checked.checked : element.inner.checked) ? 0 : 1});
    },

    // The release of a Space whose press waited is the page's too: the browser
    // had none of that press.
    keyUp: function(event) {
        var waiting = Page.held.some(function(key) { return key.key === ' ' && !key.up; });
        if (event.key !== ' ' || !(Page.spaceOn || waiting)) return;
        var key = {key: ' ', up: true};
        if (Page.holding) Page.held.push(key);
        else Page.key(document.activeElement, key, true);
        event.preventDefault();
        event.stopPropagation();
    },

    // Input that may move the focus: the keys wait until the program has answered.
    ask: function(what, fields) {
        Page.holding = Page.operate(what, fields);
    },

    // Once the program has answered, the keys that waited go on, until one of
    // them waits again.
    answer: function(serial) {
        Page.answered = Math.max(Page.answered, serial);
        if (!Page.holding || Page.answered < Page.holding) return;
        Page.holding = 0;
        while (Page.held.length && !Page.holding) {
            var next = Page.held.shift();
            if (typeof next === 'function') next();
            else Page.key(document.activeElement, next, true);
        }
    },

    // A click that comes while keys wait goes after them, as in a message queue.
    afterHeldKeys: function(action) {
        if (Page.holding) Page.held.push(action);
        else action();
    },

    // A press on anything that takes no focus leaves the focus where it is.
    mouseDown: function(event) {
        if (Page.ended || !event.target.closest) return;
        if (!event.target.closest('section.form')) return;
        var control = event.target.closest('input, button, .checkbox');
        if (!control) {
            event.preventDefault();
            return;
        }
        if (control.matches('.checkbox')) {
            // The caption's press goes to the box: it takes the focus, and the
            // click that follows toggles it.
            event.preventDefault();
            control.querySelector('input').focus();
        }
    },
});
