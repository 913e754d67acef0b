// How a form looks: its colour, its font, the widths of texts measured in that
// font, and its focus order. Kept by the shared sources; a backend reads it to
// show the form. Private to the layer.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "platform/forms.h"

// The platform's colours a layout names.
enum class SystemColour { ButtonFace, Window, WindowText };

// The colour of a name of a layout (clBtnFace, clWindow, clWindowText); raises
// Exception naming any other.
SystemColour ColourNamed(const std::string& name);

// A font by its name, the height of its characters in pixels (its em) and its
// weight.
struct Font {
    std::string name;
    int pixels = 13;
    bool bold = false;
};

// What the frame around a form's client area adds to its width and height.
struct FrameExtent {
    int width = 0, height = 0;
};

// A length of a layout made at one density shown at another, rounded to the
// nearest pixel.
int Rescaled(int length, int to_density, int from_density);

struct TForm::Look {
    SystemColour colour = SystemColour::ButtonFace;
    int designed_density = 96;  // pixels per inch: the layout's
    int density = 96;           // and the screen's, which its lengths are in now
    Font font;
    bool font_set = false;  // until SetFont, the platform's default font

    // Measuring a text costs more than showing it, and a readout comes back to
    // the same few hundred texts again and again; the line is measured once per
    // font, not at every step.
    std::unordered_map<std::string, int> text_widths;
    int line_height = 0;  // 0 until measured
};
