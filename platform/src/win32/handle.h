// The layer's backend on the Win32 API (Windows, cross-built with mingw-w64).
//
// Provides every call of backend.h, in files by job:
// - controls.cpp: the windowed controls as the platform's own (TRACKBAR_CLASS,
//   BUTTON as check box, push button and group box), the others (labels,
//   images) drawn on their parent's own surface (surface.cpp);
// - window_procedure.cpp: the platform's notifications as the layer's input (a
//   click, a toggle, a trackbar that moved itself, the wheel's two axes),
//   painting, scrolling;
// - input.cpp: the keys named for the layer with Shift, Ctrl, Alt and the
//   Windows keys, taken before the platform's dialog navigation;
// - timer.cpp: waitable timers on absolute deadlines, which the message loop
//   (message_loop.cpp) waits on beside the messages;
// - accessibility.cpp: the layer's accessible tree through MSAA;
// - forms.cpp: forms, the application and its window, resources from the
//   executable, the error box (MessageBoxW), the screen's density. There is no
//   main.cpp: the platform's run time calls the program's WinMain itself.
// Left to the platform: a trackbar's own keys other than Tab (the arrows, Page
// Up and Down, Home and End), its thumb dragged and presses on its channel, as
// the original platform's trackbar has them; a click and Space on a check box
// or a button (each comes back as the layer's input when it is done); the
// window's frame and the drawing of text.
//
// What stands behind a control on Win32: a window of the platform's own class
// for the windowed controls, and what each kind keeps of its own for the
// platform. Private to the layer.
#pragma once

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bitmap_file.h"

class TControl;

// A 32-bit surface in memory, top row first, whose pixels can be read and written.
struct PixelBuffer {
    PixelBuffer() = default;
    PixelBuffer(const PixelBuffer&) = delete;
    PixelBuffer& operator=(const PixelBuffer&) = delete;
    ~PixelBuffer() { reset(); }

    // Makes it of that size, if it is not already; returns whether it was made anew.
    bool fit(SIZE wanted);
    void reset();

    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ previous = nullptr;
    std::uint32_t* pixels = nullptr;
    SIZE size{0, 0};
};

// Every control's: its window, made with the control, or none for the controls
// (labels, images) that their parent paints as part of its own surface.
struct ControlHandle {
    ControlHandle() = default;
    ControlHandle(const ControlHandle&) = delete;
    ControlHandle& operator=(const ControlHandle&) = delete;
    virtual ~ControlHandle();

    HWND hwnd = nullptr;  // a child waits hidden in the parking window until it has a parent
};

// A label's or an image's: where its parent last painted it.
struct DrawnHandle : ControlHandle {
    RECT at{0, 0, 0, 0};
};

// An image's: what it shows of its picture, see-through where the alpha is 0.
struct ImageHandle : DrawnHandle {
    BitmapPixels picture;
};

// A form's or a group box's: a window that paints its own surface.
struct OwnSurfaceHandle : ControlHandle {
    std::vector<TControl*> drawn;  // the non-windowed children it paints, in creation order
    bool surface_due = false;      // Invalidate marked the own surface; Update paints it
    bool surface_changed = true;   // something drawn on it changed since it was last painted
    POINT scrolled{0, 0};          // how far a form's client area is scrolled

    // The surface this window last painted, for putting on the screen only what
    // changed; and its background with a group box's frame and caption, which
    // change far less often than what is drawn on them.
    PixelBuffer buffer;
    PixelBuffer frame;
    bool frame_due = true;
};

struct FormHandle : OwnSurfaceHandle {
    ~FormHandle() override;

    HFONT font = nullptr;       // its controls take it
    HWND last_focus = nullptr;  // the control that had the focus when the form was last left
};

std::wstring to_wide(const std::string& text);
std::string from_wide(const std::wstring& text);

// A control's own kind of handle.
OwnSurfaceHandle* surface_of(const TControl& control);  // null for a control that paints no surface
FormHandle& form_handle(const TControl& form);
