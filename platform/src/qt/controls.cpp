// The controls on Qt: each is a widget of its own, placed at its bounds in its
// parent's widget; the layer keeps the state and the widget shows it.
#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <cstdint>
#include <cstring>
#include <utility>

#include "backend.h"
#include "handle.h"
#include "input.h"
#include "widgets.h"

namespace {

// The bytes are decoded as UTF-8; a sequence that is not valid UTF-8 comes out as replacement
// characters, not as an error.
QString to_qt(const AnsiString& text)
{
    return QString::fromStdString(text.str());
}

// The cast is unchecked: Widget must be the class that the control's Make function created, or a
// base of it, as ShowRange asks for QSlider where MakeTrackBar built a TrackBarWidget.
template <class Widget>
Widget* widget_of(const TControl& control)
{
    return static_cast<Widget*>(control.Handle().widget.data());
}

// The widget starts without a parent, so it stays hidden until ShowParent places it. With no
// second argument to ControlHandle, the widget is also the container for its children.
// ReleaseControl later deletes both the widget and the handle.
ControlHandle* make(TControl& control, QWidget* widget)
{
    set_control_of(widget, &control);
    return new ControlHandle(widget);
}

}  // namespace

void set_control_of(QWidget* widget, TControl* control)
{
    // The pointer travels as void*, so it must go in as exactly a TControl* and come out as one; a
    // pointer to a derived class stored directly could come back shifted. Callers that need a
    // narrower class use dynamic_cast on what control_of returns.
    widget->setProperty("varnolt.control", QVariant::fromValue(static_cast<void*>(control)));
}

TControl* control_of(const QObject* object)
{
    // A widget without the property yields an empty QVariant, which reads as null, so Qt's own
    // inner widgets and released controls both look like "no control".
    return object ? static_cast<TControl*>(object->property("varnolt.control").value<void*>()) : nullptr;
}

// ---------------------------------------------------------------------------

void backend::ReleaseControl(ControlHandle* handle)
{
    // A parent widget deletes its children first; the pointer then reads null.
    if (handle->widget) set_control_of(handle->widget, nullptr);
    // Deleting null does nothing, so a widget already taken down by its parent needs no branch.
    // The link was cleared first so that events sent during the deletion find no control.
    delete handle->widget.data();
    delete handle;
}

void backend::ShowParent(TControl& control, TWinControl*)
{
    QWidget* widget = control.Handle().widget;
    if (!widget) return;
    TWinControl* parent = control.Parent();
    // The order matters: setParent hides the widget and the geometry counts from the new parent,
    // so bounds and visibility must be set again afterwards.
    widget->setParent(parent ? parent->Handle().container.data() : nullptr);
    widget->setGeometry(control.Left(), control.Top(), control.Width(), control.Height());
    widget->setVisible(control.Visible() && parent);  // a control with no parent waits hidden
}

void backend::ShowBounds(TControl& control)
{
    // A form's bounds include the window frame, while Qt sizes a window without it. The outer size
    // is therefore stored first, and apply_outer_size takes the frame off it.
    if (auto* window = dynamic_cast<FormWindow*>(control.Handle().widget.data())) {
        window->move(control.Left(), control.Top());
        window->outer_size = QSize(control.Width(), control.Height());
        window->apply_outer_size();
        return;
    }
    control.Handle().widget->setGeometry(control.Left(), control.Top(), control.Width(), control.Height());
}

namespace {

void show_visible_now(TControl& control)
{
    if (control.Parent() || dynamic_cast<FormWindow*>(control.Handle().widget.data()))
        control.Handle().widget->setVisible(control.Visible());
}

void show_caption_now(TControl& control)
{
    const QString text = to_qt(control.Caption());
    QWidget* widget = control.Handle().widget;
    if (auto* label = qobject_cast<QLabel*>(widget))
        label->setText(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(widget))
        button->setText(text);
    else if (auto* group = qobject_cast<QGroupBox*>(widget))
        group->setTitle(text);
    else
        widget->setWindowTitle(text);
}

// The window that tells a non-windowed control's changes to its widget with
// its frames; none for the others, whose widgets are told at once.
FormWindow* frame_window_of(const TControl& control)
{
    QWidget* widget = control.Handle().widget;
    if (!widget || is_windowed(widget) || !control.Parent()) return nullptr;
    return dynamic_cast<FormWindow*>(widget->window());
}

}  // namespace

void show_control_state(QWidget* widget)
{
    TControl* control = control_of(widget);
    if (!control) return;
    show_visible_now(*control);
    if (qobject_cast<QLabel*>(widget)) show_caption_now(*control);
}

void backend::ShowVisible(TControl& control)
{
    if (FormWindow* window = frame_window_of(control))
        window->show_with_frame(control.Handle().widget);
    else
        show_visible_now(control);
}

void backend::ShowCaption(TControl& control)
{
    if (FormWindow* window = frame_window_of(control))
        window->show_with_frame(control.Handle().widget);
    else
        show_caption_now(control);
}

void backend::ShowName(TControl& control)
{
    control.Handle().widget->setObjectName(to_qt(control.Name()));
}

void backend::ShowAccessibleName(const TControl& control, const std::string& name)
{
    control.Handle().widget->setAccessibleName(QString::fromStdString(name));
}

void backend::MoveFocus(TWinControl& control)
{
    // Giving Tab as the reason makes the widget treat this as focus gained from the keyboard.
    control.Handle().widget->setFocus(Qt::TabFocusReason);
}

void backend::InvalidateSurface(TWinControl& control)
{
    QWidget* container = control.Handle().container;
    // Inside a form the surface joins the form's own list of due surfaces and is painted with the
    // next frame; elsewhere Qt's ordinary update has to do.
    if (auto* window = dynamic_cast<FormWindow*>(container->window()))
        window->invalidate_surface(container);
    else
        container->update();
}

void backend::UpdateSurface(TWinControl& control)
{
    QWidget* container = control.Handle().container;
    // This paints only a surface that InvalidateSurface has marked and that is still waiting;
    // otherwise paint_surface_now finds no entry and does nothing.
    if (auto* window = dynamic_cast<FormWindow*>(container->window())) window->paint_surface_now(container);
}

ControlHandle* backend::MakeGroupBox(TGroupBox& box)
{
    return make(box, new QGroupBox);
}

// ---------------------------------------------------------------------------

ControlHandle* backend::MakeTrackBar(TTrackBar& bar)
{
    auto* slider = new TrackBarWidget;
    slider->setFocusPolicy(Qt::StrongFocus);
    // Every action of the operator, even one that leaves the position where it
    // is (a step past an end), is a change; the slider's position is then the
    // one the action moved it to.
    QObject::connect(slider, &QSlider::actionTriggered, slider,
                     [&bar, slider] { PlatformInput::TrackBarMoved(bar, slider->sliderPosition()); });
    // A value set on the slider itself, as an assistive technology sets it.
    QObject::connect(slider, &QSlider::valueChanged, slider, [&bar](int value) {
        if (value != bar.Position()) PlatformInput::TrackBarMoved(bar, value);
    });
    return make(bar, slider);
}

void backend::ShowRange(TTrackBar& bar)
{
    auto* slider = widget_of<QSlider>(bar);
    // setRange may clamp the old value and emit valueChanged, which would send a half-updated
    // position back to the layer as if the operator had scrolled.
    const QSignalBlocker quiet(slider);
    // The range goes before the value because setValue clamps to the range in force. Going from
    // 0..10 to 0..100 with position 50, setting the value first would leave the slider at 10.
    slider->setRange(bar.Min(), bar.Max());
    slider->setTickInterval(bar.Frequency());
    slider->setSingleStep(bar.LineSize());
    slider->setPageStep(bar.PageSize());
    slider->setValue(bar.Position());
}

void backend::ShowPosition(TTrackBar& bar)
{
    auto* slider = widget_of<QSlider>(bar);
    const QSignalBlocker quiet(slider);
    slider->setValue(bar.Position());
}

void backend::ShowLook(TTrackBar& bar)
{
    auto* slider = widget_of<TrackBarWidget>(bar);
    slider->setOrientation(bar.Orientation() == trHorizontal ? Qt::Horizontal : Qt::Vertical);
    // A tick style of tsNone wins over any tick marks setting. On a vertical slider Qt takes
    // TicksAbove as left and TicksBelow as right.
    slider->setTickPosition(bar.TickStyle() == tsNone      ? QSlider::NoTicks
                            : bar.TickMarks() == tmTopLeft ? QSlider::TicksAbove
                            : bar.TickMarks() == tmBoth    ? QSlider::TicksBothSides
                                                           : QSlider::TicksBelow);
    // thumb_visible is a plain field that paintEvent reads, so the repaint has to be asked for by
    // hand.
    slider->thumb_visible = bar.SliderVisible();
    slider->update();
}

// ---------------------------------------------------------------------------

ControlHandle* backend::MakeImage(TImage& image)
{
    return make(image, new ImageWidget);
}

void backend::ShowPicture(TImage& image, BitmapPixels shown)
{
    // The pixels are 0xAARRGGBB, as the format holds them.
    QImage picture;
    // Without pixels the picture stays a null QImage, for which ImageWidget::paintEvent draws
    // nothing.
    if (!shown.pixels.empty()) {
        picture = QImage(shown.width, shown.height, QImage::Format_ARGB32);
        // Each row is copied into memory the QImage owns, so the widget does not depend on the
        // caller's pixels afterwards. With a width of 32, row 2 starts at pixel 64 and takes 128
        // bytes; pixels must hold width times height entries.
        for (int y = 0; y < shown.height; ++y)
            std::memcpy(picture.scanLine(y),
                        &shown.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(shown.width)],
                        static_cast<std::size_t>(shown.width) * sizeof(std::uint32_t));
    }
    auto* widget = widget_of<ImageWidget>(image);
    widget->image = std::move(picture);
    widget->update();
}

// ---------------------------------------------------------------------------

ControlHandle* backend::MakeLabel(TLabel& label)
{
    auto* widget = new LabelWidget;
    // A label fills its bounds with its parent's colour under its text: opaque
    // to Qt, which then paints a changed readout without its parent beneath.
    widget->setAutoFillBackground(true);
    widget->setTextFormat(Qt::PlainText);
    widget->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return make(label, widget);
}

// The label stays in Qt's tree as text, as in the platform's own dialogs.
void backend::ShowNamesControl(const TLabel&, const TControl*) {}

// ---------------------------------------------------------------------------

ControlHandle* backend::MakeCheckBox(TCheckBox& box)
{
    auto* widget = new CheckBoxWidget;
    QObject::connect(widget, &QCheckBox::toggled, widget,
                     [&box](bool checked) { PlatformInput::Toggled(box, checked); });
    return make(box, widget);
}

void backend::ShowChecked(TCheckBox& box)
{
    // Signals are not blocked here: when the state really changes, toggled fires and
    // PlatformInput::Toggled hears of this change as it does of a click. Setting the state it
    // already has emits nothing.
    widget_of<QCheckBox>(box)->setChecked(box.Checked());
}

ControlHandle* backend::MakeButton(TButton& button)
{
    auto* widget = new ButtonWidget;
    // With auto-default on, QPushButton answers Return and Enter with a click of its own; off,
    // that path is closed.
    widget->setAutoDefault(false);
    QObject::connect(widget, &QPushButton::clicked, widget, [&button] { PlatformInput::Clicked(button); });
    return make(button, widget);
}
