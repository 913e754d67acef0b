/*
 * Puts forms and the application object on top of Qt: a form drives a FormWindow held in its
 * control handle, and the application keeps the title, the main form and a queue of error reports.
 * A form's layout text comes from a program resource and is matched to the form through the names
 * in a FormPublication. The first form created becomes the main one, which Run needs before it
 * shows anything and enters Qt's loop. HandleException passes what it catches to ShowException,
 * which shows one box at a time.
 */
#include "platform/forms.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QScrollArea>
#include <deque>

#include "accessibility.h"
#include "handle.h"
#include "platform/testing.h"
#include "widgets.h"
#include "x11_names.h"

TApplication* Application = nullptr;

namespace {

std::function<void()> layout_load_hook;

FormWindow* window_of(const TForm* form)
{
    // The cast holds because the TForm constructor takes its handle from make_form_handle, whose
    // widget is a FormWindow.
    return static_cast<FormWindow*>(form->Handle().widget.data());
}

std::unique_ptr<ControlHandle> make_form_handle()
{
    auto* window = new FormWindow;
    return std::make_unique<ControlHandle>(window, window->surface());
}

}  // namespace

void platform_testing::SetLayoutLoadHook(std::function<void()> hook)
{
    layout_load_hook = std::move(hook);
}

// The pointer leads into the map, so it lasts no longer than the publication; an unknown name
// gives null.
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

// ---------------------------------------------------------------------------

TForm::TForm(TComponent* owner) : TWinControl(owner, make_form_handle()) {}

TForm::~TForm()
{
    // Clears main_form_ if this was the main form, so that a later SetTitle or Run finds null and
    // not a destroyed form.
    if (Application) Application->FormDestroyed(this);
    // The owned controls go first, while the window they live in still exists.
    while (ComponentCount() > 0) delete Components(ComponentCount() - 1);
}

void TForm::Show()
{
    FormWindow* window = window_of(this);
    window->show();
    window->raise();
    // Focus is set only when no control in the window has it yet, so showing the form again keeps
    // the operator's place.
    if (!window->focusWidget() && window->first_focus) window->first_focus->setFocus();
    set_x11_icon_name(window, Application ? Application->Title().str() : std::string());
}

void TForm::Close()
{
    window_of(this)->close();
}

void TForm::LoadLayout(const std::string& class_name, const FormPublication& published)
{
    if (layout_load_hook) layout_load_hook();
    // The resource is named by the class name in capitals: "TForm1" is read from :/varnolt/TFORM1.
    QFile file(":/varnolt/" + QString::fromStdString(class_name).toUpper());
    if (!file.open(QIODevice::ReadOnly)) throw Exception("no layout resource for class " + class_name);
    LoadLayoutText(file.readAll().toStdString(), class_name, published);
}

void TForm::SetColor(const std::string& colour_name)
{
    QWidget* surface = Handle().container;
    QPalette palette = surface->palette();
    if (colour_name == "clBtnFace") {
        palette.setColor(QPalette::Window, palette.color(QPalette::Button));
    } else if (colour_name == "clWindow") {
        palette.setColor(QPalette::Window, palette.color(QPalette::Base));
    } else {
        throw Exception("unknown colour " + colour_name);
    }
    surface->setPalette(palette);
}

void TForm::SetFont(const std::string& name, int height, bool bold)
{
    QFont font(QString::fromStdString(name));
    // A negative height is the character height in pixels, the em size.
    font.setPixelSize(std::max(1, height < 0 ? -height : height));
    font.setBold(bold);
    window_of(this)->setFont(font);
}

int TForm::ClientWidth() const
{
    return window_of(this)->viewport()->width();
}
int TForm::ClientHeight() const
{
    return window_of(this)->viewport()->height();
}

// ---------------------------------------------------------------------------

struct TApplication::Reports {
    bool showing = false;
    std::string current;
    std::deque<std::string> waiting;
};

namespace {

constexpr std::size_t MAX_WAITING_REPORTS = 8;

QString report_text(const AnsiString& message)
{
    std::string text = message.str();
    // A message ending in "e" (101) gets a full stop, as "." is 46; one ending in "!" (33) or "."
    // does not. The cast keeps bytes from 128 up from counting as negative where char is signed.
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') text += '.';
    return QString::fromStdString(text);
}

}  // namespace

TApplication::TApplication() : TComponent(nullptr), reports_(std::make_unique<Reports>())
{
    SetName("Application");
    QApplication::setWindowIcon(QIcon(":/varnolt/mainicon.ico"));
    // The application name doubles as the title, so until SetTitle is called the title is the
    // executable's name up to its first dot.
    QApplication::setApplicationName(QFileInfo(QCoreApplication::applicationFilePath()).baseName());
    install_accessibility();
}

TApplication::~TApplication()
{
    uninstall_accessibility();
}

void TApplication::Initialize() {}

AnsiString TApplication::Title() const
{
    return QCoreApplication::applicationName().toStdString();
}

void TApplication::SetTitle(const AnsiString& title)
{
    QCoreApplication::setApplicationName(QString::fromStdString(title.str()));
    // Before the main form exists there is no window to name; Show passes the title on later.
    if (main_form_) set_x11_icon_name(window_of(main_form_), title.str());
}

void TApplication::FormCreated(TForm* form)
{
    if (!main_form_) main_form_ = form;
}

void TApplication::FormDestroyed(const TForm* form)
{
    if (main_form_ == form) main_form_ = nullptr;
}

void TApplication::Run()
{
    if (!main_form_) return;
    main_form_->Show();
    QApplication::exec();
}

void TApplication::ShowException(const Exception* error)
{
    const std::string text = report_text(error->Message()).toStdString();
    Reports& reports = *reports_;
    if (reports.showing) {
        // The open report runs its own message loop, in which further failures
        // can arise; they are shown one after another once it is closed.
        const bool known =
            text == reports.current ||
            std::find(reports.waiting.begin(), reports.waiting.end(), text) != reports.waiting.end();
        // With eight reports waiting a further one is dropped, so a handler that keeps failing
        // cannot grow the queue without end.
        if (!known && reports.waiting.size() < MAX_WAITING_REPORTS) reports.waiting.push_back(text);
        return;
    }
    reports.showing = true;
    reports.waiting.push_back(text);
    while (!reports.waiting.empty()) {
        reports.current = reports.waiting.front();
        reports.waiting.pop_front();
        QMessageBox box(QMessageBox::Critical, Title().c_str(), QString::fromStdString(reports.current),
                        QMessageBox::Ok);
        // Keeps Qt from reading markup in a message as rich text.
        box.setTextFormat(Qt::PlainText);
        box.exec();
    }
    reports.current.clear();
    reports.showing = false;
}

void TApplication::HandleException()
{
    try {
        try {
            // Rethrows the exception being handled to sort it by type, so this must be called
            // while one is being handled; with none active the program terminates.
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
