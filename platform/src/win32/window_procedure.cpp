// The window procedure of the layer's windows: the platform's notifications
// handed to the layer as the operator's input, a form's scrolling, and the
// messages that paint the own surface of forms and group boxes.
#include "window_procedure.h"

#include "handle.h"  // windows.h, before the common controls

#include <commctrl.h>

#include <algorithm>
#include <tuple>

#include "accessibility.h"
#include "input.h"
#include "platform/forms.h"
#include "surface.h"

namespace {

SIZE client_size(HWND hwnd)
{
    RECT client;
    GetClientRect(hwnd, &client);
    return {client.right, client.bottom};
}

TControl* control_of(HWND hwnd)
{
    return hwnd ? reinterpret_cast<TControl*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)) : nullptr;
}

void notify(HWND from, UINT message, WPARAM wparam)
{
    TControl* control = control_of(from);
    if (!control) return;
    if (message == WM_COMMAND && HIWORD(wparam) == BN_CLICKED) {
        if (auto* box = dynamic_cast<TCheckBox*>(control))
            PlatformInput::Toggled(*box, SendMessageW(from, BM_GETCHECK, 0, 0) == BST_CHECKED);
        if (auto* button = dynamic_cast<TButton*>(control)) PlatformInput::Clicked(*button);
    } else if (message == WM_HSCROLL || message == WM_VSCROLL) {
        // Every notification of the trackbar is a change, even one that leaves
        // the position where it was.
        if (auto* slider = dynamic_cast<TTrackBar*>(control))
            PlatformInput::TrackBarMoved(*slider, static_cast<int>(SendMessageW(from, TBM_GETPOS, 0, 0)));
    }
}

// The platform counts the wheel's turn in the layer's parts of a notch.
static_assert(WHEEL_DELTA == PlatformInput::WHEEL_NOTCH);

// ---------------------------------------------------------------------------
// Scrolling a form whose client area is smaller than its controls

// Moves the form's client area to show the layout from that offset on; the
// children move with it.
void scroll_to(TForm& form, int bar, int position)
{
    OwnSurfaceHandle& h = form_handle(form);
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

// The form's window, frame included, where the platform or the operator put it.
void form_placed(TForm& form)
{
    RECT outer;
    GetWindowRect(form.Handle().hwnd, &outer);
    PlatformInput::Placed(form, outer.left, outer.top, outer.right - outer.left, outer.bottom - outer.top);
}

}  // namespace

// The procedure of the window's class: the platform's own control, or for a
// form the default one.
LRESULT call_class_procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    const auto original = reinterpret_cast<WNDPROC>(GetClassLongPtrW(hwnd, GCLP_WNDPROC));
    return CallWindowProcW(original, hwnd, message, wparam, lparam);
}

TWinControl* layer_control_of(HWND hwnd)
{
    if (!hwnd || !IsWindow(hwnd) ||
        GetWindowLongPtrW(hwnd, GWLP_WNDPROC) != reinterpret_cast<LONG_PTR>(&control_procedure))
        return nullptr;
    return dynamic_cast<TWinControl*>(control_of(hwnd));
}

void update_scroll_range(TForm& form)
{
    // Showing or hiding a bar resizes the client area, which comes back here.
    static bool updating = false;
    if (updating) return;
    updating = true;
    OwnSurfaceHandle& h = form_handle(form);
    SIZE extent{0, 0};  // of the layout
    for (int i = 0; i < form.ComponentCount(); ++i) {
        const auto* control = dynamic_cast<const TControl*>(form.Components(i));
        if (!control || control->Parent() != &form) continue;
        extent.cx = std::max<LONG>(extent.cx, control->Left() + control->Width());
        extent.cy = std::max<LONG>(extent.cy, control->Top() + control->Height());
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
            if (form && message != WM_COMMAND) {
                scroll_form(*form, message == WM_HSCROLL ? SB_HORZ : SB_VERT, wparam);
                return 0;
            }
            break;
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN: {
            // The controls stand on the form's colour.
            const auto dc = reinterpret_cast<HDC>(wparam);
            const HBRUSH background = control ? background_brush(*control) : GetSysColorBrush(COLOR_BTNFACE);
            LOGBRUSH colour{};
            GetObjectW(background, sizeof colour, &colour);
            SetBkColor(dc, colour.lbColor);
            SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
            return reinterpret_cast<LRESULT>(background);
        }
        case WM_MOUSEWHEEL:
        case WM_MOUSEHWHEEL:
            // The wheel moves a trackbar by the layer's rule, as on the other
            // platforms; the platform's own trackbar is not asked, since not
            // every version of it takes the wheel. A tilt to the right comes
            // positive, which the layer counts negative.
            if (auto* bar = dynamic_cast<TTrackBar*>(control)) {
                const int turned = GET_WHEEL_DELTA_WPARAM(wparam);
                if (message == WM_MOUSEWHEEL)
                    PlatformInput::WheelTurned(*bar, turned, 0);
                else
                    PlatformInput::WheelTurned(*bar, 0, -turned);
                return 0;
            }
            break;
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
            if (own_surface) surface_of(*own_surface)->frame_due = true;
            if (form && message == WM_SIZE) update_scroll_range(*form);
            if (form && message == WM_SIZE) form_placed(*form);
            break;
        case WM_MOVE:
            if (form) form_placed(*form);
            break;
        case WM_DPICHANGED:
            // Moved to a screen of another density: the layer rescales the form
            // where the platform places it.
            if (form) {
                const auto* placed = reinterpret_cast<const RECT*>(lparam);
                PlatformInput::DensityChanged(*form, HIWORD(wparam), placed->left, placed->top);
                return 0;
            }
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
                if (focus && IsChild(hwnd, focus)) form_handle(*form).last_focus = focus;
            } else if (form && form_handle(*form).last_focus && IsWindow(form_handle(*form).last_focus)) {
                SetFocus(form_handle(*form).last_focus);
                return 0;
            }
            break;
        case WM_DESTROY:
            if (form) PlatformInput::FormClosed(*form);
            break;
        case WM_NCDESTROY:
            if (control) control->Handle().hwnd = nullptr;
            break;
        default:
            break;
    }
    return call_class_procedure(hwnd, message, wparam, lparam);
}
