// Forms and the application object on Qt: a form is a top-level scroll area
// around its surface, resources come from Qt's resource system and the report is
// a QMessageBox.
#include "platform/forms.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QScrollArea>

#include "accessibility.h"
#include "backend.h"
#include "form_look.h"
#include "handle.h"
#include "platform/testing.h"
#include "widgets.h"
#include "x11_names.h"

namespace {

FormWindow* window_of(const TForm& form)
{
    // MakeForm puts a FormWindow behind each form, which is what makes this unchecked cast valid.
    // The handle's guarded pointer reads null once Qt has deleted the window.
    return static_cast<FormWindow*>(form.Handle().widget.data());
}

QFont qt_font(const Font& font)
{
    QFont made(QString::fromStdString(font.name));
    // Qt refuses a pixel size of zero or less, so a font of 0 pixels is made, and measured, as one
    // of 1 pixel.
    made.setPixelSize(std::max(1, font.pixels));
    made.setBold(font.bold);
    return made;
}

// ShowLook gives the window this same font, so TextWidth and LineHeight measure what the form
// draws with. No form, or a form whose font was never set, means the application's font.
QFont font_of(const TForm* form)
{
    return form && form->FormLook().font_set ? qt_font(form->FormLook().font) : QApplication::font();
}

QColor system_colour(SystemColour colour)
{
    const QPalette palette = QApplication::palette();
    switch (colour) {
        case SystemColour::Window:
            return palette.color(QPalette::Base);
        case SystemColour::WindowText:
            return palette.color(QPalette::WindowText);
        case SystemColour::ButtonFace:
            // Leaves the switch for the button colour below, which also serves a value that
            // matches no case.
            break;
    }
    return palette.color(QPalette::Button);
}

}  // namespace

bool backend::ReadResource(const std::string& name, std::string& bytes)
{
    QFile file(":/varnolt/" + QString::fromStdString(name));
    // On failure the caller's bytes stay as they were; only the result tells.
    if (!file.open(QIODevice::ReadOnly)) return false;
    // The bytes are copied by length, so zero bytes inside a binary resource survive.
    bytes = file.readAll().toStdString();
    return true;
}

int backend::TextWidth(const TForm* form, const std::string& text)
{
    return QFontMetrics(font_of(form)).horizontalAdvance(QString::fromStdString(text));
}

int backend::LineHeight(const TForm* form)
{
    return QFontMetrics(font_of(form)).height();
}

int backend::CellHeight(const Font& font)
{
    return QFontMetrics(qt_font(font)).height();
}

// ---------------------------------------------------------------------------

ControlHandle* backend::MakeForm(TForm& form)
{
    auto* window = new FormWindow(form);
    set_control_of(window, &form);
    // Children are parented to the surface, not the window, so that they scroll with it.
    return new ControlHandle(window, window->surface());
}

void backend::ShowLook(TForm& form)
{
    const TForm::Look& look = form.FormLook();
    QWidget* surface = form.Handle().container;
    // Starts from the surface's own palette so that only the background role changes.
    QPalette palette = surface->palette();
    palette.setColor(QPalette::Window, system_colour(look.colour));
    surface->setPalette(palette);
    window_of(form)->setFont(font_of(&form));
}

void backend::FormLoaded(TForm& form)
{
    window_of(form)->update_scroll_extent();
}

void backend::ShowForm(TForm& form)
{
    FormWindow* window = window_of(form);
    window->show();
    window->raise();
    TWinControl* first = form.FirstFocusStop();
    // A form shown again keeps the focus it had; the first stop is taken only when the window
    // remembers none.
    if (!window->focusWidget() && first) first->Handle().widget->setFocus();
    set_x11_icon_name(window, Application ? Application->Title().str() : std::string());
}

void backend::CloseForm(TForm& form)
{
    window_of(form)->close();
}

int backend::ClientWidth(const TForm& form)
{
    // The viewport leaves out the frame and any scroll bars that take up room.
    return window_of(form)->viewport()->width();
}

int backend::ClientHeight(const TForm& form)
{
    return window_of(form)->viewport()->height();
}

// Qt lays the window out in its device-independent pixels and scales them to
// the screen itself (QT_SCALE_FACTOR, the desktop's scale or Xft.dpi).
int backend::PixelsPerInch(const TForm&)
{
    return 96;
}

FrameExtent backend::FormFrame(const TForm& form, int)
{
    const QMargins frame = window_of(form)->frame_extents;
    // Both sides are summed: margins of 4 left, 4 right, 24 top and 4 bottom give {8, 28}.
    return {frame.left() + frame.right(), frame.top() + frame.bottom()};
}

// ---------------------------------------------------------------------------

std::string backend::ProgramPath()
{
    return QCoreApplication::applicationFilePath().toStdString();
}

void backend::ApplicationCreated()
{
    // The loop ends when the layer says so, not when Qt finds no window left open.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(QIcon(":/varnolt/mainicon.ico"));
    install_accessibility();
}

void backend::ApplicationDestroyed()
{
    uninstall_accessibility();
}

void backend::ShowTitle(const std::string& title)
{
    QCoreApplication::setApplicationName(QString::fromStdString(title));
    // With no main form yet there is no window to name; ShowForm passes the title on later.
    if (Application && Application->MainForm()) set_x11_icon_name(window_of(*Application->MainForm()), title);
}

void backend::RunMessageLoop()
{
    QApplication::exec();
}

void backend::EndMessageLoop()
{
    QCoreApplication::quit();
}

void backend::ShowErrorBox(const std::string& title, const std::string& text, std::function<void()> closed)
{
    QMessageBox box(QMessageBox::Critical, QString::fromStdString(title), QString::fromStdString(text),
                    QMessageBox::Ok);
    // Otherwise Qt would guess the format, and text resembling markup would lose its tags.
    box.setTextFormat(Qt::PlainText);
    // Runs a nested event loop until the box is dismissed, so timers and other events are still
    // handled meanwhile; closed is called only afterwards.
    box.exec();
    closed();
}

void platform_testing::ProcessMessages()
{
    // Handles what is pending and returns, without waiting for more.
    QCoreApplication::processEvents();
}
