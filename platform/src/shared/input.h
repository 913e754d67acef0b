// The operator's input on the platform's controls, handed to the layer's rules
// by the backends in one vocabulary: a key on a control with the keys held
// with it (Tab and Enter among them), a press held on a track bar's channel,
// the wheel's two axes in parts of a notch, a toggle, a click, a position a
// native track bar moved itself to, a window the operator moved or closed.
// What it means is decided here, the same on every platform: a backend names
// the platform's events in these words, and leaves to the platform's own
// controls only what its opening comment (handle.h) lists. Private to the
// layer.
#pragma once

#include "page_names.h"
#include "platform/forms.h"

#include <optional>

// What the operator's input does on a track bar.
enum class ScrollAction { LineUp, LineDown, PageUp, PageDown, Top, Bottom, WheelUp, WheelDown };

struct PlatformInput {
    // The platform's track bar moved itself to position (clamped here), or
    // stayed: OnChange follows either way.
    static void TrackBarMoved(TTrackBar& bar, int position);
    // A scroll action: Left, Up, Page Up and the wheel turned away move toward Min.
    static void Scroll(TTrackBar& bar, ScrollAction action);
    // A key pressed on the control that has the focus (for Tab, on the form
    // where none of its controls has it), with the keys held with it, repeat
    // when the key is held: whether the layer took it. One it leaves goes on
    // to the platform's own control. A key held with one of the
    // PLATFORM_MODIFIERS does nothing on the form, as in the platform's
    // dialogs, and no control gets it; Ctrl changes nothing. Tab and
    // Shift+Tab walk the form's stops (TabKey). On a track bar the arrows move
    // a line, Page Up and Page Down a page, Home and End to an end; on a check
    // box or a button the arrows move the focus (ArrowKey); Enter clicks a
    // button once per press.
    static bool KeyPressed(TWinControl& control, OperatorKey key, KeyModifiers held, bool repeat);
    // Whether a key on a control of the kind may move the focus: Tab
    // anywhere, the arrows on a check box or a button, and Enter on a button,
    // whose handler may move it. The page holds the keys typed after one
    // until the program has answered it, so that they go where the focus
    // went.
    static constexpr bool KeyMayMoveFocus(ElementKind kind, OperatorKey key)
    {
        const bool arrow = key == OperatorKey::Left || key == OperatorKey::Right || key == OperatorKey::Up ||
                           key == OperatorKey::Down;
        return key == OperatorKey::Tab ||
               ((kind == ElementKind::CheckBox || kind == ElementKind::Button) && arrow) ||
               (kind == ElementKind::Button && key == OperatorKey::Enter);
    }
    // A press of the left button on a track bar's channel beside the thumb,
    // with the position under the pointer: it pages toward it at once, and
    // while it is held on every PAGE_REPEAT_MILLISECONDS until the thumb has
    // reached it. A move of the held pointer tells the position under it, or
    // none while the pointer lies outside the thumb's row, where it pages no
    // further.
    static constexpr unsigned PAGE_REPEAT_MILLISECONDS = 500;
    static void ChannelPressed(TTrackBar& bar, int under);
    static void ChannelMoved(TTrackBar& bar, std::optional<int> under);
    static void ChannelReleased(TTrackBar& bar);
    // The wheel turned, in WHEEL_NOTCH parts of a notch as the desktop
    // platforms count it: vertical positive away from the operator, horizontal
    // (a tilted wheel, a touchpad's sideways swipe) positive to the left. The
    // vertical turn moves the track bar, or the horizontal one where there is
    // no vertical turn, both toward Min when positive. A wheel of fine steps
    // sends parts, which add up, and each whole notch scrolls once.
    static constexpr int WHEEL_NOTCH = ::WHEEL_NOTCH;
    static void WheelTurned(TTrackBar& bar, int vertical, int horizontal = 0);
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
    static void TabKey(const TForm& form, const TWinControl* focused, bool forward);
    // The platform closed a form's window, at the operator's hand or by Close:
    // closing the application's main form ends Run.
    static void FormClosed(TForm& form);
    // The platform moved or sized a form's window, frame included.
    static void Placed(TForm& form, int left, int top, int width, int height);
    // A form's window came to a screen of another density, in pixels per
    // inch, where the platform puts its top-left corner at left, top.
    static void DensityChanged(TForm& form, int pixels_per_inch, int left, int top);
};
