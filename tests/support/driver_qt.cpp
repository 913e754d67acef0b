// The tests' driver on Qt: QTest's key and mouse events sent to the widgets
// behind the controls, their pixels grabbed, and the report's QMessageBox
// found as the active modal widget.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QBackingStore>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include "platform/src/qt/classic_style.h"
#include "platform/src/qt/handle.h"
#include "platform/src/qt/widgets.h"
#include "tests/support/driver.h"

namespace driver {

namespace {

// The control's whole widget, used for focus, activation, the frame and the wheel. Clicks, drags
// and grabs go through surface_of instead, because a form's coordinates start at its client area.
QWidget* widget_of(const TControl& control)
{
    return control.Handle().widget;
}

// What the window's next frame will show, shown at once: a reader of the
// widgets sees what the screen shows.
void present(const TControl& control)
{
    if (auto* window = dynamic_cast<FormWindow*>(control.Handle().widget->window())) window->present_now();
}

// Where a control's children and its own coordinates are: a form's client area.
QWidget* surface_of(const TControl& control)
{
    return control.Handle().container;
}

Qt::Key qt_key(Key key)
{
    switch (key) {
        case Key::Left:
            return Qt::Key_Left;
        case Key::Right:
            return Qt::Key_Right;
        case Key::Up:
            return Qt::Key_Up;
        case Key::Down:
            return Qt::Key_Down;
        case Key::PageUp:
            return Qt::Key_PageUp;
        case Key::PageDown:
            return Qt::Key_PageDown;
        case Key::Home:
            return Qt::Key_Home;
        case Key::End:
            return Qt::Key_End;
        case Key::Tab:
            return Qt::Key_Tab;
        case Key::Space:
            return Qt::Key_Space;
        case Key::Return:
            return Qt::Key_Return;
    }
    // Reached only by a value outside the enumerators, as each of them returns above.
    return Qt::Key_unknown;
}

}  // namespace

int with_application(int& argc, char** argv, const std::function<int()>& body)
{
    // The offscreen platform in the classic Windows style, as the program looks.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qt(argc, argv);
    use_classic_look();
    TApplication application;
    Application = &application;
    const int result = body();
    Application = nullptr;
    return result;
}

void show(TForm& form)
{
    form.Show();
    QWidget* window = widget_of(form);
    window->activateWindow();
    // Being exposed is awaited first, then being active; if the first wait fails the second is
    // skipped. The failure is recorded without stopping the test, which goes on with the form as
    // it is.
    if (!QTest::qWaitForWindowExposed(window) || !QTest::qWaitForWindowActive(window))
        ADD_FAILURE() << "the window did not come up";
}

// Waits for the events themselves, where QTest::qWaitFor sleeps 10 ms between
// looks; a timer wakes the wait at the deadline.
bool wait_for(const std::function<bool()>& condition, int milliseconds)
{
    const QDeadlineTimer deadline(milliseconds);
    QTimer wake;
    wake.setSingleShot(true);
    wake.start(milliseconds);
    // The condition is tested before the deadline in each round, so one that already holds
    // succeeds even with 0 milliseconds, and one made true by the last events handled still
    // counts.
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        // processEvents leaves deleteLater requests pending, so they are carried out here;
        // otherwise objects the program has let go of would live on through the wait.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

void wait(int milliseconds)
{
    QTest::qWait(milliseconds);
}

void press(Key key, Held held)
{
    QWidget* target = QApplication::focusWidget();
    if (!target) target = QApplication::activeWindow();
    Qt::KeyboardModifiers modifiers;
    modifiers.setFlag(Qt::ShiftModifier, held.shift);
    modifiers.setFlag(Qt::ControlModifier, held.ctrl);
    modifiers.setFlag(Qt::AltModifier, held.alt);
    QTest::keyClick(target, qt_key(key), modifiers);
}

void hold_key(Key key, int repeats)
{
    QWidget* target = QApplication::focusWidget();
    if (!target) target = QApplication::activeWindow();
    const QString text = key == Key::Space    ? QStringLiteral(" ")
                         : key == Key::Return ? QStringLiteral("\r")
                                              : "";
    for (int sent = 0; sent <= repeats; ++sent) {
        QKeyEvent down(QEvent::KeyPress, qt_key(key), Qt::NoModifier, text, sent > 0);
        QApplication::sendEvent(target, &down);
        QCoreApplication::processEvents();
    }
    QKeyEvent up(QEvent::KeyRelease, qt_key(key), Qt::NoModifier, text);
    QApplication::sendEvent(target, &up);
    QCoreApplication::processEvents();
}

void focus(TWinControl& control)
{
    // A closed report box need not give the activation back on every platform.
    QWidget* window = widget_of(control)->window();
    if (!window->isActiveWindow()) {
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window)) ADD_FAILURE() << "the window could not be activated";
    }
    // Comes after the activation because a widget in an inactive window does not receive the
    // keyboard focus straight away.
    widget_of(control)->setFocus();
}

bool has_focus(const TWinControl& control)
{
    // The first test keeps a missing focus widget from matching a control that has no widget, as
    // two null pointers would compare equal.
    return QApplication::focusWidget() && QApplication::focusWidget() == widget_of(control);
}

void click(const TControl& control, int x, int y)
{
    QTest::mouseClick(surface_of(control), Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
}

void hold(const TControl& control, int x, int y, int milliseconds)
{
    QTest::mousePress(surface_of(control), Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
    // Events and timers run here with the button still down, so whatever repeats or changes during
    // a long press has time to happen.
    wait(milliseconds);
    QTest::mouseRelease(surface_of(control), Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
}

void drag(const TControl& control, int from_x, int from_y, int to_x, int to_y)
{
    QWidget* target = surface_of(control);
    QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, QPoint(from_x, from_y));
    // QTest moves the pointer with no button held; a drag holds one.
    const QPointF to(to_x, to_y);
    // A move is caused by no button, hence NoButton, while the set of buttons held contains the
    // left one. Widgets tell a drag from a plain move by that second value.
    QMouseEvent move(QEvent::MouseMove, to, target->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, QPoint(to_x, to_y));
}

void turn_wheel(const TWinControl& control, int parts, int events)
{
    QWidget* target = widget_of(control);
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    for (int sent = 0; sent < events; ++sent) {
        // The parts go into the vertical angle delta, which Qt also counts in 120ths of a notch;
        // the pixel delta stays empty. With parts 30 and events 4, the widget gets four quarter
        // notches, not one whole one.
        QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, parts), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &event);
    }
}

namespace {

// Null if the widget is not a QSlider. The callers dereference the result untested, so the bar has
// to be built on one.
QSlider* slider_of(const TTrackBar& bar)
{
    return qobject_cast<QSlider*>(widget_of(bar));
}

// The thumb's place as the style lays it out for a position of the slider.
QRect handle_at(const QSlider& slider, int position)
{
    // The option is filled by hand because QSlider's own initStyleOption is protected. It also
    // lets the position be chosen freely, so travel() can ask about both ends without moving the
    // slider or sending its signals.
    QStyleOptionSlider option;
    option.initFrom(&slider);
    option.orientation = slider.orientation();
    if (slider.orientation() == Qt::Horizontal) option.state |= QStyle::State_Horizontal;
    option.minimum = slider.minimum();
    option.maximum = slider.maximum();
    option.sliderPosition = position;
    option.sliderValue = position;
    option.singleStep = slider.singleStep();
    option.pageStep = slider.pageStep();
    option.tickPosition = slider.tickPosition();
    option.tickInterval = slider.tickInterval();
    return slider.style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, &slider);
}

}  // namespace

Box thumb(const TTrackBar& bar)
{
    const QSlider& slider = *slider_of(bar);
    // sliderPosition is where the thumb is drawn; it can differ from value(), which shown_position
    // reports, while the thumb is dragged with tracking off.
    const QRect handle = handle_at(slider, slider.sliderPosition());
    return {handle.x(), handle.y(), handle.width(), handle.height()};
}

Travel travel(const TTrackBar& bar)
{
    const QSlider& slider = *slider_of(bar);
    const QRect first = handle_at(slider, slider.minimum()), last = handle_at(slider, slider.maximum());
    // Halves are rounded down as in Box::centre_x, so the two can be compared: a thumb at x 20 and
    // 11 wide has its centre at 25.
    return {first.x() + first.width() / 2, last.x() + last.width() / 2};
}

int shown_position(const TTrackBar& bar)
{
    return slider_of(bar)->value();
}

// What the screen shows of the window is its backing store's image: a widget's
// own grab would paint it anew and miss what its window shows.
Image grab(const TWinControl& control)
{
    // A frame shows the lamps it turns on and off; Qt marks them for painting
    // by events it posts, which the next frame paints.
    present(control);
    QCoreApplication::processEvents();
    present(control);
    QWidget* surface = surface_of(control);
    const auto* image = dynamic_cast<const QImage*>(surface->window()->backingStore()->paintDevice());
    if (!image) {
        ADD_FAILURE() << "the window paints into no image";
        return {};
    }
    const qreal scale = image->devicePixelRatio();
    const QRect area(surface->mapTo(surface->window(), QPoint()) * scale, surface->size() * scale);
    const QImage shown = image->copy(area).convertToFormat(QImage::Format_RGB32);
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) pixels.push_back(shown.pixel(x, y) & 0xFFFFFFU);
    }
    return {shown.width(), shown.height(), std::move(pixels), scale};
}

// Qt paints a widget where its children leave it uncovered: the colour goes
// there on the form's client area.
void paint_over(const TForm& form, std::uint32_t colour)
{
    present(form);
    QWidget* surface = surface_of(form);
    QRegion uncovered(surface->rect());
    for (const QObject* child : surface->children()) {
        const auto* widget = qobject_cast<const QWidget*>(child);
        if (widget && !widget->isHidden()) uncovered -= widget->geometry();
    }
    uncovered.translate(surface->mapTo(surface->window(), QPoint()));
    QBackingStore* store = surface->window()->backingStore();
    store->beginPaint(uncovered);
    {
        QPainter painter(store->paintDevice());
        for (const QRect& rect : uncovered) painter.fillRect(rect, QColor::fromRgb(colour));
    }
    store->endPaint();
}

namespace {

// The roles a screen reader is told, as the tests name them; empty for the
// others, which only hold what is below them.
std::string role_name(QAccessible::Role role)
{
    switch (role) {
        case QAccessible::Grouping:
            return "group";
        case QAccessible::Slider:
            return "slider";
        case QAccessible::CheckBox:
            return "check box";
        case QAccessible::Button:
            return "button";
        case QAccessible::StaticText:
            return "text";
        case QAccessible::Graphic:
            return "image";
        default:
            return {};
    }
}

void collect(QAccessibleInterface& node, std::vector<Accessible>& found)
{
    for (int i = 0; i < node.childCount(); ++i) {
        QAccessibleInterface* child = node.child(i);
        if (!child || child->state().invisible) continue;
        const std::string role = role_name(child->role());
        if (!role.empty())
            found.push_back({role, child->text(QAccessible::Name).toStdString(),
                             role == "image" ? child->text(QAccessible::Description).toStdString() : ""});
        collect(*child, found);
    }
}

}  // namespace

const bool label_naming_a_control_is_text = true;

std::vector<Accessible> accessible_tree(const TForm& form)
{
    present(form);
    std::vector<Accessible> found;
    if (QAccessibleInterface* root = QAccessible::queryAccessibleInterface(widget_of(form)))
        collect(*root, found);
    return found;
}

Frame frame_of(const TForm& form)
{
    const QWidget* window = widget_of(form);
    return {window->windowTitle().toStdString(), window->frameGeometry().width(),
            window->frameGeometry().height()};
}

struct Every::Clock {
    QTimer timer;
};

Every::Every(int milliseconds, std::function<void()> action) : clock_(std::make_unique<Clock>())
{
    // The connection belongs to the timer, so destroying the Clock stops the ticks and releases
    // the action.
    QObject::connect(&clock_->timer, &QTimer::timeout, std::move(action));
    clock_->timer.start(milliseconds);
}

// Defined here, where Clock is complete, because unique_ptr needs the full type to delete it.
Every::~Every() = default;

namespace {
QMessageBox* open_box()
{
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // The cast gives null both for no modal widget and for one of another kind, so other dialogs
    // are left alone.
    return box && box->isVisible() ? box : nullptr;
}
}  // namespace

bool ReportCatcher::read_open_box(Report& report)
{
    const QMessageBox* box = open_box();
    if (!box) return false;
    report = {box->windowTitle().toStdString(), box->text().toStdString(),
              box->icon() == QMessageBox::Critical, static_cast<int>(box->buttons().size())};
    return true;
}

void ReportCatcher::close_open_box()
{
    // Relies on look() having just found the box: it must still be open and have an OK button.
    open_box()->button(QMessageBox::Ok)->click();
}

}  // namespace driver
