// What stands behind a control on Win32: a window of the platform's own class
// for the windowed controls, or only bounds for the controls (labels, images)
// that their parent paints as part of its own surface. Private to the layer.
#pragma once

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdint>
#include <string>
#include <unordered_map>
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

struct ControlHandle {
    // The platform's window class of a windowed control; none for the others.
    explicit ControlHandle(const wchar_t* class_name = nullptr, DWORD window_style = 0,
                           DWORD extended_style = 0)
        : window_class(class_name), style(window_style), ex_style(extended_style)
    {
    }
    ~ControlHandle();

    bool windowed() const { return window_class != nullptr; }

    const wchar_t* window_class;
    DWORD style;
    DWORD ex_style;
    HWND hwnd = nullptr;           // made with the control; a child waits hidden until it has a parent
    RECT bounds{0, 0, 0, 0};       // relative to the parent's client area
    std::wstring text;             // the caption
    std::vector<TControl*> drawn;  // the non-windowed children this control paints, in creation order

    BitmapPixels picture;         // what an image shows, see-through where the alpha is 0
    int frequency = 1;            // a trackbar's tick frequency, which the platform does not report
    HFONT font = nullptr;         // a form's font, which its controls take
    bool surface_due = false;     // Invalidate marked the own surface; Update paints it
    bool surface_changed = true;  // something drawn on the own surface changed since it was last painted
    std::unordered_map<std::wstring, int> text_widths;  // a label's widths of the texts it has shown
    int text_height = 0;                                // and the height of a line in its font
    POINT scrolled{0, 0};                               // how far a form's client area is scrolled
    HWND last_focus = nullptr;      // a form's control that had the focus when the form was last left
    std::vector<HWND> focus_order;  // a form's focus stops, in the order Tab moves through them

    // The surface this window last painted, for putting on the screen only what
    // changed; and its background with a group box's frame and caption, which
    // change far less often than what is drawn on them.
    PixelBuffer buffer;
    PixelBuffer frame;
    bool frame_due = true;
};

std::wstring to_wide(const std::string& text);
std::string from_wide(const std::wstring& text);
