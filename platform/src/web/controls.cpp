// The controls in the browser: each is an element of the page, placed at its
// bounds within its parent; the layer keeps the state and the page shows it with
// its next frame. The operator's input on the elements comes back through the
// exported calls at the end.
#include "platform/controls.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <utility>

#include "accessible_tree.h"
#include "backend.h"
#include "handle.h"
#include "platform/forms.h"

const TForm* form_of(const TControl& control)
{
    for (const TControl* at = &control; at; at = at->Parent())
        if (const auto* form = dynamic_cast<const TForm*>(at)) return form;
    return nullptr;
}

namespace {

// A lamp place is told to a screen reader by its first image: "on" or "off",
// or left out while it shows nothing; the images over it are left out.
void tell_place(const TImage& image)
{
    const accessibility::ImagePlace place = accessibility::PlaceOf(image);
    if (place.first && place.first != &image) {
        web_element_set_place(image.Handle().element, "over");
        tell_place(*place.first);
        return;
    }
    web_element_set_place(image.Handle().element, !place.shown ? "empty" : place.on ? "on" : "off");
}

void tell_places_in(const TWinControl* parent)
{
    if (!parent) return;
    for (const TControl* control : backend::ControlsIn(*parent))
        if (const auto* image = dynamic_cast<const TImage*>(control)) tell_place(*image);
}

}  // namespace

// ---------------------------------------------------------------------------

TControl::TControl(TComponent* owner, std::unique_ptr<ControlHandle> handle)
    : TComponent(owner), handle_(std::move(handle))
{
}

TControl::~TControl() = default;

int TControl::Left() const
{
    return handle_->left;
}
int TControl::Top() const
{
    return handle_->top;
}
int TControl::Width() const
{
    return handle_->width;
}
int TControl::Height() const
{
    return handle_->height;
}

void TControl::SetBounds(int left, int top, int width, int height)
{
    ControlHandle& h = *handle_;
    width = std::max(0, width);
    height = std::max(0, height);
    if (left == h.left && top == h.top && width == h.width && height == h.height) return;
    h.left = left;
    h.top = top;
    h.width = width;
    h.height = height;
    web_element_set_bounds(h.element, h.left, h.top, h.width, h.height);
}

void TControl::SetVisible(bool visible)
{
    if (visible == visible_) return;
    visible_ = visible;
    web_element_set_visible(handle_->element, visible);
    if (auto* image = dynamic_cast<TImage*>(this); image && parent_) tell_place(*image);
}

void TControl::SetParent(TWinControl* parent)
{
    TWinControl* before = parent_;
    parent_ = parent;
    web_element_set_parent(handle_->element, parent ? parent->Handle().element : 0);
    if (dynamic_cast<TImage*>(this)) {
        tell_places_in(before);
        tell_places_in(parent);
    }
}

AnsiString TControl::Caption() const
{
    return handle_->text;
}

void TControl::SetCaption(const AnsiString& caption)
{
    if (caption.str() == handle_->text) return;
    handle_->text = caption.str();
    web_element_set_text(handle_->element, handle_->text.c_str());
    CaptionChanged();
}

void TControl::SetName(const AnsiString& name)
{
    TComponent::SetName(name);
    web_element_set_name(handle_->element, name.c_str());
}

// ---------------------------------------------------------------------------

// The page shows every change with its next frame, the form's own surface with
// the rest: nothing is left for these to mark or to paint.
void TWinControl::Invalidate() {}
void TWinControl::Update() {}

TGroupBox::TGroupBox(TComponent* owner)
    : TWinControl(owner, std::make_unique<ControlHandle>(ElementKind::GroupBox, this))
{
}

// ---------------------------------------------------------------------------

namespace {

void show_range(const TTrackBar& bar)
{
    const ControlHandle& h = bar.Handle();
    const int ticks = h.tick_style == tsNone          ? 0
                      : h.tick_marks == tmBottomRight ? 1
                      : h.tick_marks == tmTopLeft     ? 2
                                                      : 3;
    web_element_set_range(h.element, h.min, h.max, h.position, h.frequency, h.orientation == trVertical,
                          ticks, h.thumb);
}

// Puts the position within the range; a position that moves is a change.
void keep_in_range(TTrackBar& bar)
{
    ControlHandle& h = bar.Handle();
    const int position = std::clamp(h.position, h.min, h.max);
    show_range(bar);
    if (position == h.position) return;
    bar.SetPosition(position);
}

}  // namespace

TTrackBar::TTrackBar(TComponent* owner)
    : TWinControl(owner, std::make_unique<ControlHandle>(ElementKind::TrackBar, this))
{
    show_range(*this);
}

int TTrackBar::Min() const
{
    return Handle().min;
}
int TTrackBar::Max() const
{
    return Handle().max;
}
int TTrackBar::Position() const
{
    return Handle().position;
}
void TTrackBar::SetMin(int min)
{
    Handle().min = min;
    Handle().max = std::max(Handle().max, min);
    keep_in_range(*this);
}
void TTrackBar::SetMax(int max)
{
    Handle().max = max;
    Handle().min = std::min(Handle().min, max);
    keep_in_range(*this);
}
void TTrackBar::SetPosition(int position)
{
    ControlHandle& h = Handle();
    position = std::clamp(position, h.min, h.max);
    if (position == h.position) return;
    h.position = position;
    show_range(*this);
    Changed();
}
int TTrackBar::Frequency() const
{
    return Handle().frequency;
}
void TTrackBar::SetFrequency(int frequency)
{
    Handle().frequency = frequency;
    show_range(*this);
}
int TTrackBar::LineSize() const
{
    return Handle().line_size;
}
void TTrackBar::SetLineSize(int line_size)
{
    Handle().line_size = line_size;
}
int TTrackBar::PageSize() const
{
    return Handle().page_size;
}
void TTrackBar::SetPageSize(int page_size)
{
    Handle().page_size = page_size;
}
TTrackBarOrientation TTrackBar::Orientation() const
{
    return Handle().orientation;
}
void TTrackBar::SetOrientation(TTrackBarOrientation orientation)
{
    Handle().orientation = orientation;
    show_range(*this);
}
TTickMark TTrackBar::TickMarks() const
{
    return Handle().tick_marks;
}
void TTrackBar::SetTickMarks(TTickMark tick_marks)
{
    Handle().tick_marks = tick_marks;
    show_range(*this);
}
TTickStyle TTrackBar::TickStyle() const
{
    return Handle().tick_style;
}
void TTrackBar::SetTickStyle(TTickStyle tick_style)
{
    Handle().tick_style = tick_style;
    show_range(*this);
}
bool TTrackBar::SliderVisible() const
{
    return Handle().thumb;
}
void TTrackBar::SetSliderVisible(bool visible)
{
    if (visible == Handle().thumb) return;
    Handle().thumb = visible;
    show_range(*this);
}

// ---------------------------------------------------------------------------

// The picture's pixels, top row first, as RGBA bytes: what the page makes its
// pictures of.
namespace {

// Each distinct picture is made into the page's form once.
int page_picture(const BitmapPixels& shown)
{
    static std::map<std::pair<std::vector<std::uint32_t>, int>, int> made;
    const auto key = std::make_pair(shown.pixels, shown.width);
    const auto found = made.find(key);
    if (found != made.end()) return found->second;
    // The page takes its pixels as red, green, blue and alpha bytes.
    std::vector<std::uint8_t> rgba;
    rgba.reserve(shown.pixels.size() * 4);
    for (const std::uint32_t pixel : shown.pixels)
        for (const int shift : {16, 8, 0, 24}) rgba.push_back(static_cast<std::uint8_t>(pixel >> shift));
    const int picture = web_picture_make(rgba.data(), shown.width, shown.height);
    made.emplace(key, picture);
    return picture;
}

}  // namespace

TImage::TImage(TComponent* owner) : TControl(owner, std::make_unique<ControlHandle>(ElementKind::Image, this))
{
}

void backend::ShowPicture(TImage& image, BitmapPixels shown)
{
    web_element_set_picture(image.Handle().element, shown.pixels.empty() ? -1 : page_picture(shown));
}

// ---------------------------------------------------------------------------

TLabel::TLabel(TComponent* owner) : TControl(owner, std::make_unique<ControlHandle>(ElementKind::Label, this))
{
}

void TLabel::SetAutoSize(bool auto_size)
{
    auto_size_ = auto_size;
    CaptionChanged();
}

void TLabel::CaptionChanged()
{
    if (!auto_size_) return;
    SetBounds(Left(), Top(), text_width_in_form_font(*this, Caption().str()),
              line_height_in_form_font(*this));
}

// ---------------------------------------------------------------------------

TCheckBox::TCheckBox(TComponent* owner)
    : TWinControl(owner, std::make_unique<ControlHandle>(ElementKind::CheckBox, this))
{
}

bool TCheckBox::Checked() const
{
    return Handle().checked;
}
void TCheckBox::SetChecked(bool checked)
{
    if (checked == Handle().checked) return;
    Handle().checked = checked;
    web_element_set_checked(Handle().element, checked);
    Click();
}

TButton::TButton(TComponent* owner)
    : TWinControl(owner, std::make_unique<ControlHandle>(ElementKind::Button, this))
{
}

// ---------------------------------------------------------------------------
// The operator's input, from the page.

namespace {
enum TrackBarAction { LineUp, LineDown, PageUp, PageDown, Top, Bottom, WheelUp, WheelDown };
}  // namespace

// A key, a press on the channel or a notch of the wheel: Left, Up, Page Up and
// the wheel turned away move toward Min. An action that leaves the position
// where it is still notifies.
extern "C" EMSCRIPTEN_KEEPALIVE void varnolt_track_bar_action(TTrackBar* bar, int action)
{
    const int position = bar->Position();
    const int wheel = std::min(3 * bar->LineSize(), bar->PageSize());
    int target = position;
    switch (action) {
        case LineUp:
            target -= bar->LineSize();
            break;
        case LineDown:
            target += bar->LineSize();
            break;
        case PageUp:
            target -= bar->PageSize();
            break;
        case PageDown:
            target += bar->PageSize();
            break;
        case Top:
            target = bar->Min();
            break;
        case Bottom:
            target = bar->Max();
            break;
        case WheelUp:
            target -= wheel;
            break;
        case WheelDown:
            target += wheel;
            break;
        default:
            return;
    }
    target = std::clamp(target, bar->Min(), bar->Max());
    if (target != position)
        bar->SetPosition(target);
    else
        bar->Changed();
}

// The thumb dragged, or the value set by an assistive technology.
extern "C" EMSCRIPTEN_KEEPALIVE void varnolt_track_bar_moved(TTrackBar* bar, int position)
{
    bar->SetPosition(position);
    show_range(*bar);  // the page's input shows the position the layer kept
}

extern "C" EMSCRIPTEN_KEEPALIVE void varnolt_check_box_toggled(TCheckBox* box, int checked)
{
    box->SetChecked(checked != 0);
}

extern "C" EMSCRIPTEN_KEEPALIVE void varnolt_button_clicked(TButton* button)
{
    button->Click();
}

// An arrow key on a control that does not use the arrows itself.
extern "C" EMSCRIPTEN_KEEPALIVE void varnolt_arrow_key(TWinControl* control, int forward)
{
    if (const TWinControl* next = backend::ArrowKeyTarget(*control, forward != 0))
        web_focus(next->Handle().element);
}
