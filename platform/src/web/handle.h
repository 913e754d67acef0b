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

// The program's end, which the process entry gives: it runs once the program
// has ended (start-up returned, or the main form was closed) and no report is
// open any more.
void set_program_end(void (*end)());
// The operator closed the report on the page.
void report_closed_by_operator();
void end_program_when_reports_closed();
