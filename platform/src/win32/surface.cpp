#include "surface.h"

#include <algorithm>
#include <tuple>
#include <utility>
#include <vector>

#include "accessibility.h"
#include "platform/forms.h"

namespace {

// The procedure of the window's class: the platform's own control, or for a
// form the default one.
LRESULT hand_on(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    const auto original = reinterpret_cast<WNDPROC>(GetClassLongPtrW(hwnd, GCLP_WNDPROC));
    return CallWindowProcW(original, hwnd, message, wparam, lparam);
}

TControl* control_of(HWND hwnd)
{
    return hwnd ? reinterpret_cast<TControl*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)) : nullptr;
}

SIZE client_size(HWND hwnd)
{
    RECT client;
    GetClientRect(hwnd, &client);
    return {client.right, client.bottom};
}

}  // namespace

bool PixelBuffer::fit(SIZE wanted)
{
    if (dc && wanted.cx == size.cx && wanted.cy == size.cy) return false;
    reset();
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = std::max<LONG>(1, wanted.cx);
    info.bmiHeader.biHeight = -std::max<LONG>(1, wanted.cy);
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    dc = CreateCompatibleDC(nullptr);
    bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    previous = SelectObject(dc, bitmap);
    pixels = static_cast<std::uint32_t*>(bits);
    size = wanted;
    return true;
}

void PixelBuffer::reset()
{
    if (!dc) return;
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
    dc = nullptr;
    pixels = nullptr;
}

namespace {

// The background with a group box's frame and caption, painted again only when
// the size, caption or font changed.
const PixelBuffer& frame_of(const TWinControl& control, SIZE size)
{
    ControlHandle& h = control.Handle();
    if (h.frame.fit(size) || h.frame_due) {
        const RECT all{0, 0, size.cx, size.cy};
        FillRect(h.frame.dc, &all, GetSysColorBrush(COLOR_BTNFACE));
        if (dynamic_cast<const TGroupBox*>(&control))
            hand_on(h.hwnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(h.frame.dc), PRF_CLIENT);
        h.frame_due = false;
    }
    return h.frame;
}

RECT whole(SIZE size)
{
    return {0, 0, size.cx, size.cy};
}

// The own surface, or the part of it in area: the background, a group box's
// frame and caption, and the labels and images on it, each over those created
// before it.
void render(const TWinControl& control, const PixelBuffer& target, const RECT& area)
{
    const ControlHandle& h = control.Handle();
    const HDC dc = target.dc;
    const PixelBuffer& frame = frame_of(control, target.size);
    BitBlt(dc, area.left, area.top, area.right - area.left, area.bottom - area.top, frame.dc, area.left,
           area.top, SRCCOPY);
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
    SetViewportOrgEx(dc, -h.scrolled.x, -h.scrolled.y, nullptr);
    RECT scrolled_area = area;
    OffsetRect(&scrolled_area, h.scrolled.x, h.scrolled.y);
    for (const TControl* child : h.drawn) {
        RECT overlap;
        if (!child->Visible() || !IntersectRect(&overlap, &child->Handle().bounds, &scrolled_area)) continue;
        if (const auto* label = dynamic_cast<const TLabel*>(child)) paint_label(*label, dc);
        if (const auto* image = dynamic_cast<const TImage*>(child)) {
            // Images go straight into the pixels, after what GDI has drawn so far.
            GdiFlush();
            paint_image(*image, Pixels{target.pixels, target.size}, h.scrolled);
        }
    }
    RestoreDC(dc, saved);
}

void take_due_area(HWND hwnd);

void paint(TWinControl& control)
{
    ControlHandle& h = control.Handle();
    // The frame paints what is on the surface now, so it takes in what changed
    // after it was asked for, and it reaches the screen as one rectangle: the
    // buffer then holds just what the screen shows.
    take_due_area(h.hwnd);
    RECT update;
    if (GetUpdateRect(h.hwnd, &update, FALSE)) InvalidateRect(h.hwnd, &update, FALSE);
    PAINTSTRUCT paint_info;
    const HDC dc = BeginPaint(h.hwnd, &paint_info);
    const RECT& area = paint_info.rcPaint;
    // What lies outside the area to paint is in the buffer as it is shown.
    render(control, h.buffer, h.buffer.fit(client_size(h.hwnd)) ? whole(h.buffer.size) : area);
    h.surface_changed = false;
    BitBlt(dc, area.left, area.top, area.right - area.left, area.bottom - area.top, h.buffer.dc, area.left,
           area.top, SRCCOPY);
    EndPaint(h.hwnd, &paint_info);
}

void notify(HWND from, UINT message, WPARAM wparam)
{
    TControl* control = control_of(from);
    if (!control) return;
    if (message == WM_COMMAND && HIWORD(wparam) == BN_CLICKED) {
        if (auto* box = dynamic_cast<TCheckBox*>(control)) {
            announce(*box, EVENT_OBJECT_STATECHANGE);
            box->Click();
        }
        if (auto* button = dynamic_cast<TButton*>(control)) button->Click();
    } else if (message == WM_HSCROLL || message == WM_VSCROLL) {
        // Every notification of the trackbar is a change, even one that leaves
        // the position where it was.
        if (auto* slider = dynamic_cast<TTrackBar*>(control)) {
            announce(*slider, EVENT_OBJECT_VALUECHANGE);
            slider->Changed();
        }
    }
}

// ---------------------------------------------------------------------------
// Frames

struct DueArea {
    HWND hwnd;
    RECT area;
};
std::vector<DueArea> due_areas;
UINT_PTR frame_timer = 0;

void CALLBACK present_frame(HWND, UINT, UINT_PTR, DWORD)
{
    KillTimer(nullptr, frame_timer);
    frame_timer = 0;
    for (const DueArea& due : std::exchange(due_areas, {}))
        if (IsWindow(due.hwnd)) InvalidateRect(due.hwnd, &due.area, FALSE);
}

// Marks for painting now what waited for the next frame.
void take_due_area(HWND hwnd)
{
    const auto due = std::find_if(due_areas.begin(), due_areas.end(),
                                  [&](const DueArea& area) { return area.hwnd == hwnd; });
    if (due == due_areas.end()) return;
    InvalidateRect(hwnd, &due->area, FALSE);
    due_areas.erase(due);
}

// ---------------------------------------------------------------------------
// Scrolling a form whose client area is smaller than its controls

// Moves the form's client area to show the layout from that offset on; the
// children move with it.
void scroll_to(TForm& form, int bar, int position)
{
    ControlHandle& h = form.Handle();
    LONG& scrolled = bar == SB_HORZ ? h.scrolled.x : h.scrolled.y;
    if (position == scrolled) return;
    const int delta = static_cast<int>(scrolled) - position;
    scrolled = position;
    SetScrollPos(h.hwnd, bar, position, TRUE);
    ScrollWindowEx(h.hwnd, bar == SB_HORZ ? delta : 0, bar == SB_VERT ? delta : 0, nullptr, nullptr, nullptr,
                   nullptr, SW_SCROLLCHILDREN | SW_INVALIDATE);
}

void scroll_form(TForm& form, int bar, WPARAM request)
{
    SCROLLINFO info{sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(form.Handle().hwnd, bar, &info);
    int position = info.nPos;
    switch (LOWORD(request)) {
        case SB_LINEUP:
            position -= 16;
            break;
        case SB_LINEDOWN:
            position += 16;
            break;
        case SB_PAGEUP:
            position -= static_cast<int>(info.nPage);
            break;
        case SB_PAGEDOWN:
            position += static_cast<int>(info.nPage);
            break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
            position = info.nTrackPos;
            break;
        case SB_TOP:
            position = info.nMin;
            break;
        case SB_BOTTOM:
            position = info.nMax;
            break;
        default:
            return;
    }
    scroll_to(form, bar, std::clamp(position, 0, std::max(0, info.nMax - static_cast<int>(info.nPage) + 1)));
}

}  // namespace

TWinControl* layer_control_of(HWND hwnd)
{
    if (!hwnd || !IsWindow(hwnd) ||
        GetWindowLongPtrW(hwnd, GWLP_WNDPROC) != reinterpret_cast<LONG_PTR>(&control_procedure))
        return nullptr;
    return dynamic_cast<TWinControl*>(control_of(hwnd));
}

HFONT form_font_of(const TControl& control)
{
    const TControl* top = &control;
    while (top->Parent()) top = top->Parent();
    return top->Handle().font;
}

void invalidate_with_next_frame(HWND hwnd, const RECT& area)
{
    for (DueArea& due : due_areas) {
        if (due.hwnd == hwnd) {
            UnionRect(&due.area, &due.area, &area);
            return;
        }
    }
    due_areas.push_back({hwnd, area});
    if (!frame_timer) frame_timer = SetTimer(nullptr, 0, FRAME_MILLISECONDS, &present_frame);
}

void update_own_surface(TWinControl& control)
{
    ControlHandle& h = control.Handle();
    if (!h.surface_due) return;
    h.surface_due = false;
    if (!h.hwnd || !IsWindowVisible(h.hwnd)) return;  // the first paint shows it
    const SIZE size = client_size(h.hwnd);
    if (h.buffer.fit(size)) {
        render(control, h.buffer, whole(size));
        h.surface_changed = false;
        invalidate_with_next_frame(h.hwnd, whole(size));
        return;
    }
    // Nothing drawn on the surface changed since it was painted: painting it
    // again would give the same pixels.
    if (!h.surface_changed) return;
    h.surface_changed = false;
    // Paint into a scratch surface and put on the screen what differs from
    // what it showed.
    static PixelBuffer scratch;
    scratch.fit(size);
    render(control, scratch, whole(size));
    GdiFlush();
    RECT changed{size.cx, size.cy, 0, 0};
    for (LONG y = 0; y < size.cy; ++y) {
        const std::uint32_t* now = scratch.pixels + y * size.cx;
        const std::uint32_t* before = h.buffer.pixels + y * size.cx;
        if (std::equal(now, now + size.cx, before)) continue;
        for (LONG x = 0; x < size.cx; ++x) {
            if (now[x] == before[x]) continue;
            changed = {std::min(changed.left, x), std::min(changed.top, y), std::max(changed.right, x + 1),
                       std::max(changed.bottom, y + 1)};
        }
    }
    if (IsRectEmpty(&changed)) return;
    BitBlt(h.buffer.dc, 0, 0, size.cx, size.cy, scratch.dc, 0, 0, SRCCOPY);
    invalidate_with_next_frame(h.hwnd, changed);
}

void update_scroll_range(TForm& form)
{
    // Showing or hiding a bar resizes the client area, which comes back here.
    static bool updating = false;
    if (updating) return;
    updating = true;
    ControlHandle& h = form.Handle();
    SIZE extent{0, 0};  // of the layout, unscrolled
    for (int i = 0; i < form.ComponentCount(); ++i) {
        const auto* control = dynamic_cast<const TControl*>(form.Components(i));
        if (!control || control->Parent() != &form) continue;
        extent.cx = std::max<LONG>(extent.cx, control->Left() + h.scrolled.x + control->Width());
        extent.cy = std::max<LONG>(extent.cy, control->Top() + h.scrolled.y + control->Height());
    }
    // Which bars the layout needs, judged on the client area without any: each
    // bar takes room from the other direction.
    const LONG_PTR style = GetWindowLongPtrW(h.hwnd, GWL_STYLE);
    const int bar_width = GetSystemMetrics(SM_CXVSCROLL), bar_height = GetSystemMetrics(SM_CYHSCROLL);
    SIZE bare = client_size(h.hwnd);
    if (style & WS_VSCROLL) bare.cx += bar_width;
    if (style & WS_HSCROLL) bare.cy += bar_height;
    bool across = extent.cx > bare.cx, down = extent.cy > bare.cy;
    across = across || (down && extent.cx > bare.cx - bar_width);
    down = down || (across && extent.cy > bare.cy - bar_height);
    const SIZE client{bare.cx - (down ? bar_width : 0), bare.cy - (across ? bar_height : 0)};
    for (const auto& [bar, needed, range, page] : {std::tuple{SB_HORZ, across, extent.cx, client.cx},
                                                   std::tuple{SB_VERT, down, extent.cy, client.cy}}) {
        // A bar the layout does not need is hidden and the layout shown from its start.
        const int last = needed ? static_cast<int>(range - page) : 0;
        const LONG scrolled = bar == SB_HORZ ? h.scrolled.x : h.scrolled.y;
        scroll_to(form, bar, std::clamp(static_cast<int>(scrolled), 0, last));
        SCROLLINFO info{sizeof info,
                        SIF_RANGE | SIF_PAGE | SIF_POS,
                        0,
                        needed ? static_cast<int>(range) - 1 : 0,
                        needed ? static_cast<UINT>(page) : 0U,
                        static_cast<int>(bar == SB_HORZ ? h.scrolled.x : h.scrolled.y),
                        0};
        SetScrollInfo(h.hwnd, bar, &info, TRUE);
    }
    updating = false;
}

LRESULT CALLBACK control_procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    TControl* control = control_of(hwnd);
    auto* form = dynamic_cast<TForm*>(control);
    auto* own_surface = form ? static_cast<TWinControl*>(form) : dynamic_cast<TGroupBox*>(control);
    switch (message) {
        case WM_COMMAND:
        case WM_HSCROLL:
        case WM_VSCROLL:
            if (lparam) {
                notify(reinterpret_cast<HWND>(lparam), message, wparam);
                return 0;
            }
            // Enter on a focused push button comes from the keyboard navigation as
            // the window's OK command.
            if (form && message == WM_COMMAND && LOWORD(wparam) == IDOK) {
                if (auto* button = dynamic_cast<TButton*>(control_of(GetFocus()))) button->Click();
                return 0;
            }
            if (form && message != WM_COMMAND) {
                scroll_form(*form, message == WM_HSCROLL ? SB_HORZ : SB_VERT, wparam);
                return 0;
            }
            break;
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN: {
            const auto dc = reinterpret_cast<HDC>(wparam);
            SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
            SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
            return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
        }
        case WM_ERASEBKGND:
            if (own_surface) return 1;
            break;
        case WM_PAINT:
            if (own_surface) {
                paint(*own_surface);
                return 0;
            }
            break;
        case WM_SIZE:
        case WM_SETTEXT:
        case WM_SETFONT:
            if (own_surface) own_surface->Handle().frame_due = true;
            if (form && message == WM_SIZE) update_scroll_range(*form);
            break;
        case WM_GETOBJECT:
            if (const LRESULT object = answer_object_request(hwnd, wparam, lparam)) return object;
            break;
        case WM_SYSCOMMAND:
            // A form's minimise button minimises the program, through the
            // application's window that owns the form.
            if (form && (wparam & 0xFFF0) == SC_MINIMIZE) {
                if (const HWND owner = GetWindow(hwnd, GW_OWNER)) {
                    SendMessageW(owner, WM_SYSCOMMAND, SC_MINIMIZE, 0);
                    return 0;
                }
            }
            break;
        case WM_SETFOCUS:
            // Neighbours that share a row of pixels clip each other; the focused
            // one lies on top, so that its focus rectangle is seen whole.
            if (!form) SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            break;
        case WM_ACTIVATE:
            // The focus goes back where it was when the window is left and entered again.
            if (form && LOWORD(wparam) == WA_INACTIVE) {
                const HWND focus = GetFocus();
                if (focus && IsChild(hwnd, focus)) form->Handle().last_focus = focus;
            } else if (form && form->Handle().last_focus && IsWindow(form->Handle().last_focus)) {
                SetFocus(form->Handle().last_focus);
                return 0;
            }
            break;
        case WM_DESTROY:
            if (form && Application && Application->MainForm() == form) PostQuitMessage(0);
            break;
        case WM_NCDESTROY:
            if (control) control->Handle().hwnd = nullptr;
            break;
        default:
            break;
    }
    return hand_on(hwnd, message, wparam, lparam);
}
