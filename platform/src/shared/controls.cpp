// The controls' state and rules, the same on every platform: writing the
// current value changes nothing, a track bar keeps its position within its
// range and notifies every change, a check box clicks whenever its state
// changes, a label sizes itself to its caption. The backend shows each new
// state it is told.
#include <algorithm>

#include "accessible_tree.h"
#include "backend.h"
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

// Each derived constructor passes the result of its backend Make call, which runs before any part
// of the control is built. A backend may keep the reference there, but must not read the control's
// state through it yet. ReleaseControl goes in as the handle's deleter.
TControl::TControl(TComponent* owner, ControlHandle* handle)
    : TComponent(owner), handle_(handle, &backend::ReleaseControl)
{
}

TControl::~TControl()
{
    // Runs while handle_ is still held, as members are destroyed after this body. parent_ is
    // cleared first, so the backend already reads no parent and learns the last one from before.
    // The derived parts are gone by now, so a cast to the control's own class finds nothing.
    if (parent_) {
        TWinControl* before = parent_;
        parent_ = nullptr;
        backend::ShowParent(*this, before);
    }
}

void TControl::SetBounds(int left, int top, int width, int height)
{
    // Clamped before the comparison, so a width of -3 given to a control already 0 wide in the
    // same place counts as no change and reaches no backend.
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
    // A label resizes itself here, so it needs caption_ already stored. The names come last,
    // because a slider's label is found by where it stands.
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
    // The setters report only changes, so a value that equals its default would never reach the
    // native control without these three calls.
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
    // The range is shown before the position moves, so the backend has the new bounds when it gets
    // the position. With 0 to 10 and position 3, SetMin(5) shows 5 to 10, then position 5.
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
    // Max wins when the bounds are crossed: with Min 20 and Max 10, a position of 15 is raised to
    // 20 and then cut to 10. std::clamp would not do, since it requires ordered bounds.
    position = std::min(std::max(position, min_), max_);
    if (position == position_) return;
    MovePosition(position);
}

void TTrackBar::MovePosition(int position)
{
    // Callers have already made sure that the position differs. It is stored before Changed, so
    // whoever is notified reads the new one.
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
    // Measured again even when the flag keeps its value. Turning it off leaves the bounds as they
    // last were.
    CaptionChanged();
}

void TLabel::CaptionChanged()
{
    // While this is on, a width set by hand lasts only until the next caption change.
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
    // Comes last, so a handler reads the new state. Writing that same state back from the handler
    // ends at the check above.
    Click();
}

TButton::TButton(TComponent* owner) : TWinControl(owner, backend::MakeButton(*this)) {}

// ---------------------------------------------------------------------------

const TForm* layer::FormOf(const TControl& control)
{
    // Starts at the control itself, so a form is its own form. The chain of parents must end in
    // null, here and in Showing.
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
