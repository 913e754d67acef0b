/*
 * Derives what accessibility is told about a form's controls (names, on/off states and members)
 * from captions, bounds and the digits that end control names. Both ShowNames, for a whole form,
 * and ShowNamesAfterCaption, for what one changed caption affects, get each name from NameOf and
 * hand it to the backend. Images with equal bounds in one parent count as one place, which PlaceOf
 * sums up and MembersOf lists once. Nothing is cached here: every call reads the controls again.
 */
#include "accessible_tree.h"

#include <cctype>

#include "backend.h"
#include "platform/forms.h"

namespace accessibility {

namespace {

bool same_bounds(const TControl& a, const TControl& b)
{
    return a.Left() == b.Left() && a.Top() == b.Top() && a.Width() == b.Width() && a.Height() == b.Height();
}

std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The nearest enclosing box wins, so a control in a nested box belongs to the inner one; the
// search starts at the parent, so a box is never its own group.
const TGroupBox* group_of(const TControl& control)
{
    for (const TWinControl* above = control.Parent(); above; above = above->Parent())
        if (const auto* box = dynamic_cast<const TGroupBox*>(above)) return box;
    return nullptr;
}

// The words of the control's group with the index its name ends in.
std::string indexed_name(const TControl& control)
{
    const TGroupBox* box = group_of(control);
    std::string group = box ? trimmed(box->Caption().str()) : std::string();
    if (!group.empty() && group.back() == ':') group.pop_back();
    const std::string& name = control.Name().str();
    std::size_t digits = name.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(name[digits - 1]))) --digits;
    if (digits == name.size()) return group;
    // Caption "Level:" and control name "Image12" give "Level 12"; with no group the trim drops
    // the leading space and leaves "12".
    return trimmed(group + ' ' + name.substr(digits));
}

// The shown label standing right above the control in the same parent, if any.
const TLabel* label_above(const TControl& control)
{
    if (!control.Parent()) return nullptr;
    const TLabel* nearest = nullptr;
    for (const TControl* child : layer::ControlsIn(*control.Parent())) {
        const auto* label = dynamic_cast<const TLabel*>(child);
        if (!label || !label->Visible()) continue;
        const int bottom = label->Top() + label->Height();
        const int gap = control.Top() - bottom;
        const bool overlaps = label->Left() < control.Left() + control.Width() &&
                              control.Left() < label->Left() + label->Width();
        // A label with top 10 and height 13 ends at 23, so it fits controls whose top is from 23
        // to 36. Of several, the lowest wins, and the first listed on a tie.
        if (overlaps && gap >= 0 && gap <= label->Height() &&
            (!nearest || bottom > nearest->Top() + nearest->Height()))
            nearest = label;
    }
    return nearest;
}

void show_name(const TControl& control)
{
    backend::ShowAccessibleName(control, NameOf(control));
}

// The controls in parent and below it whose names come from the group box.
void show_names_in_group(const TWinControl& parent, const TGroupBox& box)
{
    for (const TControl* child : layer::ControlsIn(parent)) {
        const bool indexed = dynamic_cast<const TImage*>(child) ||
                             (dynamic_cast<const TTrackBar*>(child) && !label_above(*child));
        // The walk also enters nested boxes, and this comparison keeps their controls from being
        // renamed for the outer one.
        if (indexed && group_of(*child) == &box) show_name(*child);
        if (const auto* inner = dynamic_cast<const TWinControl*>(child)) show_names_in_group(*inner, box);
    }
}

// The slider that the label names, if any.
const TControl* control_named_by(const TLabel& label)
{
    if (!label.Parent()) return nullptr;
    // Where several sliders share the label, only the first listed is returned.
    for (const TControl* sibling : layer::ControlsIn(*label.Parent()))
        if (dynamic_cast<const TTrackBar*>(sibling) && label_above(*sibling) == &label) return sibling;
    return nullptr;
}

}  // namespace

void ShowNames(const TForm& form)
{
    for (int i = 0; i < form.ComponentCount(); ++i) {
        const auto* control = dynamic_cast<const TControl*>(form.Components(i));
        if (!control) continue;
        if (const auto* label = dynamic_cast<const TLabel*>(control))
            backend::ShowNamesControl(*label, control_named_by(*label));
        else
            show_name(*control);
    }
}

void ShowNamesAfterCaption(const TControl& control)
{
    if (control.Loading()) return;
    if (!dynamic_cast<const TLabel*>(&control)) {
        show_name(control);
        if (const auto* box = dynamic_cast<const TGroupBox*>(&control)) show_names_in_group(*box, *box);
        return;
    }
    if (!control.Parent()) return;
    // Unlike control_named_by, this refreshes every slider the label stands above, since each
    // takes its name from the caption.
    for (const TControl* sibling : layer::ControlsIn(*control.Parent()))
        if (dynamic_cast<const TTrackBar*>(sibling) && label_above(*sibling) == &control) show_name(*sibling);
}

std::string NameOf(const TControl& control)
{
    if (dynamic_cast<const TTrackBar*>(&control)) {
        const TLabel* label = label_above(control);
        return label ? trimmed(label->Caption().str()) : indexed_name(control);
    }
    if (dynamic_cast<const TImage*>(&control)) return indexed_name(control);
    return trimmed(control.Caption().str());
}

// The first listed image is the base, whether visible or not; a visible image other than it turns
// the place on, even while the base shows too. A lone image is therefore never on.
ImagePlace PlaceOf(const TImage& image)
{
    ImagePlace place;
    if (!image.Parent()) return place;
    for (const TControl* child : layer::ControlsIn(*image.Parent())) {
        const auto* other = dynamic_cast<const TImage*>(child);
        if (!other || !same_bounds(*other, image)) continue;
        if (!place.first) place.first = other;
        if (!other->Visible()) continue;
        place.shown = true;
        place.on = place.on || other != place.first;
    }
    return place;
}

const char* StateOf(const ImagePlace& place)
{
    return place.on ? "on" : "off";
}

std::vector<const TControl*> MembersOf(const TWinControl& parent)
{
    std::vector<const TControl*> members;
    for (const TControl* child : layer::ControlsIn(parent)) {
        if (const auto* image = dynamic_cast<const TImage*>(child)) {
            const ImagePlace place = PlaceOf(*image);
            // The base image stands for the whole stack, even when only another image of it is
            // visible; a stack with none visible is left out.
            if (place.first != image || !place.shown) continue;
        } else if (dynamic_cast<const TLabel*>(child) && !child->Visible()) {
            // Only labels and images are dropped for being hidden; other hidden controls stay in
            // the list.
            continue;
        }
        members.push_back(child);
    }
    return members;
}

}  // namespace accessibility
