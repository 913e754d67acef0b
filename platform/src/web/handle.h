// What stands behind a control in the browser: an element of the page, made
// with the control and removed with it, and the control's state, which the
// layer keeps and the page shows. Private to the layer.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "platform/controls.h"

class TForm;

// The page's calls (page.js). Element 0 is none.
extern "C" {
int web_element_make(int kind, TControl* control);
void web_element_remove(int element);
void web_element_set_parent(int element, int parent);
void web_element_set_bounds(int element, int left, int top, int width, int height);
void web_element_set_visible(int element, int visible);
void web_element_set_text(int element, const char* text);
void web_element_set_name(int element, const char* name);
void web_element_set_accessible_name(int element, const char* name);
void web_element_set_place(int element, const char* place);
void web_element_set_checked(int element, int checked);
void web_element_set_range(int element, int min, int max, int position, int frequency, int vertical,
                           int ticks, int thumb);
void web_element_set_font(int element, const char* font);
void web_element_set_color(int element, const char* color);
int web_picture_make(const void* rgba, int width, int height);
void web_element_set_picture(int element, int picture);
void web_form_set_focus_order(int form, const int* elements, int count);
void web_form_show(int form, int first_focus);
void web_form_hide(int form);
void web_focus(int element);
int web_focused();
int web_text_width(const char* font, const char* text);
int web_line_height(const char* font);
void web_show_report(const char* title, const char* text);
int web_clock_open(TTimer::Clock* clock);
void web_clock_arm(int slot, int milliseconds);
void web_clock_close(int slot);
void web_clock_take_due();
void web_program_ended();
const char* web_program_name();
}

// The kinds of element the page makes, as page.js numbers them.
enum class ElementKind { Form, GroupBox, TrackBar, Image, Label, CheckBox, Button };

struct ControlHandle {
    ControlHandle(ElementKind element_kind, TControl* control)
        : kind(element_kind), element(web_element_make(static_cast<int>(element_kind), control))
    {
    }
    ~ControlHandle() { web_element_remove(element); }
    ControlHandle(const ControlHandle&) = delete;
    ControlHandle& operator=(const ControlHandle&) = delete;

    const ElementKind kind;
    const int element;

    int left = 0, top = 0, width = 0, height = 0;  // a form's are of the whole window, frame included
    std::string text;

    // A trackbar's.
    int min = 0, max = 10, position = 0, frequency = 1, line_size = 1, page_size = 2;
    TTrackBarOrientation orientation = trHorizontal;
    TTickMark tick_marks = tmBottomRight;
    TTickStyle tick_style = tsAuto;
    bool thumb = true;

    bool checked = false;  // a check box's

    // A form's: its font as CSS, the widths of texts and the height of a line
    // measured in it (0 until measured), and its focus stops in the order Tab
    // moves through them.
    static constexpr const char* DEFAULT_FONT = "13px serif";
    std::string font = DEFAULT_FONT;
    std::unordered_map<std::string, int> text_widths;
    int line_height = 0;
    std::vector<TWinControl*> focus_order;
};

// The frame around a form's client area: a 4-pixel border and a 19-pixel
// caption bar, as the original platform's classic windows have.
constexpr int FRAME_BORDER = 4;
constexpr int CAPTION_HEIGHT = 19;

// The form that holds the control, if any.
const TForm* form_of(const TControl& control);

// The width of the text, and the height of a line, in the font of the form that
// holds the control.
int text_width_in_form_font(const TControl& control, const std::string& text);
int line_height_in_form_font(const TControl& control);

// The program's end, which the process entry gives: it runs once the program
// has ended (start-up returned, or the main form was closed) and no report is
// open any more.
void set_program_end(void (*end)());
void end_program_when_reports_closed();
