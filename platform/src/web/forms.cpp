// Forms and the application object in the browser: a form is a framed section
// of the page, its resources are compiled into the program, and the report is a
// modal dialog of the page. The page cannot wait inside a call: the dialog
// returns at once and reports its closing, and Run hands the program to the
// page's own event loop.
#include "platform/forms.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <string>
#include <utility>

#include "accessible_tree.h"
#include "backend.h"
#include "handle.h"
#include "platform/testing.h"
#include "resources.h"

namespace {

std::string application_title;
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

void backend::FormLoaded(TForm& form, const std::vector<TWinControl*>& focus_order)
{
    ControlHandle& h = form.Handle();
    h.focus_order = focus_order;
    std::vector<int> elements;
    for (const TWinControl* control : focus_order) elements.push_back(control->Handle().element);
    web_form_set_focus_order(h.element, elements.data(), static_cast<int>(elements.size()));
    // What a screen reader reads each control by; a label is read by its text.
    for (int i = 0; i < form.ComponentCount(); ++i) {
        const auto* control = dynamic_cast<const TControl*>(form.Components(i));
        if (!control || dynamic_cast<const TLabel*>(control)) continue;
        web_element_set_accessible_name(control->Handle().element, accessibility::NameOf(*control).c_str());
    }
}

int text_width_in_form_font(const TControl& control, const std::string& text)
{
    const TForm* form = form_of(control);
    if (!form) return web_text_width(ControlHandle::DEFAULT_FONT, text.c_str());
    auto& widths = form->Handle().text_widths;
    const auto known = widths.find(text);
    if (known != widths.end()) return known->second;
    // Texts the operator's actions cannot bring back are few; a bound keeps any
    // run of distinct texts from growing the table.
    if (widths.size() >= 1024) widths.clear();
    const int width = web_text_width(form->Handle().font.c_str(), text.c_str());
    widths.emplace(text, width);
    return width;
}

int line_height_in_form_font(const TControl& control)
{
    // A readout that changes at every step sizes itself anew each time: the
    // line is measured once per font, not at every step.
    const TForm* form = form_of(control);
    if (!form) return web_line_height(ControlHandle::DEFAULT_FONT);
    int& height = form->Handle().line_height;
    if (height == 0) height = web_line_height(form->Handle().font.c_str());
    return height;
}

// ---------------------------------------------------------------------------

TForm::TForm(TComponent* owner) : TWinControl(owner, std::make_unique<ControlHandle>(ElementKind::Form, this))
{
}

TForm::~TForm()
{
    if (Application) Application->FormDestroyed(this);
    while (ComponentCount() > 0) delete Components(ComponentCount() - 1);
}

void TForm::Show()
{
    const std::vector<TWinControl*>& order = Handle().focus_order;
    web_form_show(Handle().element, order.empty() ? 0 : order.front()->Handle().element);
}

void TForm::Close()
{
    web_form_hide(Handle().element);
    if (!Application || Application->MainForm() != this) return;
    main_form_closed = true;
    // The program ends once the handler that closed it has returned.
    if (!page_wait) emscripten_async_call([](void*) { end_program_when_reports_closed(); }, nullptr, 0);
}

void TForm::SetColor(const std::string& colour_name)
{
    if (colour_name == "clBtnFace")
        web_element_set_color(Handle().element, "var(--button-face)");
    else if (colour_name == "clWindow")
        web_element_set_color(Handle().element, "var(--window)");
    else
        throw Exception("unknown colour " + colour_name);
}

void TForm::SetFont(const std::string& name, int height, bool bold)
{
    // A negative height is the character height in pixels, the em size.
    const int pixels = std::max(1, height < 0 ? -height : height);
    std::string quoted;
    for (const char c : name)
        if (c != '"' && c != '\\') quoted += c;
    ControlHandle& h = Handle();
    h.font = std::string(bold ? "bold " : "") + std::to_string(pixels) + "px \"" + quoted + "\", serif";
    h.text_widths.clear();
    h.line_height = 0;
    web_element_set_font(h.element, h.font.c_str());
}

int TForm::ClientWidth() const
{
    return std::max(0, Width() - 2 * FRAME_BORDER);
}
int TForm::ClientHeight() const
{
    return std::max(0, Height() - 2 * FRAME_BORDER - CAPTION_HEIGHT);
}

// ---------------------------------------------------------------------------

void backend::ApplicationCreated()
{
    // The default title is the program's name, without its folder or ending.
    std::string name = web_program_name();
    name = name.substr(name.find_last_of('/') + 1);
    application_title = name.substr(0, name.find('.'));
}

void backend::ApplicationDestroyed()
{
    report_closed = nullptr;
}

void TApplication::Initialize() {}

AnsiString TApplication::Title() const
{
    return application_title;
}

void TApplication::SetTitle(const AnsiString& title)
{
    application_title = title.str();
}

// The page's event loop runs the program from here on: the page hands it the
// operator's input and the timer's ticks until the main form is closed.
void TApplication::Run()
{
    if (!main_form_) return;
    main_form_closed = false;
    main_form_->Show();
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

extern "C" EMSCRIPTEN_KEEPALIVE void varnolt_report_closed()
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
