// What a screen reader reads of a form, the same on every backend: every control
// and lamp place named apart in the window's own words, and the image places
// that a parent's images make. Private to the layer.
#pragma once

#include <string>
#include <vector>

class TControl;
class TForm;
class TImage;
class TWinControl;

namespace accessibility {

// The name a screen reader gives the control. A slider has no caption of its
// own: it is named by the label standing right above it ("Hastighet:"), or else,
// like an image, by its group's caption with the index its name ends in ("temp3"
// in " Temperaturgivare: " is "Temperaturgivare 3"). Every other control is
// named by its caption. A name is spoken without the spaces a caption keeps
// around it ("Temperaturgivare:"), on every platform alike.
std::string NameOf(const TControl& control);

// Gives the platform the names of the form's controls, labels aside (a label
// is read by its text), once its layout is loaded.
void ShowNames(const TForm& form);
// Gives the platform the names that changed with the control's new caption:
// its own (a label's aside), the sliders a label stands right above, and what
// a group box names with its caption. Nothing while the form loads.
void ShowNamesAfterCaption(const TControl& control);

// Images with the same bounds in one parent show at one place, each over those
// created before it. The first one created stands for the place; the place is
// on while an image over it shows.
struct ImagePlace {
    const TImage* first = nullptr;
    bool shown = false;  // some image of the place shows
    bool on = false;     // an image over the first one shows
};
ImagePlace PlaceOf(const TImage& image);
// What a screen reader is told of a place that shows: "on" or "off".
const char* StateOf(const ImagePlace& place);

// What a screen reader finds in a parent, in creation order: its windowed
// controls, its shown labels and its image places, each place once and only
// while it shows something.
std::vector<const TControl*> MembersOf(const TWinControl& parent);

}  // namespace accessibility
