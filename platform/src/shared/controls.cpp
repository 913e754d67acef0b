// The controls' state and rules, the same on every platform: writing the
// current value changes nothing, a track bar keeps its position within its
// range and notifies every change, a check box clicks whenever its state
// changes, a label sizes itself to its caption. The backend shows each new
// state it is told.
#include <algorithm>

#include "accessible_tree.h"
#include "backend.h"
#include "input.h"
#include "platform/forms.h"

namespace {

// Writing the current value changes nothing: whether field took a new value.
template <class Value>
bool replaced(Value& field, Value value)
{
    if (field == value) return false;
    field = value;
    return true;
}

}  // namespace

TControl::TControl(TComponent* owner, ControlHandle* handle)
    : TComponent(owner), handle_(handle, &backend::ReleaseControl)
{
}

TControl::~TControl()
{
    if (parent_) {
        TWinControl* before = parent_;
        parent_ = nullptr;
        backend::ShowParent(*this, before);
    }
}

void TControl::SetBounds(int left, int top, int width, int height)
{
    width = std::max(0, width);
    height = std::max(0, height);
    if (left == left_ && top == top_ && width == width_ && height == height_) return;
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    backend::ShowBounds(*this);
}

void TControl::SetVisible(bool visible)
{
    if (replaced(visible_, visible)) backend::ShowVisible(*this);
}

void TControl::SetParent(TWinControl* parent)
{
    if (parent == parent_) return;
    TWinControl* before = parent_;
    parent_ = parent;
    backend::ShowParent(*this, before);
}

void TControl::SetCaption(const AnsiString& caption)
{
    if (caption == caption_) return;
    caption_ = caption;
    backend::ShowCaption(*this);
    CaptionChanged();
    accessibility::ShowNamesAfterCaption(*this);
}

void TControl::SetName(const AnsiString& name)
{
    TComponent::SetName(name);
    backend::ShowName(*this);
}

// ---------------------------------------------------------------------------

void TWinControl::Invalidate()
{
    backend::InvalidateSurface(*this);
}

void TWinControl::Update()
{
    backend::UpdateSurface(*this);
}

TGroupBox::TGroupBox(TComponent* owner) : TWinControl(owner, backend::MakeGroupBox(*this)) {}

// ---------------------------------------------------------------------------

TTrackBar::TTrackBar(TComponent* owner) : TWinControl(owner, backend::MakeTrackBar(*this))
{
    backend::ShowRange(*this);
    backend::ShowPosition(*this);
    backend::ShowLook(*this);
}

// The original platform's trackbar: a new bound moves the position into it,
// leaving the other bound where it is, and a position is put below Max after
// it is put above Min.
void TTrackBar::SetMin(int min)
{
    if (!replaced(min_, min)) return;
    backend::ShowRange(*this);
    if (position_ < min_) MovePosition(min_);
}

void TTrackBar::SetMax(int max)
{
    if (!replaced(max_, max)) return;
    backend::ShowRange(*this);
    if (position_ > max_) MovePosition(max_);
}

void TTrackBar::SetPosition(int position)
{
    position = std::min(std::max(position, min_), max_);
    if (position == position_) return;
    MovePosition(position);
}

void TTrackBar::MovePosition(int position)
{
    position_ = position;
    backend::ShowPosition(*this);
    Changed();
}

void TTrackBar::SetFrequency(int frequency)
{
    if (replaced(frequency_, frequency)) backend::ShowRange(*this);
}

void TTrackBar::SetLineSize(int line_size)
{
    if (replaced(line_size_, line_size)) backend::ShowRange(*this);
}

void TTrackBar::SetPageSize(int page_size)
{
    if (replaced(page_size_, page_size)) backend::ShowRange(*this);
}

void TTrackBar::SetOrientation(TTrackBarOrientation orientation)
{
    if (replaced(orientation_, orientation)) backend::ShowLook(*this);
}

void TTrackBar::SetTickMarks(TTickMark tick_marks)
{
    if (replaced(tick_marks_, tick_marks)) backend::ShowLook(*this);
}

void TTrackBar::SetTickStyle(TTickStyle tick_style)
{
    if (replaced(tick_style_, tick_style)) backend::ShowLook(*this);
}

void TTrackBar::SetSliderVisible(bool visible)
{
    if (replaced(slider_visible_, visible)) backend::ShowLook(*this);
}

// ---------------------------------------------------------------------------

TImage::TImage(TComponent* owner) : TControl(owner, backend::MakeImage(*this)) {}

// ---------------------------------------------------------------------------

TLabel::TLabel(TComponent* owner) : TControl(owner, backend::MakeLabel(*this)) {}

void TLabel::SetAutoSize(bool auto_size)
{
    auto_size_ = auto_size;
    CaptionChanged();
}

void TLabel::CaptionChanged()
{
    if (!auto_size_) return;
    const TForm* form = layer::FormOf(*this);
    const std::string& text = Caption().str();
    if (form)
        SetBounds(Left(), Top(), form->TextWidth(text), form->LineHeight());
    else
        SetBounds(Left(), Top(), backend::TextWidth(nullptr, text), backend::LineHeight(nullptr));
}

// ---------------------------------------------------------------------------

TCheckBox::TCheckBox(TComponent* owner) : TWinControl(owner, backend::MakeCheckBox(*this)) {}

void TCheckBox::SetChecked(bool checked)
{
    if (!replaced(checked_, checked)) return;
    backend::ShowChecked(*this);
    Click();
}

TButton::TButton(TComponent* owner) : TWinControl(owner, backend::MakeButton(*this)) {}

// ---------------------------------------------------------------------------
// The operator's input

void PlatformInput::TrackBarMoved(TTrackBar& bar, int position)
{
    position = std::min(std::max(position, bar.min_), bar.max_);
    if (position != bar.position_) {
        bar.MovePosition(position);
        return;
    }
    backend::ShowPosition(bar);  // the platform's control shows the position kept
    bar.Changed();
}

void PlatformInput::Scroll(TTrackBar& bar, ScrollAction action)
{
    const int wheel = std::min(3 * bar.LineSize(), bar.PageSize());
    int target = bar.Position();
    switch (action) {
        case ScrollAction::LineUp:
            target -= bar.LineSize();
            break;
        case ScrollAction::LineDown:
            target += bar.LineSize();
            break;
        case ScrollAction::PageUp:
            target -= bar.PageSize();
            break;
        case ScrollAction::PageDown:
            target += bar.PageSize();
            break;
        case ScrollAction::Top:
            target = bar.Min();
            break;
        case ScrollAction::Bottom:
            target = bar.Max();
            break;
        case ScrollAction::WheelUp:
            target -= wheel;
            break;
        case ScrollAction::WheelDown:
            target += wheel;
            break;
    }
    TrackBarMoved(bar, target);
}

bool PlatformInput::KeyPressed(TWinControl& control, OperatorKey key, KeyModifiers held, bool repeat)
{
    if (held & PLATFORM_MODIFIERS) return true;  // the window menu's or the desktop's: no control's
    if (key == OperatorKey::Tab) {
        // Ctrl+Tab walks the stops as Tab does, as the platform's dialogs have it.
        const TForm* form = layer::FormOf(control);
        if (!form) return false;
        TabKey(*form, &control == form ? nullptr : &control, !(held & modifier_bit(KeyModifier::Shift)));
        return true;
    }
    if (auto* bar = dynamic_cast<TTrackBar*>(&control)) {
        static constexpr std::pair<OperatorKey, ScrollAction> actions[] = {
            {OperatorKey::Left, ScrollAction::LineUp},    {OperatorKey::Up, ScrollAction::LineUp},
            {OperatorKey::Right, ScrollAction::LineDown}, {OperatorKey::Down, ScrollAction::LineDown},
            {OperatorKey::PageUp, ScrollAction::PageUp},  {OperatorKey::PageDown, ScrollAction::PageDown},
            {OperatorKey::Home, ScrollAction::Top},       {OperatorKey::End, ScrollAction::Bottom},
        };
        for (const auto& [pressed, action] : actions)
            if (pressed == key) {
                Scroll(*bar, action);
                return true;
            }
        return false;
    }
    auto* button = dynamic_cast<TButton*>(&control);
    if (!button && !dynamic_cast<TCheckBox*>(&control)) return false;
    switch (key) {
        case OperatorKey::Left:
        case OperatorKey::Up:
            ArrowKey(control, false);
            return true;
        case OperatorKey::Right:
        case OperatorKey::Down:
            ArrowKey(control, true);
            return true;
        case OperatorKey::Enter:
            if (!button) return false;
            if (!repeat) Clicked(*button);  // once per press, not again for each repeat of the key
            return true;
        default:
            return false;
    }
}

namespace {

// Whether the thumb still stands short of the position under the held pointer.
bool short_of_pointer(const TTrackBar& bar, int paging, std::optional<int> under)
{
    return under && (paging < 0 ? *under < bar.Position() : *under > bar.Position());
}

ScrollAction page_toward(int paging)
{
    return paging < 0 ? ScrollAction::PageUp : ScrollAction::PageDown;
}

}  // namespace

void PlatformInput::ChannelPressed(TTrackBar& bar, int under)
{
    if (under == bar.Position()) return;
    bar.paging_direction_ = under < bar.Position() ? -1 : 1;
    bar.paging_until_ = under;
    if (!bar.page_repeat_) {
        bar.page_repeat_ = new TTimer(&bar);
        bar.page_repeat_->SetEnabled(false);
        bar.page_repeat_->SetInterval(PAGE_REPEAT_MILLISECONDS);
        bar.page_repeat_->SetOnTimer([&bar](TObject*) {
            if (short_of_pointer(bar, bar.paging_direction_, bar.paging_until_))
                Scroll(bar, page_toward(bar.paging_direction_));
        });
    }
    Scroll(bar, page_toward(bar.paging_direction_));
    bar.page_repeat_->SetEnabled(false);  // a new press pages on from now
    try {
        bar.page_repeat_->SetEnabled(true);
    } catch (const EOutOfResources&) {
        // Without a clock the press pages once, as a click does.
    }
}

void PlatformInput::ChannelMoved(TTrackBar& bar, std::optional<int> under)
{
    if (bar.paging_direction_) bar.paging_until_ = under;
}

void PlatformInput::ChannelReleased(TTrackBar& bar)
{
    bar.paging_direction_ = 0;
    if (bar.page_repeat_) bar.page_repeat_->SetEnabled(false);
}

void PlatformInput::WheelTurned(TTrackBar& bar, int vertical, int horizontal)
{
    bar.wheel_turn_ += vertical != 0 ? vertical : horizontal;
    for (; bar.wheel_turn_ >= WHEEL_NOTCH; bar.wheel_turn_ -= WHEEL_NOTCH) Scroll(bar, ScrollAction::WheelUp);
    for (; bar.wheel_turn_ <= -WHEEL_NOTCH; bar.wheel_turn_ += WHEEL_NOTCH)
        Scroll(bar, ScrollAction::WheelDown);
}

void PlatformInput::Toggled(TCheckBox& box, bool checked)
{
    box.SetChecked(checked);
}

void PlatformInput::Clicked(TButton& button)
{
    button.Click();
}

namespace {

// The focus stops among a parent's own controls that are shown, in tab order.
std::vector<TWinControl*> focus_stops_of(const TWinControl& parent)
{
    std::vector<TWinControl*> stops;
    for (TControl* control : layer::ControlsIn(parent)) {
        auto* child = dynamic_cast<TWinControl*>(control);
        if (child && child->TabStop() && child->Visible()) stops.push_back(child);
    }
    std::stable_sort(stops.begin(), stops.end(), [](const TWinControl* a, const TWinControl* b) {
        return a->TabOrder() < b->TabOrder();
    });
    return stops;
}

}  // namespace

void PlatformInput::ArrowKey(TWinControl& from, bool forward)
{
    if (!from.Parent()) return;
    const std::vector<TWinControl*> stops = focus_stops_of(*from.Parent());
    const auto at = std::find(stops.begin(), stops.end(), &from);
    if (at == stops.end()) return;
    const std::size_t count = stops.size(), index = static_cast<std::size_t>(at - stops.begin());
    backend::MoveFocus(*stops[forward ? (index + 1) % count : (index + count - 1) % count]);
}

void PlatformInput::TabKey(const TForm& form, const TWinControl* focused, bool forward)
{
    const std::vector<TWinControl*> order = form.FocusOrder();
    const std::size_t count = order.size();
    if (count == 0) return;
    const auto found = std::find(order.begin(), order.end(), focused);
    std::size_t at =
        found == order.end() ? (forward ? count - 1 : 0) : static_cast<std::size_t>(found - order.begin());
    for (std::size_t step = 0; step < count; ++step) {
        at = forward ? (at + 1) % count : (at + count - 1) % count;
        if (layer::Showing(*order[at])) {
            backend::MoveFocus(*order[at]);
            return;
        }
    }
}

void PlatformInput::FormClosed(TForm& form)
{
    if (Application && Application->MainForm() == &form) backend::EndMessageLoop();
}

void PlatformInput::Placed(TForm& form, int left, int top, int width, int height)
{
    form.left_ = left;
    form.top_ = top;
    form.width_ = std::max(0, width);
    form.height_ = std::max(0, height);
}

void PlatformInput::DensityChanged(TForm& form, int pixels_per_inch, int left, int top)
{
    form.SetBounds(left, top, form.Width(), form.Height());
    form.Rescale(pixels_per_inch);
}

// ---------------------------------------------------------------------------

const TForm* layer::FormOf(const TControl& control)
{
    for (const TControl* at = &control; at; at = at->Parent())
        if (const auto* form = dynamic_cast<const TForm*>(at)) return form;
    return nullptr;
}

bool layer::Showing(const TControl& control)
{
    for (const TControl* at = &control; at; at = at->Parent())
        if (!at->Visible()) return false;
    return true;
}
