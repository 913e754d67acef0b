// Forms and the application object in the browser: a form is a framed section
// of the page, its resources are compiled into the program, and the report is a
// modal dialog of the page. The page cannot wait inside a call: the dialog
// returns at once and reports its closing, and Run hands the program to the
// worker's own event loop.
#include "platform/forms.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <string>
#include <utility>

#include "backend.h"
#include "form_look.h"
#include "handle.h"
#include "input.h"
#include "platform/testing.h"
#include "resources.h"

namespace {

std::function<void()> report_closed;  // the open report's, until it is closed
void (*program_end)() = nullptr;
bool program_ending = false;
platform_testing::PageWait page_wait;
bool main_form_closed = false;

void end_if_done()
{
    if (program_ending && !report_closed && program_end) std::exchange(program_end, nullptr)();
}

}  // namespace

void set_program_end(void (*end)())
{
    program_end = end;
}

void end_program_when_reports_closed()
{
    program_ending = true;
    end_if_done();
}

bool backend::ReadResource(const std::string& name, std::string& bytes)
{
    for (int i = 0; i < varnolt_resource_count; ++i) {
        const EmbeddedResource& resource = varnolt_resources[i];
        if (name == resource.name) {
            bytes.assign(reinterpret_cast<const char*>(resource.bytes), resource.size);
            return true;
        }
    }
    return false;
}

namespace {

// The form's font as CSS: its name quoted, and serif where the page has none of it.
std::string css_font(const Font& font)
{
    std::string quoted;
    for (const char c : font.name)
        if (c != '"' && c != '\\') quoted += c;
    return std::string(font.bold ? "bold " : "") + std::to_string(std::max(1, font.pixels)) + "px \"" +
           quoted + "\", serif";
}

// What the form's texts are measured in: its font, or the page's default.
std::string font_of(const TForm* form)
{
    return form && form->FormLook().font_set ? css_font(form->FormLook().font) : "13px serif";
}

const char* css_colour(SystemColour colour)
{
    switch (colour) {
        case SystemColour::Window:
            return "var(--window)";
        case SystemColour::WindowText:
            return "var(--text)";
        case SystemColour::ButtonFace:
            break;
    }
    return "var(--button-face)";
}

}  // namespace

int backend::TextWidth(const TForm* form, const std::string& text)
{
    return web_text_width(font_of(form).c_str(), text.c_str());
}

int backend::LineHeight(const TForm* form)
{
    return web_line_height(font_of(form).c_str());
}

int backend::CellHeight(const Font& font)
{
    return web_line_height(css_font(font).c_str());
}

// ---------------------------------------------------------------------------

ControlHandle* backend::MakeForm(TForm& form)
{
    return new ControlHandle(ElementKind::Form, form);
}

void backend::ShowLook(TForm& form)
{
    put_text<PageProperty::Color>(element_of(form), css_colour(form.FormLook().colour));
    put_text<PageProperty::Font>(element_of(form), font_of(&form).c_str());
}

void backend::FormLoaded(TForm&) {}

void backend::ShowForm(TForm& form)
{
    const TWinControl* first = form.FirstFocusStop();
    web_form_show(element_of(form), first ? element_of(*first) : 0);
}

void backend::CloseForm(TForm& form)
{
    web_form_hide(element_of(form));
    PlatformInput::FormClosed(form);
}

void backend::EndMessageLoop()
{
    main_form_closed = true;
    // The program ends once the handler that closed the main form has returned.
    if (!page_wait) emscripten_async_call([](void*) { end_program_when_reports_closed(); }, nullptr, 0);
}

int backend::ClientWidth(const TForm& form)
{
    return std::max(0, form.Width() - 2 * FRAME_BORDER);
}

int backend::ClientHeight(const TForm& form)
{
    return std::max(0, form.Height() - 2 * FRAME_BORDER - CAPTION_HEIGHT);
}

// The page lays the window out in CSS pixels, which the browser scales to the
// screen's (devicePixelRatio) itself.
int backend::PixelsPerInch(const TForm&)
{
    return 96;
}

FrameExtent backend::FormFrame(const TForm&, int)
{
    return {2 * FRAME_BORDER, 2 * FRAME_BORDER + CAPTION_HEIGHT};
}

// ---------------------------------------------------------------------------

std::string backend::ProgramPath()
{
    return web_program_name();
}

void backend::ApplicationCreated() {}

void backend::ApplicationDestroyed()
{
    report_closed = nullptr;
}

void backend::ShowTitle(const std::string&) {}

// The worker's event loop runs the program from here on: the page hands it the
// operator's input, and the worker's clock the timer's ticks, until the main
// form is closed.
void backend::RunMessageLoop()
{
    main_form_closed = false;
    if (page_wait) {
        page_wait([] { return main_form_closed; });
        return;
    }
    emscripten_exit_with_live_runtime();
}

void backend::ShowErrorBox(const std::string& title, const std::string& text, std::function<void()> closed)
{
    report_closed = std::move(closed);
    web_show_report(title.c_str(), text.c_str());
    if (page_wait) page_wait([] { return !report_closed; });
}

void report_closed_by_operator()
{
    if (auto closed = std::exchange(report_closed, nullptr)) closed();
    end_if_done();
}

void platform_testing::SetPageWait(PageWait wait)
{
    page_wait = std::move(wait);
}

void platform_testing::ProcessMessages()
{
    if (page_wait) page_wait([] { return true; });
    web_clock_take_due();
}
