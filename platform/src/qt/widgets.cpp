#include "widgets.h"

#include "accessibility.h"
#include "handle.h"
#include "input.h"

#include <QBackingStore>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QStyleOptionSlider>
#include <QStylePainter>
#include <QWheelEvent>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <utility>

TrackBarWidget::TrackBarWidget(QWidget* parent) : QSlider(Qt::Horizontal, parent) {}

// The position whose thumb would stand centred at x.
int TrackBarWidget::value_under(int x) const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    // The thumb's left edge travels only the groove's width less its own. With a groove of 210 at
    // 0, a thumb of 10 and a range of 0 to 100, x = 105 gives 100 of 200, so 50. An x past either
    // end yields the minimum or maximum.
    return QStyle::sliderValueFromPosition(minimum(), maximum(), x - handle.width() / 2 - groove.x(),
                                           groove.width() - handle.width(), false);
}

void TrackBarWidget::mousePressEvent(QMouseEvent* event)
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QPoint at = event->position().toPoint();
    auto* bar = dynamic_cast<TTrackBar*>(control_of(this));
    // Only a left press on the channel belongs to the layer; dragging the thumb and the other
    // buttons stay with QSlider.
    if (!bar || event->button() != Qt::LeftButton ||
        style()->hitTestComplexControl(QStyle::CC_Slider, &option, at, this) != QStyle::SC_SliderGroove)
        return QSlider::mousePressEvent(event);
    event->accept();
    // From here until the release, moves go to the layer and not to QSlider, which never saw the
    // press.
    channel_held = true;
    PlatformInput::ChannelPressed(*bar, value_under(at.x()));
}

void TrackBarWidget::mouseMoveEvent(QMouseEvent* event)
{
    auto* bar = dynamic_cast<TTrackBar*>(control_of(this));
    if (!channel_held || !bar) return QSlider::mouseMoveEvent(event);
    const QPoint at = event->position().toPoint();
    // Qt keeps sending moves to the pressed widget even outside it. At a height of 30, y from 0 to
    // 29 is in the row; -1 or 30 reports no value. x needs no check because value_under stops at
    // the ends.
    const bool in_row = at.y() >= 0 && at.y() < height();
    PlatformInput::ChannelMoved(*bar, in_row ? std::optional(value_under(at.x())) : std::nullopt);
    event->accept();
}

void TrackBarWidget::mouseReleaseEvent(QMouseEvent* event)
{
    auto* bar = dynamic_cast<TTrackBar*>(control_of(this));
    if (!channel_held || !bar) return QSlider::mouseReleaseEvent(event);
    // Cleared before the call, so that anything ChannelReleased sets off finds the hold already
    // over.
    channel_held = false;
    PlatformInput::ChannelReleased(*bar);
    event->accept();
}

// Qt counts the wheel's turn in the layer's parts of a notch.
static_assert(QWheelEvent::DefaultDeltasPerStep == PlatformInput::WHEEL_NOTCH);
void TrackBarWidget::wheelEvent(QWheelEvent* event)
{
    auto* bar = dynamic_cast<TTrackBar*>(control_of(this));
    if (!bar) return QSlider::wheelEvent(event);
    const QPoint turned = event->angleDelta();
    PlatformInput::WheelTurned(*bar, turned.y(), turned.x());
    event->accept();
}

bool TrackBarWidget::event(QEvent* event)
{
    return hand_key_to_layer(this, event) || QSlider::event(event);
}

void TrackBarWidget::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionSlider option;
    initStyleOption(&option);
    // The parts are chosen here and QSlider::paintEvent is not called, so a hidden thumb still
    // leaves the channel and ticks drawn.
    option.subControls = QStyle::SC_SliderGroove;
    if (tickPosition() != NoTicks) option.subControls |= QStyle::SC_SliderTickmarks;
    if (thumb_visible) option.subControls |= QStyle::SC_SliderHandle;
    painter.drawComplexControl(QStyle::CC_Slider, option);
}

void ImageWidget::paintEvent(QPaintEvent*)
{
    if (image.isNull()) return;
    QPainter painter(this);
    // Without smoothing, pixels keep hard edges where the screen's scale factor enlarges the
    // picture.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QPoint(0, 0), image);
}

bool CheckBoxWidget::event(QEvent* event)
{
    return hand_key_to_layer(this, event) || QCheckBox::event(event);
}

bool ButtonWidget::event(QEvent* event)
{
    return hand_key_to_layer(this, event) || QPushButton::event(event);
}

FormWindow::FormWindow(TForm& form) : form_(form), surface_(new QWidget)
{
    // Only the controls are focus stops: a press on the form, or on anything in
    // it that takes no focus, leaves the focus where it is.
    setFocusPolicy(Qt::NoFocus);
    // The layout is designed left to right, whatever the desktop's language.
    setLayoutDirection(Qt::LeftToRight);
    setFrameShape(QFrame::NoFrame);
    // The surface fills the viewport but never shrinks below the minimum that update_scroll_extent
    // sets; below that, scroll bars appear. setWidget also makes the scroll area the owner of
    // surface_.
    setWidgetResizable(true);
    setWidget(surface_);
    surface_->setAutoFillBackground(true);
    next_frame_.setSingleShot(true);
    // A coarse timer may fire noticeably off its interval, which matters when a frame lasts about
    // 16 ms.
    next_frame_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&next_frame_, &QTimer::timeout, this, [this] { paint_frame(); });
}

bool FormWindow::frame_due() const
{
    // An invalid clock means nothing has been painted yet, so the first frame is due at once.
    return !since_frame_.isValid() || since_frame_.elapsed() >= frame_length();
}

namespace {
// The rectangles of a widget's shown windowed children, which its own surface
// leaves out.
std::vector<QRect> windowed_children(const QWidget* widget)
{
    std::vector<QRect> covered;
    for (const QObject* child : widget->children()) {
        const auto* control = qobject_cast<const QWidget*>(child);
        if (control && !control->isHidden() && is_windowed(control)) covered.push_back(control->geometry());
    }
    return covered;
}

// The key of the image that the window's backing store paints into now, or 0
// where it paints into no image. A scaled store wraps its image anew at every
// beginPaint and drops the wrapper of the paint before, so the device is asked
// for again each time and never kept across a paint.
qint64 image_key(QBackingStore& store)
{
    const QPaintDevice* device = store.paintDevice();
    if (!device || device->devType() != QInternal::Image) return 0;
    return static_cast<const QImage*>(device)->cacheKey();
}
}  // namespace

// What of a widget's area its shown windowed children leave uncovered. A step
// marks the form's surface at every tick, and its children rarely move: the
// region is worked out again only when they have.
const QRegion& FormWindow::own_surface(const QWidget* widget)
{
    std::vector<QRect> covered = windowed_children(widget);
    OwnSurface& known = own_surfaces_[widget];
    if (known.region.isEmpty() || known.size != widget->size() || known.covered != covered) {
        known.region = QRegion(widget->rect());
        for (const QRect& rect : covered) known.region -= rect;
        known.size = widget->size();
        known.covered = std::move(covered);
    }
    return known.region;
}

void FormWindow::invalidate_surface(QWidget* widget)
{
    for (DueSurface& due : due_surfaces_) {
        if (due.widget == widget) {
            // The region is worked out afresh because children may have moved or changed
            // visibility since. No new frame is requested, as the first entry already did so.
            due.region = own_surface(widget);
            return;
        }
    }
    due_surfaces_.push_back({widget, own_surface(widget)});
    request_frame();
}

void FormWindow::show_with_frame(QWidget* widget)
{
    if (!isVisible()) {
        show_control_state(widget);
        return;
    }
    if (std::find(due_controls_.begin(), due_controls_.end(), widget) == due_controls_.end())
        due_controls_.push_back(widget);
    request_frame();
}

void FormWindow::paint_surface_now(QWidget* widget)
{
    for (auto due = due_surfaces_.begin(); due != due_surfaces_.end(); ++due) {
        if (due->widget == widget) {
            const QRegion region = std::move(due->region);
            due_surfaces_.erase(due);
            for (QPointer<QWidget>& control : due_controls_) {
                if (control && control->parentWidget() == widget) {
                    show_control_state(control);
                    control = nullptr;
                }
            }
            paint_surface(widget, region);
            request_frame();
            return;
        }
    }
}

void FormWindow::paint_surface(QWidget* widget, const QRegion& region)
{
    QBackingStore* store = backingStore();
    if (region.isEmpty() || !widget->isVisible() || !store || !windowHandle() || !windowHandle()->isExposed())
        return;  // the window's first paint shows it
    const QPoint offset = widget->mapTo(this, QPoint());
    const QRegion target = region.translated(offset) & QRect(QPoint(), store->size());
    if (target.isEmpty()) return;
    const QBrush background = widget->palette().brush(widget->backgroundRole());
    std::vector<QWidget*> drawn_on;
    for (QObject* child : widget->children()) {
        auto* control = qobject_cast<QWidget*>(child);
        if (control && !control->isHidden() && !is_windowed(control) &&
            region.intersects(control->geometry()))
            drawn_on.push_back(control);
    }
    // A step repaints the same plain background at every tick. The pixels are
    // left as they are when nothing has painted into the window's image since
    // they were filled: they already are what the fill would make them.
    BackgroundFill& filled = background_fills_[widget];
    if (drawn_on.empty() && filled.widget == widget && filled.image != 0 &&
        filled.image == image_key(*store) && filled.background == background &&
        (target - filled.region).isEmpty())
        return;
    store->beginPaint(target);
    {
        QPainter painter(store->paintDevice());
        for (const QRect& rect : target) painter.fillRect(rect, background);
        for (QWidget* control : drawn_on)
            control->render(&painter, offset + control->pos(),
                            region.intersected(control->geometry()).translated(-control->pos()),
                            QWidget::DrawChildren);
    }
    store->endPaint();
    unpresented_ += target;
    if (drawn_on.empty())
        filled = {widget, image_key(*store), target, background};
    else
        filled = {};
}

void FormWindow::request_frame()
{
    if (next_frame_.isActive()) return;
    const qint64 waited = since_frame_.isValid() ? since_frame_.elapsed() : frame_length();
    // Waits only for what is left of the frame: with 16 ms frames, 5 ms after the last one it
    // waits 11, and after 40 ms it waits 0. Before the first paint, waited equals a whole frame,
    // so the wait is 0 too.
    next_frame_.start(static_cast<int>(std::max<qint64>(0, frame_length() - waited)));
}

int frame_milliseconds(const QScreen* screen)
{
    const qreal refresh = screen && screen->refreshRate() >= 20 ? screen->refreshRate() : 60;
    return static_cast<int>(std::ceil(1000 / refresh));
}

qint64 FormWindow::frame_length() const
{
    return frame_milliseconds(screen());
}

void FormWindow::paint_frame()
{
    next_frame_.stop();
    since_frame_.start();
    for (const QPointer<QWidget>& widget : std::exchange(due_controls_, {}))
        if (widget) show_control_state(widget);
    for (const DueSurface& due : std::exchange(due_surfaces_, {}))
        if (due.widget) paint_surface(due.widget, due.region);
    QEvent request(QEvent::UpdateRequest);
    QScrollArea::event(&request);
    const QRegion painted = std::exchange(unpresented_, QRegion());
    if (!painted.isEmpty() && backingStore() && windowHandle() && windowHandle()->isExposed())
        backingStore()->flush(painted, windowHandle());
    deliver_accessibility_events();
}

void FormWindow::apply_outer_size()
{
    // An outer width of 400 with 4 pixels of frame on each side gives a client width of 392; a
    // size smaller than the frame becomes 0.
    resize(std::max(0, outer_size.width() - frame_extents.left() - frame_extents.right()),
           std::max(0, outer_size.height() - frame_extents.top() - frame_extents.bottom()));
}

void FormWindow::update_scroll_extent()
{
    const QRect extent = surface_->childrenRect();
    // QRect::right() is the last pixel inside, hence the 1: a child at 10 that is 90 wide ends at
    // 99 and needs 100. With no children right() is -1 and the minimum is 0.
    surface_->setMinimumSize(std::max(0, extent.right() + 1), std::max(0, extent.bottom() + 1));
}

bool FormWindow::event(QEvent* event)
{
    // Tab where no control has the focus.
    if (hand_key_to_layer(this, event)) return true;
    // Qt asks a window to paint what is marked by an update request to it. One
    // that comes within a frame of the last paint waits for the next frame; by
    // then more may be marked, and all of it is painted at once.
    if (event->type() == QEvent::UpdateRequest) {
        if (frame_due())
            paint_frame();
        else
            request_frame();
        return true;
    }
    const bool handled = QScrollArea::event(event);
    if (event->type() == QEvent::Show || event->type() == QEvent::Move || event->type() == QEvent::Resize) {
        // Once a window manager has framed the window, its real frame replaces the
        // assumed one, so that the outer size stays as designed.
        const QRect frame = frameGeometry();
        const QRect client = geometry();
        const QMargins real(client.left() - frame.left(), client.top() - frame.top(),
                            frame.right() - client.right(), frame.bottom() - client.bottom());
        if (frame != client && real != frame_extents && !isMaximized() && !isFullScreen()) {
            frame_extents = real;
            apply_outer_size();
        }
        if (event->type() == QEvent::Resize) outer_size = size().grownBy(frame_extents);
        PlatformInput::Placed(form_, frameGeometry().x(), frameGeometry().y(), outer_size.width(),
                              outer_size.height());
    }
    return handled;
}

void FormWindow::closeEvent(QCloseEvent* event)
{
    QScrollArea::closeEvent(event);
    // A close that was refused leaves the window open, so it is not reported.
    if (event->isAccepted()) PlatformInput::FormClosed(form_);
}

bool FormWindow::focusNextPrevChild(bool next)
{
    PlatformInput::TabKey(form_, dynamic_cast<TWinControl*>(control_of(focusWidget())), next);
    // Returning true tells Qt the focus has been dealt with, so its own tab chain is never used.
    // Without a focused control, TabKey receives null.
    return true;
}
