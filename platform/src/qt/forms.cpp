// Forms and the application object on Qt: a form is a top-level scroll area
// around its surface, resources come from Qt's resource system and the report is
// a QMessageBox.
#include "platform/forms.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QScrollArea>

#include "accessibility.h"
#include "backend.h"
#include "handle.h"
#include "platform/testing.h"
#include "widgets.h"
#include "x11_names.h"

namespace {

FormWindow* window_of(const TForm* form)
{
    return static_cast<FormWindow*>(form->Handle().widget.data());
}

std::unique_ptr<ControlHandle> make_form_handle()
{
    auto* window = new FormWindow;
    return std::make_unique<ControlHandle>(window, window->surface());
}

}  // namespace

bool backend::ReadResource(const std::string& name, std::string& bytes)
{
    QFile file(":/varnolt/" + QString::fromStdString(name));
    if (!file.open(QIODevice::ReadOnly)) return false;
    bytes = file.readAll().toStdString();
    return true;
}

void backend::FormLoaded(TForm& form, const std::vector<TWinControl*>& focus_order)
{
    for (std::size_t i = 1; i < focus_order.size(); ++i)
        QWidget::setTabOrder(focus_order[i - 1]->Handle().widget, focus_order[i]->Handle().widget);
    FormWindow* window = window_of(&form);
    window->first_focus = focus_order.empty() ? nullptr : focus_order.front()->Handle().widget.data();
    name_controls_for_accessibility(form);
    window->update_scroll_extent();
}

// ---------------------------------------------------------------------------

TForm::TForm(TComponent* owner) : TWinControl(owner, make_form_handle()) {}

TForm::~TForm()
{
    if (Application) Application->FormDestroyed(this);
    // The owned controls go first, while the window they live in still exists.
    while (ComponentCount() > 0) delete Components(ComponentCount() - 1);
}

void TForm::Show()
{
    FormWindow* window = window_of(this);
    window->show();
    window->raise();
    if (!window->focusWidget() && window->first_focus) window->first_focus->setFocus();
    set_x11_icon_name(window, Application ? Application->Title().str() : std::string());
}

void TForm::Close()
{
    window_of(this)->close();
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

void backend::ApplicationCreated()
{
    QApplication::setWindowIcon(QIcon(":/varnolt/mainicon.ico"));
    QApplication::setApplicationName(QFileInfo(QCoreApplication::applicationFilePath()).baseName());
    install_accessibility();
}

void backend::ApplicationDestroyed()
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
    if (main_form_) set_x11_icon_name(window_of(main_form_), title.str());
}

void TApplication::Run()
{
    if (!main_form_) return;
    main_form_->Show();
    QApplication::exec();
}

void backend::ShowErrorBox(const std::string& title, const std::string& text, std::function<void()> closed)
{
    QMessageBox box(QMessageBox::Critical, QString::fromStdString(title), QString::fromStdString(text),
                    QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.exec();
    closed();
}

void platform_testing::ProcessMessages()
{
    QCoreApplication::processEvents();
}
