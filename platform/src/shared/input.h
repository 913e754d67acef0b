// The operator's input on the platform's controls, handed to the layer's rules
// by the backends: a scroll action, a toggle, a click, a key that moves the
// focus, a window the operator moved. What follows runs here, the same on
// every platform. Private to the layer.
#pragma once

#include "page_names.h"
#include "platform/forms.h"

struct PlatformInput {
    // The platform's track bar moved itself to position (clamped here), or
    // stayed: OnChange follows either way.
    static void Scrolled(TTrackBar& bar, int position);
    // A scroll action that the layer carries out itself: on the page every
    // key and press on the channel, and on every platform a notch of the wheel.
    // Left, Up, Page Up and the wheel turned away move toward Min.
    static void Scroll(TTrackBar& bar, ScrollAction action);
    // The wheel turned by delta, in WHEEL_NOTCH parts of a notch as the desktop
    // platforms count it (positive away from the operator): a wheel of fine
    // steps sends parts, which add up, and each whole notch scrolls once.
    static constexpr int WHEEL_NOTCH = 120;
    static void WheelTurned(TTrackBar& bar, int delta);
    static void Toggled(TCheckBox& box, bool checked);
    static void Clicked(TButton& button);
    // An arrow key on a control that does not use the arrows itself: the focus
    // goes to the previous (Left, Up) or next (Right, Down) shown focus stop of
    // the same parent in tab order, wrapping within that parent.
    static void ArrowKey(TWinControl& from, bool forward);
    // Tab and Shift+Tab: the focus goes to the next shown stop of the form's
    // focus order, wrapping; from outside the order, Tab goes to its first stop
    // and Shift+Tab to its last. focused is the control that has the focus, if
    // any.
    static void TabKey(TForm& form, const TWinControl* focused, bool forward);
    // The platform moved or sized a form's window, frame included.
    static void Placed(TForm& form, int left, int top, int width, int height);
};
