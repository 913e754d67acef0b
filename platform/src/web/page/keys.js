// The keys, and presses on what takes no focus. Tab and Shift+Tab are the
// layer's: it walks the form's focus stops, and nothing else on the page takes
// the focus. Every other key of the layer's table goes to the program, which
// decides what it does. A key that may move the focus is answered by the
// program a moment later: the keys that come meanwhile wait, and go where the
// focus then is, as a message queue hands them on.
'use strict';

Object.assign(Page, {
    held: [],     // keys (and clicks after them) that came while the program moved the focus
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
        } else if (waited && key.key === ' ' && key.repeat &&
                   (element.kind === Kind.Button || element.kind === Kind.CheckBox)) {
            // A held Space clicks once, at its press, as the browser's own does.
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
