// What a screen reader reads on the page: each control's accessible name, the
// lamp places told by their first images, and the labels that name a control,
// which the page leaves out of its tree.
#include <string>

#include "accessible_tree.h"
#include "backend.h"
#include "handle.h"

// A lamp place is told to a screen reader by its first image, in the layer's
// words, or left out while it shows nothing (empty); the images over it are
// left out (over).
void tell_place(const TImage& image)
{
    const accessibility::ImagePlace place = accessibility::PlaceOf(image);
    if (place.first && place.first != &image) {
        put_text<PageProperty::Place>(element_of(image), text_of(PlaceState::over));
        tell_place(*place.first);
        return;
    }
    put_text<PageProperty::Place>(element_of(image),
                                  place.shown ? accessibility::StateOf(place) : text_of(PlaceState::empty));
}

void tell_places_in(const TWinControl* parent)
{
    if (!parent) return;
    for (const TControl* control : layer::ControlsIn(*parent))
        if (const auto* image = dynamic_cast<const TImage*>(control)) tell_place(*image);
}

void backend::ShowAccessibleName(const TControl& control, const std::string& name)
{
    put_text<PageProperty::AccessibleName>(element_of(control), name.c_str());
}

// A browser's reader in browse mode reads the label's text and then the
// control with its name: the page hides the label from it.
void backend::ShowNamesControl(const TLabel& label, const TControl* control)
{
    put<PageProperty::NamesControl>(element_of(label), control ? element_of(*control) : 0);
}
