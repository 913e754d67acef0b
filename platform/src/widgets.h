// The Qt widgets behind the controls that need more than Qt's own behaviour.
// Private to the layer.
#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QTimer>

// A slider that can leave out its thumb while still drawing track and ticks.
class TrackBarWidget : public QSlider {
public:
    explicit TrackBarWidget(QWidget* parent = nullptr) : QSlider(Qt::Horizontal, parent) {}
    bool thumb_visible = true;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Shows an image unscaled at its top-left corner, clipped to the widget.
class ImageWidget : public QWidget {
public:
    explicit ImageWidget(QWidget* parent = nullptr) : QWidget(parent) {}
    QImage image;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A push button that Enter presses too, as space does.
class ButtonWidget : public QPushButton {
public:
    explicit ButtonWidget(QWidget* parent = nullptr) : QPushButton(parent) {}

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// Paints region of widget, in its own coordinates, into its window's backing
// store and puts it on the screen at once, leaving the window's other pending
// painting where it is. A window not on the screen yet is left to its first paint.
void paint_now(QWidget* widget, const QRegion& region);

// A form's top-level window: a scroll area around the form's surface, which
// holds the controls. Its ordinary painting is done at most once per refresh of
// the screen: what changes more often than that is painted together, within a
// frame of the first change.
class FormWindow : public QScrollArea {
public:
    FormWindow();
    QWidget* surface() const { return surface_; }

    // The frame the window manager puts around the client area: assumed until
    // the window has been shown in a frame.
    QMargins frame_extents{4, 23, 4, 4};
    QSize outer_size{0, 0};

    void apply_outer_size();
    void update_scroll_extent();

protected:
    bool event(QEvent* event) override;

private:
    bool defer_to_next_frame();
    void paint_frame();

    QWidget* surface_;
    QElapsedTimer since_frame_;
    QTimer next_frame_;
};
