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

// The words of the control's group with the index its name ends in.
std::string indexed_name(const TControl& control)
{
    std::string group;
    for (const TWinControl* above = control.Parent(); above; above = above->Parent()) {
        if (dynamic_cast<const TGroupBox*>(above)) {
            group = trimmed(above->Caption().str());
            break;
        }
    }
    if (!group.empty() && group.back() == ':') group.pop_back();
    const std::string& name = control.Name().str();
    std::size_t digits = name.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(name[digits - 1]))) --digits;
    if (digits == name.size()) return group;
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
        if (overlaps && gap >= 0 && gap <= label->Height() &&
            (!nearest || bottom > nearest->Top() + nearest->Height()))
            nearest = label;
    }
    return nearest;
}

}  // namespace

std::string NameOf(const TControl& control)
{
    if (dynamic_cast<const TTrackBar*>(&control)) {
        const TLabel* label = label_above(control);
        return label ? label->Caption().str() : indexed_name(control);
    }
    if (dynamic_cast<const TImage*>(&control)) return indexed_name(control);
    return control.Caption().str();
}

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

std::vector<const TControl*> MembersOf(const TWinControl& parent)
{
    std::vector<const TControl*> members;
    for (const TControl* child : layer::ControlsIn(parent)) {
        if (const auto* image = dynamic_cast<const TImage*>(child)) {
            const ImagePlace place = PlaceOf(*image);
            if (place.first != image || !place.shown) continue;
        } else if (dynamic_cast<const TLabel*>(child) && !child->Visible()) {
            continue;
        }
        members.push_back(child);
    }
    return members;
}

}  // namespace accessibility
