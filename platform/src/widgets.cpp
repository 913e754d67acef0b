#include "widgets.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionSlider>
#include <QStylePainter>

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
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()) {
        click();
        return;
    }
    QPushButton::keyPressEvent(event);
}

FormWindow::FormWindow() : surface_(new QWidget)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setWidget(surface_);
    surface_->setAutoFillBackground(true);
}

void FormWindow::apply_outer_size()
{
    resize(std::max(0, outer_size.width() - frame_extents.left() - frame_extents.right()),
           std::max(0, outer_size.height() - frame_extents.top() - frame_extents.bottom()));
}

void FormWindow::update_scroll_extent()
{
    const QRect extent = surface_->childrenRect();
    surface_->setMinimumSize(std::max(0, extent.right() + 1), std::max(0, extent.bottom() + 1));
}

bool FormWindow::event(QEvent* event)
{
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
    }
    return handled;
}
