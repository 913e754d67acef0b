// A track bar's pointer and wheel, and where its thumb stands on the page.
'use strict';

Object.assign(Page, {
    // The page's range input hands its keys, its wheel and presses on its
    // channel to the program, which decides what they do. A press on the
    // thumb drags it, also on a thumb the trackbar does not show.
    // A notch by deltaMode: WHEEL_NOTCH pixels, three lines or a page.
    wheelPartsPerDelta: function(mode) { return [1, Page.shared.WHEEL_NOTCH / 3, Page.shared.WHEEL_NOTCH][mode] || 1; },

    trackBarInput: function(input, id) {
        input.addEventListener('wheel', function(event) {
            event.preventDefault();
            if (Page.ended || (!event.deltaY && !event.deltaX)) return;
            // In the layer's parts of a notch, positive away from the operator and to the left.
            var parts = Page.wheelPartsPerDelta(event.deltaMode);
            Page.operate('Wheel', {element: id, vertical: Math.round(-event.deltaY * parts),
                                   horizontal: Math.round(-event.deltaX * parts)});
        }, {passive: false});
        // An assistive technology may set the value itself.
        input.addEventListener('input', function() {
            Page.operate('TrackBarMoved', {element: id, position: Number(input.value)});
        });
        // A finger is a pointer like the mouse: the browser's own handling of a
        // touch on a range input, which sets it where the finger lands, is cancelled.
        input.addEventListener('touchstart', function(event) { event.preventDefault(); }, {passive: false});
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
            Page.operate('ChannelPressed', {element: id, under: Page.trackBarValueAt(input, event.clientX)});
        });
        input.addEventListener('pointermove', function(event) {
            if (Page.ended) return;
            if (input.paging) {
                var box = input.getBoundingClientRect();
                var inRow = event.clientY >= box.top && event.clientY < box.bottom;
                Page.send('ChannelMoved', {element: id, under: Page.trackBarValueAt(input, event.clientX), in_row: inRow ? 1 : 0});
            }
            if (!input.dragging) return;
            var at = Page.trackBarValueAt(input, event.clientX);
            if (at !== Page.trackBarPosition(input)) Page.operate('TrackBarMoved', {element: id, position: at});
        });
        var stop = function() {
            input.dragging = false;
            if (input.paging && !Page.ended) Page.send('ChannelReleased', {element: id});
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
        var moved = due && due[Page.shared.PageProperty.Position];
        return moved ? moved.position : Number(input.value);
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
});
