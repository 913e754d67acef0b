// The controls on Win32: group boxes, trackbars, the check box and the push
// button are the platform's own windows; labels and images are drawn by their
// parent as part of its own surface.
#include "platform/controls.h"

#include "handle.h"  // windows.h, before the common controls

#include <commctrl.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "accessibility.h"
#include "backend.h"
#include "handle.h"
#include "surface.h"

namespace {

// Windowed controls wait here, hidden, until they get a parent, as a widget of
// their own exists before it is placed. Some of the platform's controls keep
// sending their notifications to the window they were made in, so this one
// hands them on to the controls' events as a parent does.
HWND parking_window()
{
    static const HWND parking = [] {
        WNDCLASSEXW parking_class{};
        parking_class.cbSize = sizeof parking_class;
        parking_class.lpfnWndProc = DefWindowProcW;
        parking_class.hInstance = GetModuleHandleW(nullptr);
        parking_class.lpszClassName = L"VarnoltParking";
        RegisterClassExW(&parking_class);
        const HWND hwnd = CreateWindowExW(0, L"VarnoltParking", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                          GetModuleHandleW(nullptr), nullptr);
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&control_procedure));
        return hwnd;
    }();
    return parking;
}

LRESULT send(const TControl* control, UINT message, WPARAM wparam = 0, LPARAM lparam = 0)
{
    return SendMessageW(control->Handle().hwnd, message, wparam, lparam);
}

LONG_PTR style_of(const TControl* control)
{
    return GetWindowLongPtrW(control->Handle().hwnd, GWL_STYLE);
}

void set_style(const TControl* control, LONG_PTR clear, LONG_PTR set)
{
    const LONG_PTR old_style = style_of(control);
    const LONG_PTR new_style = (old_style & ~clear) | set;
    if (new_style != old_style) {
        SetWindowLongPtrW(control->Handle().hwnd, GWL_STYLE, new_style);
        InvalidateRect(control->Handle().hwnd, nullptr, TRUE);
    }
}

// The area of a non-windowed control on its parent, for painting.
void invalidate_drawn(const TControl& control)
{
    if (!control.Parent()) return;
    ControlHandle& parent = control.Parent()->Handle();
    parent.surface_changed = true;
    if (parent.hwnd) invalidate_with_next_frame(parent.hwnd, control.Handle().bounds);
}

}  // namespace

std::wstring to_wide(const std::string& text)
{
    if (text.empty()) return {};
    const int length =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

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
    if (hwnd && IsWindow(hwnd)) DestroyWindow(hwnd);
}

// ---------------------------------------------------------------------------

TControl::TControl(TComponent* owner, std::unique_ptr<ControlHandle> handle)
    : TComponent(owner), handle_(std::move(handle))
{
    ControlHandle& h = *handle_;
    if (!h.windowed() || h.hwnd) return;  // a form makes its own window
    // Children clip their siblings, so that controls sharing a row of pixels (the
    // sliders, 33 pixels tall on a 32-pixel pitch) each draw all of their own.
    h.hwnd = CreateWindowExW(h.ex_style, h.window_class, L"", WS_CHILD | WS_CLIPSIBLINGS | h.style, 0, 0, 0,
                             0, parking_window(), nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!h.hwnd) throw EOutOfResources("the platform could not make a window");
    SetWindowLongPtrW(h.hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrW(h.hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&control_procedure));
}

TControl::~TControl()
{
    if (parent_) {
        auto& drawn = parent_->Handle().drawn;
        drawn.erase(std::remove(drawn.begin(), drawn.end(), this), drawn.end());
        if (!handle_->windowed() && visible_) invalidate_drawn(*this);
    }
    if (handle_->hwnd) SetWindowLongPtrW(handle_->hwnd, GWLP_USERDATA, 0);
}

namespace {
RECT bounds_of(const TControl& control)
{
    const ControlHandle& h = control.Handle();
    if (!h.hwnd) return h.bounds;
    RECT r;
    GetWindowRect(h.hwnd, &r);
    if (const HWND parent = GetParent(h.hwnd); parent && (GetWindowLongPtrW(h.hwnd, GWL_STYLE) & WS_CHILD))
        MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}
}  // namespace

int TControl::Left() const
{
    return bounds_of(*this).left;
}
int TControl::Top() const
{
    return bounds_of(*this).top;
}
int TControl::Width() const
{
    const RECT r = bounds_of(*this);
    return r.right - r.left;
}
int TControl::Height() const
{
    const RECT r = bounds_of(*this);
    return r.bottom - r.top;
}

void TControl::SetBounds(int left, int top, int width, int height)
{
    ControlHandle& h = *handle_;
    const RECT bounds{left, top, left + std::max(0, width), top + std::max(0, height)};
    if (h.hwnd) {
        MoveWindow(h.hwnd, left, top, std::max(0, width), std::max(0, height), TRUE);
        h.bounds = bounds;
        return;
    }
    if (EqualRect(&bounds, &h.bounds)) return;
    if (visible_) invalidate_drawn(*this);
    h.bounds = bounds;
    if (visible_) invalidate_drawn(*this);
    announce(*this, EVENT_OBJECT_LOCATIONCHANGE);
}

void TControl::SetVisible(bool visible)
{
    if (visible == visible_) return;
    visible_ = visible;
    if (handle_->hwnd) {
        // A control waiting for its parent stays hidden until it has one.
        if (parent_ || !(GetWindowLongPtrW(handle_->hwnd, GWL_STYLE) & WS_CHILD))
            ShowWindow(handle_->hwnd, visible ? SW_SHOWNA : SW_HIDE);
    } else {
        invalidate_drawn(*this);
        announce(*this, EVENT_OBJECT_STATECHANGE);
    }
}

void TControl::SetParent(TWinControl* parent)
{
    if (parent_) {
        auto& drawn = parent_->Handle().drawn;
        drawn.erase(std::remove(drawn.begin(), drawn.end(), this), drawn.end());
        if (!handle_->windowed() && visible_) invalidate_drawn(*this);
    }
    parent_ = parent;
    ControlHandle& h = *handle_;
    if (h.hwnd) {
        ::SetParent(h.hwnd, parent ? parent->Handle().hwnd : parking_window());
        if (const HFONT font = form_font_of(*this))
            SendMessageW(h.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
        ShowWindow(h.hwnd, parent && visible_ ? SW_SHOWNA : SW_HIDE);
    } else if (parent) {
        parent->Handle().drawn.push_back(this);
        if (visible_) invalidate_drawn(*this);
    }
}

AnsiString TControl::Caption() const
{
    return from_wide(handle_->text);
}

void TControl::SetCaption(const AnsiString& caption)
{
    std::wstring text = to_wide(caption.str());
    if (text == handle_->text) return;
    handle_->text = std::move(text);
    if (handle_->hwnd) {
        SetWindowTextW(handle_->hwnd, handle_->text.c_str());
    } else {
        if (visible_) invalidate_drawn(*this);
        announce(*this, EVENT_OBJECT_NAMECHANGE);
    }
    CaptionChanged();
}

void TControl::SetName(const AnsiString& name)
{
    TComponent::SetName(name);
}

// ---------------------------------------------------------------------------

void TWinControl::Invalidate()
{
    Handle().surface_due = true;
}

void TWinControl::Update()
{
    update_own_surface(*this);
}

TGroupBox::TGroupBox(TComponent* owner)
    : TWinControl(owner, std::make_unique<ControlHandle>(L"BUTTON", BS_GROUPBOX | WS_CLIPCHILDREN,
                                                         WS_EX_CONTROLPARENT))
{
}

// ---------------------------------------------------------------------------

TTrackBar::TTrackBar(TComponent* owner)
    : TWinControl(owner,
                  std::make_unique<ControlHandle>(TRACKBAR_CLASSW, WS_TABSTOP | TBS_AUTOTICKS | TBS_BOTTOM))
{
    send(this, TBM_SETRANGE, FALSE, MAKELPARAM(0, 10));
    send(this, TBM_SETLINESIZE, 0, 1);
    send(this, TBM_SETPAGESIZE, 0, 2);
    send(this, TBM_SETTICFREQ, 1, 0);
}

int TTrackBar::Min() const
{
    return static_cast<int>(send(this, TBM_GETRANGEMIN));
}
int TTrackBar::Max() const
{
    return static_cast<int>(send(this, TBM_GETRANGEMAX));
}
int TTrackBar::Position() const
{
    return static_cast<int>(send(this, TBM_GETPOS));
}

namespace {
void position_changed(TTrackBar& slider)
{
    announce(slider, EVENT_OBJECT_VALUECHANGE);
    slider.Changed();
}
}  // namespace

// The platform's trackbar moves its position into a new range silently; the
// change is a change of Position all the same.
void TTrackBar::SetMin(int min)
{
    const int before = Position();
    send(this, TBM_SETRANGEMIN, TRUE, min);
    if (Position() != before) position_changed(*this);
}
void TTrackBar::SetMax(int max)
{
    const int before = Position();
    send(this, TBM_SETRANGEMAX, TRUE, max);
    if (Position() != before) position_changed(*this);
}
void TTrackBar::SetPosition(int position)
{
    const int before = Position();
    send(this, TBM_SETPOS, TRUE, position);
    if (Position() != before) position_changed(*this);
}
int TTrackBar::Frequency() const
{
    return Handle().frequency;
}
void TTrackBar::SetFrequency(int frequency)
{
    Handle().frequency = frequency;
    send(this, TBM_SETTICFREQ, static_cast<WPARAM>(frequency), 0);
}
int TTrackBar::LineSize() const
{
    return static_cast<int>(send(this, TBM_GETLINESIZE));
}
void TTrackBar::SetLineSize(int line_size)
{
    send(this, TBM_SETLINESIZE, 0, line_size);
}
int TTrackBar::PageSize() const
{
    return static_cast<int>(send(this, TBM_GETPAGESIZE));
}
void TTrackBar::SetPageSize(int page_size)
{
    send(this, TBM_SETPAGESIZE, 0, page_size);
}

TTrackBarOrientation TTrackBar::Orientation() const
{
    return style_of(this) & TBS_VERT ? trVertical : trHorizontal;
}
void TTrackBar::SetOrientation(TTrackBarOrientation orientation)
{
    set_style(this, TBS_VERT, orientation == trVertical ? TBS_VERT : 0);
}

TTickMark TTrackBar::TickMarks() const
{
    const LONG_PTR style = style_of(this);
    if (style & TBS_BOTH) return tmBoth;
    return style & TBS_TOP ? tmTopLeft : tmBottomRight;
}
void TTrackBar::SetTickMarks(TTickMark tick_marks)
{
    set_style(this, TBS_TOP | TBS_BOTH,
              tick_marks == tmTopLeft ? TBS_TOP
              : tick_marks == tmBoth  ? TBS_BOTH
                                      : TBS_BOTTOM);
}

TTickStyle TTrackBar::TickStyle() const
{
    return style_of(this) & TBS_NOTICKS ? tsNone : tsAuto;
}
void TTrackBar::SetTickStyle(TTickStyle tick_style)
{
    set_style(this, TBS_NOTICKS | TBS_AUTOTICKS, tick_style == tsNone ? TBS_NOTICKS : TBS_AUTOTICKS);
}

bool TTrackBar::SliderVisible() const
{
    return !(style_of(this) & TBS_NOTHUMB);
}
void TTrackBar::SetSliderVisible(bool visible)
{
    set_style(this, TBS_NOTHUMB, visible ? 0 : TBS_NOTHUMB);
}

// ---------------------------------------------------------------------------

TImage::TImage(TComponent* owner) : TControl(owner, std::make_unique<ControlHandle>()) {}

void backend::ShowPicture(TImage& image, BitmapPixels shown)
{
    image.Handle().picture = std::move(shown);
    if (image.Visible()) invalidate_drawn(image);
}

// Painted by its parent: the picture unscaled at the top-left corner, clipped to
// the image's bounds, leaving out what it shows see-through.
void paint_image(const TImage& image, Pixels target, POINT origin)
{
    const BitmapPixels& picture = image.Handle().picture;
    const RECT& at = image.Handle().bounds;
    const int width = std::min<int>(picture.width, at.right - at.left);
    const int height = std::min<int>(picture.height, at.bottom - at.top);
    for (int y = 0; y < height; ++y) {
        const LONG row = at.top + y - origin.y;
        if (row < 0 || row >= target.size.cy) continue;
        for (int x = 0; x < width; ++x) {
            const LONG column = at.left + x - origin.x;
            if (column < 0 || column >= target.size.cx) continue;
            const std::uint32_t pixel = picture.pixels[static_cast<std::size_t>(y * picture.width + x)];
            if (pixel >> 24 == 0) continue;
            target.pixels[row * target.size.cx + column] = pixel & 0xFFFFFF;
        }
    }
}

// ---------------------------------------------------------------------------

TLabel::TLabel(TComponent* owner) : TControl(owner, std::make_unique<ControlHandle>()) {}

void TLabel::SetAutoSize(bool auto_size)
{
    auto_size_ = auto_size;
    CaptionChanged();
}

void TLabel::CaptionChanged()
{
    if (!auto_size_) return;
    ControlHandle& h = Handle();
    // Measuring a text costs more than showing it, and a readout comes back to
    // the same few hundred texts again and again.
    auto known = h.text_widths.find(h.text);
    if (known == h.text_widths.end()) {
        if (h.text_widths.size() >= 1024) h.text_widths.clear();
        const HDC screen = GetDC(nullptr);
        const HFONT font = form_font_of(*this);
        const HGDIOBJ previous = SelectObject(screen, font ? font : GetStockObject(SYSTEM_FONT));
        SIZE size{0, 0};
        GetTextExtentPoint32W(screen, h.text.c_str(), static_cast<int>(h.text.size()), &size);
        TEXTMETRICW metrics;
        GetTextMetricsW(screen, &metrics);
        SelectObject(screen, previous);
        ReleaseDC(nullptr, screen);
        h.text_height = metrics.tmHeight;
        known = h.text_widths.emplace(h.text, size.cx).first;
    }
    SetBounds(Left(), Top(), known->second, h.text_height);
}

void paint_label(const TLabel& label, HDC dc)
{
    RECT at = label.Handle().bounds;
    const HFONT font = form_font_of(label);
    const HGDIOBJ previous = font ? SelectObject(dc, font) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    const std::wstring& text = label.Handle().text;
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &at,
              DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
    if (previous) SelectObject(dc, previous);
}

// ---------------------------------------------------------------------------

TCheckBox::TCheckBox(TComponent* owner)
    : TWinControl(owner, std::make_unique<ControlHandle>(L"BUTTON", WS_TABSTOP | BS_AUTOCHECKBOX))
{
}

bool TCheckBox::Checked() const
{
    return send(this, BM_GETCHECK) == BST_CHECKED;
}

// A change of state from the program is a click as much as the operator's.
void TCheckBox::SetChecked(bool checked)
{
    if (checked == Checked()) return;
    send(this, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED);
    announce(*this, EVENT_OBJECT_STATECHANGE);
    Click();
}

TButton::TButton(TComponent* owner)
    : TWinControl(owner, std::make_unique<ControlHandle>(L"BUTTON", WS_TABSTOP | BS_PUSHBUTTON))
{
}
