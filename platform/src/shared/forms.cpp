// What forms and the application object do on every platform: the published
// members, the loading of a form's stored layout, the form's colour, font and
// measured texts, the title, and the standard report with its text rule and
// its queue.
#include "platform/forms.h"

#include <algorithm>
#include <deque>

#include "backend.h"
#include "form_look.h"
#include "platform/testing.h"

TApplication* Application = nullptr;

namespace {

std::function<void()> layout_load_hook;

constexpr std::size_t MAX_WAITING_REPORTS = 8;

// Texts the operator's actions cannot bring back are few; a bound keeps any run
// of distinct texts from growing a form's table of widths.
constexpr std::size_t MAX_MEASURED_TEXTS = 1024;

// The program's name, the application's first title: the executable's file
// name without its folder and without its extension, the part from the last
// dot on, as the platform it was written for cuts it.
std::string program_name(const std::string& path)
{
    const std::string file = path.substr(path.find_last_of("/\\") + 1);
    return file.substr(0, file.find_last_of('.'));
}

// The platform's report adds a full stop to a message whose last character sorts
// after ".".
std::string report_text(const AnsiString& message)
{
    std::string text = message.str();
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') text += '.';
    return text;
}

std::string upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    });
    return text;
}

}  // namespace

void platform_testing::SetLayoutLoadHook(std::function<void()> hook)
{
    layout_load_hook = std::move(hook);
}

std::string layer::ReadPictureResource(const AnsiString& name)
{
    const std::string& file_name = name.str();
    // Resources are plain names among the program's own; no path reaches beyond them.
    if (file_name.empty() || file_name.find_first_of("/\\") != std::string::npos)
        throw Exception("\"" + file_name + "\" is not the name of a picture resource");
    std::string bytes;
    if (!backend::ReadResource(file_name, bytes))
        throw Exception("no picture resource \"" + file_name + "\"");
    return bytes;
}

const FormPublication::FieldSetter* FormPublication::FindField(const std::string& name) const
{
    const auto found = fields_.find(name);
    return found == fields_.end() ? nullptr : &found->second;
}

const TNotifyEvent* FormPublication::FindMethod(const std::string& name) const
{
    const auto found = methods_.find(name);
    return found == methods_.end() ? nullptr : &found->second;
}

std::vector<std::string> FormPublication::FieldNames() const
{
    std::vector<std::string> names;
    for (const auto& [name, setter] : fields_) names.push_back(name);
    return names;
}

SystemColour ColourNamed(const std::string& name)
{
    if (name == "clBtnFace") return SystemColour::ButtonFace;
    if (name == "clWindow") return SystemColour::Window;
    if (name == "clWindowText") return SystemColour::WindowText;
    throw Exception("unknown colour " + name);
}

// ---------------------------------------------------------------------------

TForm::TForm(TComponent* owner)
    : TWinControl(owner, backend::MakeForm(*this)), look_(std::make_unique<Look>())
{
}

TForm::~TForm()
{
    if (Application) Application->FormDestroyed(this);
    // The owned controls go first, while the window they live in still exists;
    // what the platform does meanwhile (Qt moves the focus on) finds only the
    // controls still there.
    DestroyComponents();
}

void TForm::Show()
{
    backend::ShowForm(*this);
}

void TForm::Close()
{
    backend::CloseForm(*this);
}

void TForm::SetColor(const std::string& colour_name)
{
    look_->colour = ColourNamed(colour_name);
    backend::ShowLook(*this);
}

void TForm::SetFont(const std::string& name, int height, bool bold)
{
    Font font{name, look_->font.pixels, bold};
    if (height < 0) font.pixels = -height;
    if (height > 0) {
        // The cell's height: the largest characters whose line fits in it.
        font.pixels = height;
        while (font.pixels > 1 && backend::CellHeight(font) > height) --font.pixels;
    }
    look_->font = font;
    look_->font_set = true;
    ShowFont();
}

void TForm::ShowFont()
{
    look_->text_widths.clear();
    look_->line_height = 0;
    backend::ShowLook(*this);
    // The labels' sizes were measured in the old font.
    for (int i = 0; i < ComponentCount(); ++i)
        if (auto* label = dynamic_cast<TLabel*>(Components(i))) label->SetAutoSize(label->AutoSize());
}

int Rescaled(int length, int to_density, int from_density)
{
    const long long scaled = static_cast<long long>(length) * to_density;
    const long long half = from_density / 2;
    return static_cast<int>((scaled >= 0 ? scaled + half : scaled - half) / from_density);
}

int TForm::PixelsPerInch() const
{
    return look_->density;
}

// The form keeps its place on the screen; its client area, the controls in
// it and the font grow or shrink with the density, and the pictures are drawn
// anew at it.
void TForm::Rescale(int pixels_per_inch)
{
    const int from = look_->density;
    if (pixels_per_inch <= 0 || pixels_per_inch == from) return;
    const auto scaled = [&](int length) { return Rescaled(length, pixels_per_inch, from); };
    const FrameExtent frame_before = backend::FormFrame(*this, from);
    const FrameExtent frame_after = backend::FormFrame(*this, pixels_per_inch);
    look_->density = pixels_per_inch;
    for (int i = 0; i < ComponentCount(); ++i)
        if (auto* control = dynamic_cast<TControl*>(Components(i)))
            control->SetBounds(scaled(control->Left()), scaled(control->Top()), scaled(control->Width()),
                               scaled(control->Height()));
    SetBounds(Left(), Top(), frame_after.width + scaled(Width() - frame_before.width),
              frame_after.height + scaled(Height() - frame_before.height));
    if (look_->font_set) {
        look_->font.pixels = std::max(1, scaled(look_->font.pixels));
        ShowFont();
    }
    for (int i = 0; i < ComponentCount(); ++i)
        if (auto* image = dynamic_cast<TImage*>(Components(i))) image->PictureChanged();
}

int TForm::ClientWidth() const
{
    return backend::ClientWidth(*this);
}

int TForm::ClientHeight() const
{
    return backend::ClientHeight(*this);
}

int TForm::TextWidth(const std::string& text) const
{
    auto& widths = look_->text_widths;
    const auto known = widths.find(text);
    if (known != widths.end()) return known->second;
    if (widths.size() >= MAX_MEASURED_TEXTS) widths.clear();
    const int width = backend::TextWidth(this, text);
    widths.emplace(text, width);
    return width;
}

int TForm::LineHeight() const
{
    if (look_->line_height == 0) look_->line_height = backend::LineHeight(this);
    return look_->line_height;
}

void TForm::LoadLayout(const std::string& class_name, const FormPublication& published)
{
    if (layout_load_hook) layout_load_hook();
    std::string text;
    if (!backend::ReadResource(upper(class_name), text))
        throw Exception("no layout resource for class " + class_name);
    LoadLayoutText(text, class_name, published);
}

// ---------------------------------------------------------------------------

struct TApplication::Reports {
    bool showing = false;  // a box is open
    bool opening = false;  // ShowWaitingReports is opening the boxes one after another
    std::string current;
    std::deque<std::string> waiting;
};

TApplication::TApplication() : TComponent(nullptr), reports_(std::make_unique<Reports>())
{
    SetName("Application");
    backend::ApplicationCreated();
    title_ = program_name(backend::ProgramPath());
    backend::ShowTitle(title_.str());
}

void TApplication::Initialize() {}

void TApplication::SetTitle(const AnsiString& title)
{
    title_ = title;
    backend::ShowTitle(title_.str());
}

void TApplication::Run()
{
    if (!main_form_) return;
    main_form_->Show();
    backend::RunMessageLoop();
}

TApplication::~TApplication()
{
    backend::ApplicationDestroyed();
}

void TApplication::FormCreated(TForm* form)
{
    if (!main_form_) main_form_ = form;
}

void TApplication::FormDestroyed(const TForm* form)
{
    if (main_form_ == form) main_form_ = nullptr;
}

void TApplication::ShowException(const Exception* error)
{
    const std::string text = report_text(error->Message());
    Reports& reports = *reports_;
    if (reports.showing) {
        // Further failures can arise while a report is open (its box runs a
        // message loop, or the page goes on); they are shown one after another
        // once it is closed.
        const bool known =
            text == reports.current ||
            std::find(reports.waiting.begin(), reports.waiting.end(), text) != reports.waiting.end();
        if (!known && reports.waiting.size() < MAX_WAITING_REPORTS) reports.waiting.push_back(text);
        return;
    }
    reports.waiting.push_back(text);
    ShowWaitingReports();
}

// Opens the waiting reports one after another. Where the platform's box returns
// only once it is closed, this loops; where it returns at once, the box's
// closing opens the next.
void TApplication::ShowWaitingReports()
{
    Reports& reports = *reports_;
    reports.opening = true;
    while (!reports.showing && !reports.waiting.empty()) {
        reports.current = reports.waiting.front();
        reports.waiting.pop_front();
        reports.showing = true;
        backend::ShowErrorBox(Title().str(), reports.current, [this] {
            reports_->showing = false;
            if (!reports_->opening) ShowWaitingReports();
        });
    }
    if (!reports.showing) reports.current.clear();
    reports.opening = false;
}

void TApplication::HandleException()
{
    try {
        try {
            throw;
        } catch (const Exception& error) {
            ShowException(&error);
        } catch (...) {
            const Exception unnamed("");
            ShowException(&unnamed);
        }
    } catch (...) {
        // Nothing is left to report a failure of the report itself with.
    }
}
