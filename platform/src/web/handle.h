// The layer's backend in the browser (WebAssembly through emscripten): the
// program runs in a dedicated worker, and the page (page/) shows it.
//
// Provides every call of backend.h, in files by job:
// - controls.cpp: each control an element of the page, its state sent as
//   properties at most once a frame, its captions as a message goes
//   (worker.js);
// - input.cpp: the page's inputs, read by their fields' names, as the layer's;
//   the page (page/keys.js, page/track_bar.js) names the keys with Shift,
//   Ctrl, Alt and Meta, the wheel's two axes, presses on a slider's channel;
// - timer.cpp: the worker's clock on absolute deadlines (Atomics.waitAsync
//   where memory is shared, else timers reset by a message);
// - accessibility.cpp: accessible names, lamp places and the labels that
//   name a control, for the page's accessibility tree;
// - forms.cpp: forms, the application, the report dialog, the program's end;
// - main.cpp: the entry, which makes Application and hands the program to
//   the worker's event loop.
// Left to the platform: a slider's thumb dragged, a click and Space on a check
// box or a button (each comes back as the layer's input when it is done), keys
// held with Alt or Meta and the browser's own shortcuts (Ctrl+Tab never reaches
// a page), the drawing of text. The page cannot wait inside a call: a report
// returns at once and its end comes later.
//
// What stands behind a control in the browser: an element of the page, which
// shows the state the layer keeps. Private to the layer.
#pragma once

#include "page_names.h"
#include "platform/controls.h"

class TForm;

// The page's calls, which the worker the program runs in sends the page
// (worker.js). Element 0 is none.
extern "C" {
int web_element_make(int kind, TControl* control);
void web_element_remove(int element);
void web_element_set_parent(int element, int parent);
// A property of the element, its values in the order of its fields in
// VARNOLT_PAGE_PROPERTIES: numbers, or one text.
void web_element_put_numbers(int element, int property, const int* values, int count);
void web_element_put_text(int element, int property, const char* text);
// Captions have changed, which the worker takes with its next message
// (varnolt_send_due_captions).
void web_captions_due();
void web_element_set_name(int element, const char* name);
int web_picture_make(const void* rgba, int width, int height);
void web_form_show(int form, int first_focus);
void web_form_hide(int form);
void web_focus(int element);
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

// A property of the element, its values in the order of its fields: as many
// as the table gives it, which the compiler checks.
template <PageProperty property, typename... Values>
void put(int element, Values... values)
{
    static_assert(sizeof...(Values) == PAGE_PROPERTY_FIELDS[static_cast<int>(property)],
                  "a property's values, one for each of its fields in VARNOLT_PAGE_PROPERTIES");
    const int numbers[] = {static_cast<int>(values)...};
    web_element_put_numbers(element, static_cast<int>(property), numbers,
                            static_cast<int>(sizeof...(Values)));
}
template <PageProperty property>
void put_text(int element, const char* text)
{
    static_assert(PAGE_PROPERTY_FIELDS[static_cast<int>(property)] == 1, "a text property has one field");
    web_element_put_text(element, static_cast<int>(property), text);
}

// An element of the page, made with the control and removed with it.
struct ControlHandle {
    ControlHandle(ElementKind kind, TControl& control)
        : element(web_element_make(static_cast<int>(kind), &control))
    {
    }
    ~ControlHandle() { web_element_remove(element); }
    ControlHandle(const ControlHandle&) = delete;
    ControlHandle& operator=(const ControlHandle&) = delete;

    const int element;
};

inline int element_of(const TControl& control)
{
    return control.Handle().element;
}

// A lamp place's state for a screen reader, told again when an image of it
// shows, hides or moves (accessibility.cpp); of every place in a parent.
void tell_place(const TImage& image);
void tell_places_in(const TWinControl* parent);

// The program's end, which the process entry gives: it runs once the program
// has ended (start-up returned, or the main form was closed) and no report is
// open any more.
void set_program_end(void (*end)());
// The operator closed the report on the page.
void report_closed_by_operator();
void end_program_when_reports_closed();
