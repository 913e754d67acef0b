#include "platform/controls.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <cstdint>
#include <cstring>
#include <utility>

#include "backend.h"
#include "handle.h"
#include "widgets.h"

namespace {

QString to_qt(const AnsiString& text)
{
    return QString::fromStdString(text.str());
}

template <class Widget>
Widget* widget_of(const TControl* control)
{
    return static_cast<Widget*>(control->Handle().widget.data());
}

// The arrow keys move the focus within the control's parent.
QWidget* arrow_key_target(const TWinControl& control, bool forward)
{
    const TWinControl* next = backend::ArrowKeyTarget(control, forward);
    return next ? next->Handle().widget.data() : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------

TControl::TControl(TComponent* owner, std::unique_ptr<ControlHandle> handle)
    : TComponent(owner), handle_(std::move(handle))
{
}

TControl::~TControl()
{
    // A parent widget deletes its children first; the pointer then reads null.
    delete handle_->widget.data();
}

// A form's bounds are those of the whole window, frame included; until a window
// manager has framed it, the frame is an assumed one.
namespace {
QRect bounds_of(const QWidget* widget)
{
    if (const auto* window = dynamic_cast<const FormWindow*>(widget))
        return QRect(window->frameGeometry().topLeft(), window->outer_size);
    return widget->geometry();
}
}  // namespace

int TControl::Left() const
{
    return bounds_of(handle_->widget).x();
}
int TControl::Top() const
{
    return bounds_of(handle_->widget).y();
}
int TControl::Width() const
{
    return bounds_of(handle_->widget).width();
}
int TControl::Height() const
{
    return bounds_of(handle_->widget).height();
}

void TControl::SetBounds(int left, int top, int width, int height)
{
    if (auto* window = dynamic_cast<FormWindow*>(handle_->widget.data())) {
        window->move(left, top);
        window->outer_size = QSize(std::max(0, width), std::max(0, height));
        window->apply_outer_size();
        return;
    }
    handle_->widget->setGeometry(left, top, std::max(0, width), std::max(0, height));
}

void TControl::SetVisible(bool visible)
{
    if (visible == visible_) return;
    visible_ = visible;
    handle_->widget->setVisible(visible);
}

void TControl::SetParent(TWinControl* parent)
{
    parent_ = parent;
    const QRect bounds = handle_->widget->geometry();
    handle_->widget->setParent(parent ? parent->Handle().container.data() : nullptr);
    handle_->widget->setGeometry(bounds);
    handle_->widget->setVisible(visible_);
}

AnsiString TControl::Caption() const
{
    QWidget* widget = handle_->widget;
    if (auto* label = qobject_cast<QLabel*>(widget)) return label->text().toStdString();
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) return button->text().toStdString();
    if (auto* group = qobject_cast<QGroupBox*>(widget)) return group->title().toStdString();
    return widget->windowTitle().toStdString();
}

void TControl::SetCaption(const AnsiString& caption)
{
    const QString text = to_qt(caption);
    QWidget* widget = handle_->widget;
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        if (label->text() == text) return;
        label->setText(text);
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        if (button->text() == text) return;
        button->setText(text);
    } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
        if (group->title() == text) return;
        group->setTitle(text);
    } else {
        if (widget->windowTitle() == text) return;
        widget->setWindowTitle(text);
    }
    CaptionChanged();
}

void TControl::SetName(const AnsiString& name)
{
    TComponent::SetName(name);
    handle_->widget->setObjectName(QString::fromStdString(name.str()));
}

// ---------------------------------------------------------------------------

void TWinControl::Invalidate()
{
    QWidget* container = Handle().container;
    if (auto* window = dynamic_cast<FormWindow*>(container->window()))
        window->invalidate_surface(container);
    else
        container->update();
}

void TWinControl::Update()
{
    QWidget* container = Handle().container;
    if (auto* window = dynamic_cast<FormWindow*>(container->window())) window->paint_surface_now(container);
}

TGroupBox::TGroupBox(TComponent* owner) : TWinControl(owner, std::make_unique<ControlHandle>(new QGroupBox))
{
}

// ---------------------------------------------------------------------------

TTrackBar::TTrackBar(TComponent* owner)
    : TWinControl(owner, std::make_unique<ControlHandle>(new TrackBarWidget))
{
    auto* slider = widget_of<TrackBarWidget>(this);
    slider->setRange(0, 10);
    slider->setTickPosition(QSlider::TicksBelow);
    slider->setTickInterval(1);
    slider->setSingleStep(1);
    slider->setPageStep(2);
    slider->setFocusPolicy(Qt::StrongFocus);
    QObject::connect(slider, &QSlider::valueChanged, slider, [this] { Changed(); });
    // An action that leaves the position where it is, such as a step past an end,
    // changes no value but is still a change notification.
    QObject::connect(slider, &QSlider::actionTriggered, slider, [this, slider] {
        if (slider->sliderPosition() == slider->value()) Changed();
    });
}

int TTrackBar::Min() const
{
    return widget_of<QSlider>(this)->minimum();
}
int TTrackBar::Max() const
{
    return widget_of<QSlider>(this)->maximum();
}
int TTrackBar::Position() const
{
    return widget_of<QSlider>(this)->value();
}
void TTrackBar::SetMin(int min)
{
    widget_of<QSlider>(this)->setMinimum(min);
}
void TTrackBar::SetMax(int max)
{
    widget_of<QSlider>(this)->setMaximum(max);
}
void TTrackBar::SetPosition(int position)
{
    widget_of<QSlider>(this)->setValue(position);
}
int TTrackBar::Frequency() const
{
    return widget_of<QSlider>(this)->tickInterval();
}
void TTrackBar::SetFrequency(int frequency)
{
    widget_of<QSlider>(this)->setTickInterval(frequency);
}
int TTrackBar::LineSize() const
{
    return widget_of<QSlider>(this)->singleStep();
}
void TTrackBar::SetLineSize(int line_size)
{
    widget_of<QSlider>(this)->setSingleStep(line_size);
}
int TTrackBar::PageSize() const
{
    return widget_of<QSlider>(this)->pageStep();
}
void TTrackBar::SetPageSize(int page_size)
{
    widget_of<QSlider>(this)->setPageStep(page_size);
}

TTrackBarOrientation TTrackBar::Orientation() const
{
    return widget_of<QSlider>(this)->orientation() == Qt::Horizontal ? trHorizontal : trVertical;
}

void TTrackBar::SetOrientation(TTrackBarOrientation orientation)
{
    widget_of<QSlider>(this)->setOrientation(orientation == trHorizontal ? Qt::Horizontal : Qt::Vertical);
}

TTickMark TTrackBar::TickMarks() const
{
    switch (widget_of<QSlider>(this)->tickPosition()) {
        case QSlider::TicksAbove:
            return tmTopLeft;
        case QSlider::TicksBothSides:
            return tmBoth;
        default:
            return tmBottomRight;
    }
}

void TTrackBar::SetTickMarks(TTickMark tick_marks)
{
    auto* slider = widget_of<QSlider>(this);
    if (slider->tickPosition() == QSlider::NoTicks) return;  // tsNone stays
    slider->setTickPosition(tick_marks == tmTopLeft ? QSlider::TicksAbove
                            : tick_marks == tmBoth  ? QSlider::TicksBothSides
                                                    : QSlider::TicksBelow);
}

TTickStyle TTrackBar::TickStyle() const
{
    return widget_of<QSlider>(this)->tickPosition() == QSlider::NoTicks ? tsNone : tsAuto;
}

void TTrackBar::SetTickStyle(TTickStyle tick_style)
{
    auto* slider = widget_of<QSlider>(this);
    if (tick_style == tsNone) {
        slider->setTickPosition(QSlider::NoTicks);
    } else if (slider->tickPosition() == QSlider::NoTicks) {
        slider->setTickPosition(QSlider::TicksBelow);
    }
}

bool TTrackBar::SliderVisible() const
{
    return widget_of<TrackBarWidget>(this)->thumb_visible;
}

void TTrackBar::SetSliderVisible(bool visible)
{
    auto* slider = widget_of<TrackBarWidget>(this);
    if (slider->thumb_visible == visible) return;
    slider->thumb_visible = visible;
    slider->update();
}

// ---------------------------------------------------------------------------

TImage::TImage(TComponent* owner) : TControl(owner, std::make_unique<ControlHandle>(new ImageWidget)) {}

void backend::ShowPicture(TImage& image, BitmapPixels shown)
{
    // The pixels are 0xAARRGGBB, as the format holds them.
    QImage picture;
    if (!shown.pixels.empty()) {
        picture = QImage(shown.width, shown.height, QImage::Format_ARGB32);
        for (int y = 0; y < shown.height; ++y)
            std::memcpy(picture.scanLine(y),
                        &shown.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(shown.width)],
                        static_cast<std::size_t>(shown.width) * sizeof(std::uint32_t));
    }
    auto* widget = widget_of<ImageWidget>(&image);
    widget->image = std::move(picture);
    widget->update();
}

// ---------------------------------------------------------------------------

TLabel::TLabel(TComponent* owner) : TControl(owner, std::make_unique<ControlHandle>(new LabelWidget))
{
    auto* label = widget_of<LabelWidget>(this);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void TLabel::SetAutoSize(bool auto_size)
{
    auto_size_ = auto_size;
    CaptionChanged();
}

void TLabel::CaptionChanged()
{
    if (!auto_size_) return;
    auto* label = widget_of<LabelWidget>(this);
    label->resize(label->text_width(label->text()), label->fontMetrics().height());
}

// ---------------------------------------------------------------------------

TCheckBox::TCheckBox(TComponent* owner)
    : TWinControl(owner, std::make_unique<ControlHandle>(new CheckBoxWidget))
{
    auto* box = widget_of<CheckBoxWidget>(this);
    box->arrow_keys.target = [this](bool forward) { return arrow_key_target(*this, forward); };
    QObject::connect(box, &QCheckBox::toggled, box, [this] { Click(); });
}

bool TCheckBox::Checked() const
{
    return widget_of<QCheckBox>(this)->isChecked();
}
void TCheckBox::SetChecked(bool checked)
{
    widget_of<QCheckBox>(this)->setChecked(checked);
}

TButton::TButton(TComponent* owner) : TWinControl(owner, std::make_unique<ControlHandle>(new ButtonWidget))
{
    auto* button = widget_of<ButtonWidget>(this);
    button->setAutoDefault(false);
    button->arrow_keys.target = [this](bool forward) { return arrow_key_target(*this, forward); };
    QObject::connect(button, &QPushButton::clicked, button, [this] { Click(); });
}
