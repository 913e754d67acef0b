// The controls on Win32: group boxes, trackbars, the check box and the push
// button are the platform's own windows; labels and images are drawn by their
// parent as part of its own surface.
#include "handle.h"  // windows.h, before the common controls

#include <commctrl.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "accessibility.h"
#include "backend.h"
#include "platform/forms.h"
#include "surface.h"
#include "window_procedure.h"

namespace {

// Windowed controls wait here, hidden, until they get a parent, as a widget of
// their own exists before it is placed. Some of the platform's controls keep
// sending their notifications to the window they were made in, so this one
// hands them on to the controls' events as a parent does.
HWND parking_window()
{
    // The window is made on the first call and kept, so later calls return the same handle and the
    // class is registered once.
    static const HWND parking = [] {
        WNDCLASSEXW parking_class{};
        parking_class.cbSize = sizeof parking_class;
        parking_class.lpfnWndProc = DefWindowProcW;
        parking_class.hInstance = GetModuleHandleW(nullptr);
        parking_class.lpszClassName = L"VarnoltParking";
        RegisterClassExW(&parking_class);
        const HWND hwnd = CreateWindowExW(0, L"VarnoltParking", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                          GetModuleHandleW(nullptr), nullptr);
        // The class starts with DefWindowProcW, so the messages sent during creation never reach
        // control_procedure; it takes over once the window exists.
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&control_procedure));
        return hwnd;
    }();
    return parking;
}

LRESULT send(const TControl& control, UINT message, WPARAM wparam = 0, LPARAM lparam = 0)
{
    return SendMessageW(control.Handle().hwnd, message, wparam, lparam);
}

// The bits in clear go before those in set come in, so a bit named in both ends up set. The style
// is written and the window repainted only when the result differs from what it had.
void set_style(const TControl& control, LONG_PTR clear, LONG_PTR set)
{
    const HWND hwnd = control.Handle().hwnd;
    const LONG_PTR old_style = GetWindowLongPtrW(hwnd, GWL_STYLE);
    const LONG_PTR new_style = (old_style & ~clear) | set;
    if (new_style != old_style) {
        SetWindowLongPtrW(hwnd, GWL_STYLE, new_style);
        InvalidateRect(hwnd, nullptr, TRUE);
    }
}

// Null for a control that has its own window. Callers here use the result unchecked, so they must
// come with a label or an image.
DrawnHandle* drawn_of(const TControl& control)
{
    return dynamic_cast<DrawnHandle*>(&control.Handle());
}

// Marks where a non-windowed control was last painted on the surface of parent.
void invalidate_drawn(const TControl& control, const TWinControl* parent)
{
    OwnSurfaceHandle* surface = parent ? surface_of(*parent) : nullptr;
    if (!surface) return;
    surface->surface_changed = true;
    if (surface->hwnd) invalidate_with_next_frame(surface->hwnd, drawn_of(control)->at);
}

// Makes the platform's own window of a windowed control. Children clip their
// siblings, so that controls sharing a row of pixels (the sliders, 33 pixels
// tall on a 32-pixel pitch) each draw all of their own.
template <class Handle = ControlHandle>
Handle* make_window(TControl& control, const wchar_t* window_class, DWORD style, DWORD extended_style = 0)
{
    // The handle belongs to this function until it is returned, so a failed creation deletes it
    // before throwing.
    auto* handle = new Handle;
    handle->hwnd = CreateWindowExW(extended_style, window_class, L"", WS_CHILD | WS_CLIPSIBLINGS | style, 0,
                                   0, 0, 0, parking_window(), nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!handle->hwnd) {
        delete handle;
        throw EOutOfResources("the platform could not make a window");
    }
    // The control is stored before the procedure is switched, so control_procedure does not start
    // on this window with the slot still empty.
    SetWindowLongPtrW(handle->hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&control));
    SetWindowLongPtrW(handle->hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&control_procedure));
    return handle;
}

}  // namespace

// Converts in two passes: the first, without a buffer, returns the number of wide units, the
// second fills them. Lengths are passed explicitly, so no terminator is counted and embedded nulls
// survive. A two-byte "é" becomes one unit, a four-byte emoji two.
std::wstring to_wide(const std::string& text)
{
    // The platform treats a length of 0 as an error, so empty text is answered here.
    if (text.empty()) return {};
    const int length =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

// The same two passes in the other direction: one unit of "é" gives two bytes.
std::string from_wide(const std::wstring& text)
{
    if (text.empty()) return {};
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                           nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(), length,
                        nullptr, nullptr);
    return narrow;
}

ControlHandle::~ControlHandle()
{
    // The window may already be gone, since the platform destroys child windows together with
    // their parent.
    if (hwnd && IsWindow(hwnd)) {
        // DestroyWindow sends messages to the window before it returns; with the slot emptied
        // first, they no longer lead to a control that is being torn down.
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        DestroyWindow(hwnd);
    }
}

OwnSurfaceHandle* surface_of(const TControl& control)
{
    return dynamic_cast<OwnSurfaceHandle*>(&control.Handle());
}

// ---------------------------------------------------------------------------

void backend::ReleaseControl(ControlHandle* handle)
{
    // The Make functions hand out their handles as raw pointers; this ends that ownership, and the
    // handle's destructor takes the window along.
    delete handle;
}

void backend::ShowParent(TControl& control, TWinControl* before)
{
    const HWND hwnd = control.Handle().hwnd;
    if (OwnSurfaceHandle* was = before ? surface_of(*before) : nullptr) {
        auto& drawn = was->drawn;
        drawn.erase(std::remove(drawn.begin(), drawn.end(), &control), drawn.end());
        if (!hwnd && control.Visible()) invalidate_drawn(control, before);
    }
    TWinControl* parent = control.Parent();
    if (hwnd) {
        ::SetParent(hwnd, parent ? parent->Handle().hwnd : parking_window());
        ShowBounds(control);
        if (const HFONT font = form_font_of(control))
            SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
        ShowWindow(hwnd, parent && control.Visible() ? SW_SHOWNA : SW_HIDE);
    } else if (OwnSurfaceHandle* surface = parent ? surface_of(*parent) : nullptr) {
        surface->drawn.push_back(&control);
        if (control.Visible()) invalidate_drawn(control, parent);
    }
}

void backend::ShowBounds(TControl& control)
{
    // Right and bottom are exclusive: Left 10 and Width 100 give a right edge of 110.
    const RECT bounds{control.Left(), control.Top(), control.Left() + control.Width(),
                      control.Top() + control.Height()};
    const HWND hwnd = control.Handle().hwnd;
    if (!hwnd) {
        // What it covered before is painted again with what it covers now.
        DrawnHandle& drawn = *drawn_of(control);
        // Must come before the new bounds are stored, or the old place would keep its stale
        // picture.
        if (control.Visible()) invalidate_drawn(control, control.Parent());
        drawn.at = bounds;
        if (control.Visible()) invalidate_drawn(control, control.Parent());
        announce(control, EVENT_OBJECT_LOCATIONCHANGE);
        return;
    }
    // A window without WS_CHILD is top-level, so its bounds are screen coordinates and no
    // scrolling applies.
    if (!(GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_CHILD)) {
        MoveWindow(hwnd, bounds.left, bounds.top, control.Width(), control.Height(), TRUE);
        return;
    }
    // A form's children stand where its scrolled client area shows them.
    POINT scrolled{0, 0};
    // A control inside a group box keeps an offset of 0, as its parent window has already been
    // moved with the form.
    if (const auto* form = dynamic_cast<const TForm*>(control.Parent()))
        scrolled = form_handle(*form).scrolled;
    // With Top 300 and the form scrolled down by 120, the window goes to 180.
    MoveWindow(hwnd, bounds.left - scrolled.x, bounds.top - scrolled.y, control.Width(), control.Height(),
               TRUE);
}

void backend::ShowVisible(TControl& control)
{
    if (const HWND hwnd = control.Handle().hwnd) {
        // A control waiting for its parent stays hidden until it has one.
        if (control.Parent() || !(GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_CHILD))
            ShowWindow(hwnd, control.Visible() ? SW_SHOWNA : SW_HIDE);
        return;
    }
    // Invalidated whether it is now visible or not, since hiding it has to uncover what lies
    // beneath.
    invalidate_drawn(control, control.Parent());
    announce(control, EVENT_OBJECT_STATECHANGE);
}

void backend::ShowCaption(TControl& control)
{
    if (const HWND hwnd = control.Handle().hwnd) {
        SetWindowTextW(hwnd, to_wide(control.Caption().str()).c_str());
        return;
    }
    // A hidden control needs no repaint, but its changed name is still announced.
    if (control.Visible()) invalidate_drawn(control, control.Parent());
    announce(control, EVENT_OBJECT_NAMECHANGE);
}

void backend::ShowName(TControl&) {}

// A screen reader asks for the names as they stand; it hears that one changed.
void backend::ShowAccessibleName(const TControl& control, const std::string&)
{
    announce(control, EVENT_OBJECT_NAMECHANGE);
}

void backend::MoveFocus(TWinControl& control)
{
    SetFocus(control.Handle().hwnd);
}

void backend::InvalidateSurface(TWinControl& control)
{
    if (OwnSurfaceHandle* surface = surface_of(control)) surface->surface_due = true;
}

void backend::UpdateSurface(TWinControl& control)
{
    update_own_surface(control);
}

ControlHandle* backend::MakeGroupBox(TGroupBox& box)
{
    return make_window<OwnSurfaceHandle>(box, L"BUTTON", BS_GROUPBOX | WS_CLIPCHILDREN, WS_EX_CONTROLPARENT);
}

// ---------------------------------------------------------------------------

ControlHandle* backend::MakeTrackBar(TTrackBar& bar)
{
    // The trackbar class must be registered first, which ApplicationCreated does through
    // InitCommonControlsEx; otherwise creation fails and make_window throws.
    return make_window<ControlHandle>(bar, TRACKBAR_CLASSW, WS_TABSTOP | TBS_AUTOTICKS | TBS_BOTTOM);
}

void backend::ShowRange(TTrackBar& bar)
{
    // The minimum is set without a redraw, as the maximum that follows redraws for both.
    send(bar, TBM_SETRANGEMIN, FALSE, bar.Min());
    send(bar, TBM_SETRANGEMAX, TRUE, bar.Max());
    send(bar, TBM_SETLINESIZE, 0, bar.LineSize());
    send(bar, TBM_SETPAGESIZE, 0, bar.PageSize());
    send(bar, TBM_SETTICFREQ, static_cast<WPARAM>(bar.Frequency()), 0);
    // Comes after the range because the trackbar clamps a position to its current limits: going
    // from 0..10 to 0..100 with position 50, setting it first would leave the slider at 10.
    send(bar, TBM_SETPOS, TRUE, bar.Position());
}

void backend::ShowPosition(TTrackBar& bar)
{
    // TBM_SETPOS sends no scroll notification, so a position set by the program does not come back
    // as a move by the user.
    send(bar, TBM_SETPOS, TRUE, bar.Position());
    announce(bar, EVENT_OBJECT_VALUECHANGE);
}

void backend::ShowLook(TTrackBar& bar)
{
    // The look's style bits are all cleared and chosen afresh, so no earlier choice lingers.
    // TBS_BOTTOM is 0, which means ticks below are simply the absence of TBS_TOP and TBS_BOTH. A
    // vertical bar with ticks on both sides and no slider gets TBS_VERT, TBS_BOTH, TBS_AUTOTICKS
    // and TBS_NOTHUMB.
    set_style(bar, TBS_VERT | TBS_TOP | TBS_BOTH | TBS_NOTICKS | TBS_AUTOTICKS | TBS_NOTHUMB,
              (bar.Orientation() == trVertical ? TBS_VERT : 0) |
                  (bar.TickMarks() == tmTopLeft ? TBS_TOP
                   : bar.TickMarks() == tmBoth  ? TBS_BOTH
                                                : TBS_BOTTOM) |
                  (bar.TickStyle() == tsNone ? TBS_NOTICKS : TBS_AUTOTICKS) |
                  (bar.SliderVisible() ? 0 : TBS_NOTHUMB));
}

// ---------------------------------------------------------------------------

ControlHandle* backend::MakeImage(TImage&)
{
    return new ImageHandle;
}

void backend::ShowPicture(TImage& image, BitmapPixels shown)
{
    // The unchecked cast relies on the handle having come from MakeImage.
    static_cast<ImageHandle&>(image.Handle()).picture = std::move(shown);
    if (image.Visible()) invalidate_drawn(image, image.Parent());
}

// Painted by its parent: the picture unscaled at the top-left corner, clipped to
// the image's bounds, leaving out what it shows see-through.
void paint_image(const TImage& image, Pixels target, POINT origin)
{
    const auto& handle = static_cast<const ImageHandle&>(image.Handle());
    const BitmapPixels& picture = handle.picture;
    const RECT& at = handle.at;
    // The smaller of picture and bounds wins, so a picture is cut off but never stretched, and an
    // empty one paints nothing.
    const int width = std::min<int>(picture.width, at.right - at.left);
    const int height = std::min<int>(picture.height, at.bottom - at.top);
    for (int y = 0; y < height; ++y) {
        // origin is the point of the parent's surface that lies at the target's first pixel:
        // at.top 100 with origin.y 80 starts at row 20. Rows and columns outside the target are
        // skipped, so a partial target can be painted.
        const LONG row = at.top + y - origin.y;
        if (row < 0 || row >= target.size.cy) continue;
        for (int x = 0; x < width; ++x) {
            const LONG column = at.left + x - origin.x;
            if (column < 0 || column >= target.size.cx) continue;
            // Rows are picture.width apart, not the clipped width.
            const std::uint32_t pixel = picture.pixels[static_cast<std::size_t>(y * picture.width + x)];
            // Only a top byte of 0 counts as see-through; any other value is copied at full
            // strength, without blending.
            if (pixel >> 24 == 0) continue;
            target.pixels[row * target.size.cx + column] = pixel & 0xFFFFFF;
        }
    }
}

// ---------------------------------------------------------------------------

ControlHandle* backend::MakeLabel(TLabel&)
{
    // No window is made, so hwnd stays null; the other functions tell drawn controls from windowed
    // ones by that.
    return new DrawnHandle;
}

// The label stays in the window's tree as text, as in the platform's own dialogs.
void backend::ShowNamesControl(const TLabel&, const TControl*) {}

void paint_label(const TLabel& label, HDC dc)
{
    // A copy, as DrawTextW takes a rectangle it may change. No origin is subtracted, so dc must
    // already map the parent's surface coordinates.
    RECT at = static_cast<const DrawnHandle&>(label.Handle()).at;
    const HFONT font = form_font_of(label);
    // Without a form font the text uses whatever font dc already holds.
    const HGDIOBJ previous = font ? SelectObject(dc, font) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    const std::wstring text = to_wide(label.Caption().str());
    // DT_NOPREFIX shows an ampersand as it stands, and DT_SINGLELINE keeps line breaks from
    // starting a new line. What exceeds the bounds is clipped.
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &at,
              DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
    // The form's font must not stay selected, because the form deletes it when its look changes.
    if (previous) SelectObject(dc, previous);
}

// For labels and images only. The reference points into the handle, so it follows later ShowBounds
// calls and ends with the handle.
const RECT& drawn_bounds(const TControl& control)
{
    return drawn_of(control)->at;
}

// ---------------------------------------------------------------------------

ControlHandle* backend::MakeCheckBox(TCheckBox& box)
{
    // BS_AUTOCHECKBOX makes the platform flip the mark itself on a click.
    return make_window(box, L"BUTTON", WS_TABSTOP | BS_AUTOCHECKBOX);
}

void backend::ShowChecked(TCheckBox& box)
{
    // BM_SETCHECK sends no click notification, so this does not loop back as a user's click.
    send(box, BM_SETCHECK, box.Checked() ? BST_CHECKED : BST_UNCHECKED);
    announce(box, EVENT_OBJECT_STATECHANGE);
}

ControlHandle* backend::MakeButton(TButton& button)
{
    return make_window(button, L"BUTTON", WS_TABSTOP | BS_PUSHBUTTON);
}
