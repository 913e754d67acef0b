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

struct TForm::Look {
    SystemColour colour = SystemColour::ButtonFace;
    Font font;
    bool font_set = false;  // until SetFont, the platform's default font

    // Measuring a text costs more than showing it, and a readout comes back to
    // the same few hundred texts again and again; the line is measured once per
    // font, not at every step.
    std::unordered_map<std::string, int> text_widths;
    int line_height = 0;  // 0 until measured
};
