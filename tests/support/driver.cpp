// The parts of the tests' driver that are built on the backend's.
#include "tests/support/driver.h"

namespace driver {

void press(Key key, bool shift)
{
    press(key, Held{.shift = shift});
}

void press(Key key, int times)
{
    // Resolves to the bool overload, unshifted; a count of zero or less presses nothing.
    for (int i = 0; i < times; ++i) press(key);
}

void wheel(const TWinControl& control, int notches)
{
    // One event carries the whole turn: -2 notches go as -240 parts.
    turn_wheel(control, 120 * notches, 1);
}

void click(const TControl& control)
{
    click(control, control.Width() / 2, control.Height() / 2);
}

std::string focused_name(const TForm& form)
{
    for (int i = 0; i < form.ComponentCount(); ++i) {
        if (const auto* control = dynamic_cast<const TWinControl*>(form.Components(i));
            control && has_focus(*control))
            return control->Name().str();
    }
    return "(none)";
}

// poll_ is declared last, so its ticks start after while_open_ is set and stop before the members
// look() uses are destroyed.
ReportCatcher::ReportCatcher(std::function<bool(const Report&)> while_open)
    : while_open_(std::move(while_open)), poll_(5, [this] { look(); })
{
}

ReportCatcher::~ReportCatcher() = default;

// A box that while_open_ keeps open is read afresh on a later tick and recorded only when about to
// be closed.
void ReportCatcher::look()
{
    Report report{};
    if (!read_open_box(report)) return;
    if (while_open_ && while_open_(report)) return;
    reports.push_back(report);
    close_open_box();
}

}  // namespace driver
