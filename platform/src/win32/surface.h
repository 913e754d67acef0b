// How the Win32 backend paints: each window of ours (the form, a group box)
// paints its own surface (its background, a group box's frame and caption, and
// the labels and images on it) into a buffer of its own and puts on the screen
// only the pixels that changed, at most once a screen frame. Private to the layer.
#pragma once

#include "form_look.h"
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

// Where a non-windowed control was last painted on its parent's surface.
const RECT& drawn_bounds(const TControl& control);

// The platform's colour of a colour name, and the brush of the colour of the
// form that holds the control, which its surfaces are painted in.
int system_colour_index(SystemColour colour);
HBRUSH background_brush(const TControl& control);

// Runs flush once with the next frame, however often it is asked for before.
void with_next_frame(void (*flush)());

// Paints the surface of a form or a group box, for WM_PAINT.
void paint(TWinControl& control);

// How long a frame of the screen lasts, as near as the platform's window-message
// timers come to 60 a second.
constexpr UINT FRAME_MILLISECONDS = USER_TIMER_MINIMUM + 6;

// Marks part of a window's client area for painting with the next frame.
void invalidate_with_next_frame(HWND hwnd, const RECT& area);

// Paints the control's own surface into its buffer and, where pixels changed,
// has them put on the screen with the next frame.
void update_own_surface(TWinControl& control);
