/*
 * Paints the layer's Qt widgets and keeps a form's window at its designed size. Ordinary painting
 * reaches FormWindow as update requests, which event either passes on or holds back until
 * next_frame_ fires and paint_frame delivers one. paint_now goes round that path and draws
 * straight into the window's backing store. Sizes follow from outer_size less frame_extents, which
 * event corrects as soon as the real frame is known.
 */
#include "widgets.h"

#include <QBackingStore>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QStyleOptionSlider>
#include <QStylePainter>
#include <QWindow>

void TrackBarWidget::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionSlider option;
    initStyleOption(&option);
    option.subControls = QStyle::SC_SliderGroove;
    if (tickPosition() != NoTicks) option.subControls |= QStyle::SC_SliderTickmarks;
    if (thumb_visible) option.subControls |= QStyle::SC_SliderHandle;
    painter.drawComplexControl(QStyle::CC_Slider, option);
}

void ImageWidget::paintEvent(QPaintEvent*)
{
    if (image.isNull()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QPoint(0, 0), image);
}

void ButtonWidget::keyPressEvent(QKeyEvent* event)
{
    // A held Enter clicks once: its auto-repeats fall through to the base class.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()) {
        click();
        return;
    }
    QPushButton::keyPressEvent(event);
}

void paint_now(QWidget* widget, const QRegion& region)
{
    QWidget* window = widget->window();
    QBackingStore* store = window->backingStore();
    QWindow* native = window->windowHandle();
    // Without a backing store or an exposed native window there is nothing to draw into.
    if (region.isEmpty() || !widget->isVisible() || !store || !native || !native->isExposed()) return;
    const QPoint offset = widget->mapTo(window, QPoint());
    // In window coordinates, cut to the store: with the widget at (10, 20), its pixel (0, 0)
    // becomes (10, 20).
    const QRegion target = region.translated(offset) & QRect(QPoint(), store->size());
    if (target.isEmpty()) return;
    store->beginPaint(target);
    {
        // The inner block destroys the painter before endPaint, as the store requires.
        QPainter painter(store->paintDevice());
        painter.setClipRegion(target);
        widget->render(&painter, offset, target.translated(-offset),
                       QWidget::DrawWindowBackground | QWidget::DrawChildren);
    }
    store->endPaint();
    store->flush(target, native);
}

FormWindow::FormWindow() : surface_(new QWidget)
{
    setFrameShape(QFrame::NoFrame);
    // The surface fills the viewport but never shrinks below its minimum size, so a smaller window
    // scrolls.
    setWidgetResizable(true);
    setWidget(surface_);
    surface_->setAutoFillBackground(true);
    next_frame_.setSingleShot(true);
    next_frame_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&next_frame_, &QTimer::timeout, this, [this] { paint_frame(); });
}

// Qt asks a window to paint what is marked by an update request to it. One that
// comes within a frame of the last paint waits for the next frame; by then more
// may be marked, and all of it is painted at once.
bool FormWindow::defer_to_next_frame()
{
    const QScreen* display = screen();
    const qreal refresh = display && display->refreshRate() >= 20 ? display->refreshRate() : 60;
    // Whole milliseconds: 60 Hz gives 16, so a request 5 ms after the last paint waits 11.
    const auto frame = static_cast<qint64>(1000 / refresh);
    if (!since_frame_.isValid() || since_frame_.elapsed() >= frame) {
        since_frame_.start();
        return false;
    }
    if (!next_frame_.isActive()) next_frame_.start(static_cast<int>(frame - since_frame_.elapsed()));
    return true;
}

void FormWindow::paint_frame()
{
    since_frame_.start();
    QEvent request(QEvent::UpdateRequest);
    // Calls the base class directly, since the restarted clock would make event defer this request
    // again.
    QScrollArea::event(&request);
}

void FormWindow::apply_outer_size()
{
    // An outer width of 400 with margins of 4 and 4 leaves a client width of 392.
    resize(std::max(0, outer_size.width() - frame_extents.left() - frame_extents.right()),
           std::max(0, outer_size.height() - frame_extents.top() - frame_extents.bottom()));
}

void FormWindow::update_scroll_extent()
{
    const QRect extent = surface_->childrenRect();
    // QRect::right() is left + width - 1, hence the + 1; with no children this comes to 0.
    surface_->setMinimumSize(std::max(0, extent.right() + 1), std::max(0, extent.bottom() + 1));
}

bool FormWindow::event(QEvent* event)
{
    if (event->type() == QEvent::UpdateRequest && defer_to_next_frame()) return true;
    const bool handled = QScrollArea::event(event);
    if (event->type() == QEvent::Show || event->type() == QEvent::Move || event->type() == QEvent::Resize) {
        // Once a window manager has framed the window, its real frame replaces the
        // assumed one, so that the outer size stays as designed.
        const QRect frame = frameGeometry();
        const QRect client = geometry();
        const QMargins real(client.left() - frame.left(), client.top() - frame.top(),
                            frame.right() - client.right(), frame.bottom() - client.bottom());
        if (frame != client && real != frame_extents && !isMaximized() && !isFullScreen()) {
            // Stored before resizing, so that the new client size and any resize event it causes
            // use the real margins.
            frame_extents = real;
            apply_outer_size();
        }
        if (event->type() == QEvent::Resize) outer_size = size().grownBy(frame_extents);
    }
    return handled;
}
