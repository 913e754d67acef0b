// How the Win32 backend paints: each window of ours (the form, a group box)
// paints its own surface (its background, a group box's frame and caption, and
// the labels and images on it) into a buffer of its own and puts on the screen
// only the pixels that changed, at most once a screen frame. Private to the layer.
#pragma once

#include "handle.h"

class TImage;
class TLabel;
class TWinControl;

// The pixels of a surface, top row first.
struct Pixels {
    std::uint32_t* pixels;
    SIZE size;
};

// The non-windowed controls, painted by their parent at their bounds; origin is
// where the surface's top-left corner stands among the parent's coordinates.
void paint_image(const TImage& image, Pixels target, POINT origin);
void paint_label(const TLabel& label, HDC dc);

// The font a control takes from its form, if the form has set one.
HFONT form_font_of(const TControl& control);

// The window procedure of every windowed control: routes the platform's
// notifications to the controls' events and paints the own surface of forms and
// group boxes; everything else goes to the class's own procedure.
LRESULT CALLBACK control_procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

// How long a frame of the screen lasts, as near as the platform's window-message
// timers come to 60 a second.
constexpr UINT FRAME_MILLISECONDS = USER_TIMER_MINIMUM + 6;

// The control behind one of the layer's own windows; null for any other window,
// such as a report box's.
TWinControl* layer_control_of(HWND hwnd);

// Marks part of a window's client area for painting with the next frame.
void invalidate_with_next_frame(HWND hwnd, const RECT& area);

class TForm;

// Sets a form's scroll bars to what its client area leaves of its controls.
void update_scroll_range(TForm& form);

// Paints the control's own surface into its buffer and, where pixels changed,
// has them put on the screen with the next frame.
void update_own_surface(TWinControl& control);
