// The operator's input, decided the same on every platform (input.h): what a
// key, a press on a track bar's channel, the wheel, a toggle and a click do,
// and where the focus goes.
#include "input.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "backend.h"
#include "platform/forms.h"

void PlatformInput::TrackBarMoved(TTrackBar& bar, int position)
{
    // Clamping here lets callers pass a target beyond either end: on a bar from 0 to 10 standing
    // at 9, a step of 5 asks for 14 and gets 10.
    position = std::min(std::max(position, bar.min_), bar.max_);
    if (position != bar.position_) {
        bar.MovePosition(position);
        return;
    }
    // The position kept is the one the bar already had, as when a move past Max is clamped back to
    // it. A native control may have drawn its thumb elsewhere, so it is set back before the change
    // is reported.
    backend::ShowPosition(bar);  // the platform's control shows the position kept
    bar.Changed();
}

void PlatformInput::Scroll(TTrackBar& bar, ScrollAction action)
{
    // A notch is worth three lines but at most a page: lines of 1 with pages of 20 give 3, with
    // pages of 2 they give 2.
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
    // Tab is handled before the kind of control is looked at, so it leaves a track bar as it
    // leaves a button.
    if (key == OperatorKey::Tab) {
        // Ctrl+Tab walks the stops as Tab does, as the platform's dialogs have it.
        const TForm* form = layer::FormOf(control);
        if (!form) return false;
        // The form itself stands for no focused control, so it is passed as null and the walk
        // starts outside the order.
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
                // The key counts as taken even where the bar already stands at its end.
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
            // Enter on a check box is left to the platform; a repeat on a button is taken without
            // a click.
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
    // The direction stays that of the press, so a page that overshoots ends the paging instead of
    // turning it back: from 50 toward 35 in pages of 20 the thumb stops at 30.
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
        // One timer, made at the first press that pages and owned by the bar, serves the later
        // presses too. Its handler reads the direction and the position under the pointer from the
        // bar at each tick, not as they were when it was made.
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
    // Without a press that pages the direction is 0 and moves are ignored. An empty position only
    // suspends the paging: the timer runs on, and paging resumes when the pointer is back in the
    // row.
    if (bar.paging_direction_) bar.paging_until_ = under;
}

void PlatformInput::ChannelReleased(TTrackBar& bar)
{
    bar.paging_direction_ = 0;
    if (bar.page_repeat_) bar.page_repeat_->SetEnabled(false);
}

void PlatformInput::WheelTurned(TTrackBar& bar, int vertical, int horizontal)
{
    // What is short of a notch stays for the next turn: three turns of 50 add up to 150, which
    // scrolls once and leaves 30. A turn the other way first uses up that rest.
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
    // Only direct children count; stops inside a nested container are not reached by the arrows.
    std::vector<TWinControl*> stops;
    for (TControl* control : layer::ControlsIn(parent)) {
        auto* child = dynamic_cast<TWinControl*>(control);
        if (child && child->TabStop() && child->Visible()) stops.push_back(child);
    }
    // Controls of equal tab order keep the order in which the parent lists them.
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
    // Adding count before taking 1 keeps the unsigned index from going below zero: from index 0 of
    // 3, back leads to (0 + 3 - 1) % 3 = 2.
    backend::MoveFocus(*stops[forward ? (index + 1) % count : (index + count - 1) % count]);
}

void PlatformInput::TabKey(const TForm& form, const TWinControl* focused, bool forward)
{
    const std::vector<TWinControl*> order = form.FocusOrder();
    const std::size_t count = order.size();
    if (count == 0) return;
    const auto found = std::find(order.begin(), order.end(), focused);
    // The loop steps before it looks, so from outside the order the start lies one step before the
    // wanted stop: count - 1 leads forward to 0, and 0 leads back to count - 1.
    std::size_t at =
        found == order.end() ? (forward ? count - 1 : 0) : static_cast<std::size_t>(found - order.begin());
    // The last of the count steps comes back to the start, so the search ends even when no stop is
    // showing.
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
    // The window already stands there, so its place is only recorded, without a call to SetBounds.
    form.left_ = left;
    form.top_ = top;
    form.width_ = std::max(0, width);
    form.height_ = std::max(0, height);
}

void PlatformInput::DensityChanged(TForm& form, int pixels_per_inch, int left, int top)
{
    // The corner is set first, with the old size, because Rescale keeps Left and Top and changes
    // only the size. Where the density is the one the form already has, Rescale returns at once
    // and just the move remains.
    form.SetBounds(left, top, form.Width(), form.Height());
    form.Rescale(pixels_per_inch);
}
