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
struct TBitmap::Image {
    std::vector<std::uint8_t> rgba;
    int width = 0;
    int height = 0;
};

namespace {

std::uint32_t little_endian(const std::string& bytes, std::size_t at, int size)
{
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

// A Windows BMP without compression, of 1, 4, 8, 24 or 32 bits a pixel, as RGBA;
// false when it is none.
bool decode_bmp(const std::string& bytes, TBitmap::Image& image)
{
    constexpr std::size_t FILE_HEADER = 14;
    if (bytes.size() < FILE_HEADER + 40 || bytes.compare(0, 2, "BM") != 0) return false;
    const std::uint32_t pixels_at = little_endian(bytes, 10, 4);
    const std::uint32_t header_size = little_endian(bytes, FILE_HEADER, 4);
    const auto width = static_cast<std::int32_t>(little_endian(bytes, FILE_HEADER + 4, 4));
    const auto stored_height = static_cast<std::int32_t>(little_endian(bytes, FILE_HEADER + 8, 4));
    const std::uint32_t bits = little_endian(bytes, FILE_HEADER + 14, 2);
    const std::uint32_t compression = little_endian(bytes, FILE_HEADER + 16, 4);
    std::uint32_t colours = little_endian(bytes, FILE_HEADER + 32, 4);
    const std::int32_t height = stored_height < 0 ? -stored_height : stored_height;
    if (width <= 0 || height <= 0 || width > 4096 || height > 4096 || compression != 0) return false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return false;
    if (bits <= 8 && colours == 0) colours = 1u << bits;
    const std::size_t palette_at = FILE_HEADER + header_size;
    const std::size_t row_bytes = (static_cast<std::size_t>(width) * bits + 31) / 32 * 4;
    if (bits <= 8 && (colours > 256 || palette_at + 4 * colours > bytes.size())) return false;
    if (pixels_at > bytes.size() || bytes.size() - pixels_at < row_bytes * static_cast<std::size_t>(height))
        return false;
    image.width = width;
    image.height = height;
    image.rgba.assign(static_cast<std::size_t>(width * height) * 4, 0);
    for (std::int32_t y = 0; y < height; ++y) {
        const std::size_t row =
            pixels_at + row_bytes * static_cast<std::size_t>(stored_height < 0 ? y : height - 1 - y);
        for (std::int32_t x = 0; x < width; ++x) {
            std::size_t colour_at;  // blue, green, red
            if (bits <= 8) {
                const std::size_t bit = static_cast<std::size_t>(x) * bits;
                const auto byte = static_cast<unsigned char>(bytes[row + bit / 8]);
                const unsigned index = (byte >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
                if (index >= colours) return false;
                colour_at = palette_at + 4 * index;
            } else {
                colour_at = row + static_cast<std::size_t>(x) * (bits / 8);
            }
            std::uint8_t* pixel = &image.rgba[static_cast<std::size_t>(y * width + x) * 4];
            pixel[0] = static_cast<std::uint8_t>(bytes[colour_at + 2]);
            pixel[1] = static_cast<std::uint8_t>(bytes[colour_at + 1]);
            pixel[2] = static_cast<std::uint8_t>(bytes[colour_at]);
            pixel[3] = 255;
        }
    }
    return true;
}

// Each distinct picture is made into the page's form once.
int page_picture(const std::vector<std::uint8_t>& rgba, int width, int height)
{
    static std::map<std::pair<std::vector<std::uint8_t>, int>, int> made;
    const auto key = std::make_pair(rgba, width);
    const auto found = made.find(key);
    if (found != made.end()) return found->second;
    const int picture = web_picture_make(rgba.data(), width, height);
    made.emplace(key, picture);
    return picture;
}

}  // namespace

TBitmap::TBitmap() : image_(std::make_unique<Image>()) {}
TBitmap::~TBitmap() = default;

void TBitmap::LoadFromResourceName(const AnsiString& name)
{
    const std::string bytes = backend::ReadPictureResource(name);
    Image image;
    if (!decode_bmp(bytes, image))
        throw Exception("picture resource \"" + name.str() + "\" is no readable bitmap");
    *image_ = std::move(image);
}

int TBitmap::Width() const
{
    return image_->width;
}
int TBitmap::Height() const
{
    return image_->height;
}

TImage::TImage(TComponent* owner) : TControl(owner, std::make_unique<ControlHandle>(ElementKind::Image, this))
{
}

void TImage::PictureChanged()
{
    const TBitmap::Image& image = picture_.Bitmap().Pixels();
    if (image.width == 0) {
        web_element_set_picture(Handle().element, -1);
        return;
    }
    std::vector<std::uint8_t> rgba = image.rgba;
    if (transparent_) {
        // The bitmap's bottom-left colour is its transparent colour.
        const std::size_t clear_at = static_cast<std::size_t>((image.height - 1) * image.width) * 4;
        const std::uint8_t clear[3] = {rgba[clear_at], rgba[clear_at + 1], rgba[clear_at + 2]};
        for (std::size_t at = 0; at < rgba.size(); at += 4)
            if (std::equal(clear, clear + 3, &rgba[at])) rgba[at + 3] = 0;
    }
    web_element_set_picture(Handle().element, page_picture(rgba, image.width, image.height));
}

void TImage::SetTransparent(bool transparent)
{
    if (transparent == transparent_) return;
    transparent_ = transparent;
    PictureChanged();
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
