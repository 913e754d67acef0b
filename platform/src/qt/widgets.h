// The Qt widgets behind the controls that need more than Qt's own behaviour.
// Private to the layer.
#pragma once

#include <QCheckBox>
#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QTimer>
#include <functional>
#include <map>
#include <vector>

// Hands a key pressed on a control's widget (Tab also on a form's window) to
// the layer, named by the one table of Qt's keys, with the keys held with it,
// before Qt's own handling sees it: whether the layer took it. Qt's would take
// Tab and Shift+Tab to its own focus chain.
bool hand_key_to_layer(QWidget* widget, QEvent* event);

// A slider whose keys, wheel and presses on the channel go to the layer; a
// press on the thumb drags it, as Qt's does. It can leave out its thumb while
// still drawing track and ticks.
class TrackBarWidget : public QSlider {
public:
    explicit TrackBarWidget(QWidget* parent = nullptr);
    bool thumb_visible = true;

protected:
    bool event(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int value_under(int x) const;

    bool channel_held = false;
};

class QScreen;
class TForm;

// How long one refresh of the screen lasts, in whole milliseconds rounded up, so
// that what is done once a frame is never done more often than the screen
// refreshes (60 Hz when the screen does not say).
int frame_milliseconds(const QScreen* screen);

// Marks the widgets of the non-windowed controls (images, labels): they are
// drawn as part of their parent's own surface rather than being a surface of
// their own that the parent's painting leaves out.
class DrawnOnParent {};

inline bool is_windowed(const QWidget* widget)
{
    return dynamic_cast<const DrawnOnParent*>(widget) == nullptr;
}

// Tells a control's widget the control's visibility, and a label's its caption,
// as the layer holds them now.
void show_control_state(QWidget* widget);

// Shows an image unscaled at its top-left corner, clipped to the widget.
class ImageWidget : public QWidget, public DrawnOnParent {
public:
    explicit ImageWidget(QWidget* parent = nullptr) : QWidget(parent) {}
    QImage image;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A line of text, drawn as part of its parent's surface.
class LabelWidget : public QLabel, public DrawnOnParent {
public:
    explicit LabelWidget(QWidget* parent = nullptr) : QLabel(parent) {}
};

// A check box that a press anywhere within its bounds toggles, not only one on
// its box or its text.
class CheckBoxWidget : public QCheckBox {
public:
    explicit CheckBoxWidget(QWidget* parent = nullptr) : QCheckBox(parent) {}

protected:
    bool hitButton(const QPoint& position) const override { return rect().contains(position); }
    bool event(QEvent* event) override;
};

// A push button whose keys go to the layer first: Qt's buttons would move the
// focus by their places on the screen, and take Enter only as a default button.
class ButtonWidget : public QPushButton {
public:
    explicit ButtonWidget(QWidget* parent = nullptr) : QPushButton(parent) {}

protected:
    bool event(QEvent* event) override;
};

// A form's top-level window: a scroll area around the form's surface, which
// holds the controls. Its ordinary painting is done at most once per refresh of
// the screen: what changes more often than that is painted together, within a
// frame of the first change.
class FormWindow : public QScrollArea {
public:
    explicit FormWindow(TForm& form);
    QWidget* surface() const { return surface_; }

    // The frame the window manager puts around the client area: assumed until
    // the window has been shown in a frame.
    QMargins frame_extents{4, 23, 4, 4};
    QSize outer_size{0, 0};

    void apply_outer_size();
    void update_scroll_extent();

    // Marks the own surface of a widget in this window for painting: the part of
    // its area that its shown windowed children leave uncovered, with the
    // non-windowed controls on it. It is painted by paint_surface_now, or else
    // with the next frame.
    void invalidate_surface(QWidget* widget);
    // Paints what is marked of widget's surface into the backing store at once,
    // with its non-windowed controls as the layer holds them, leaving the
    // windowed children and all other pending painting as they are. The screen
    // shows it with the next frame, as a compositor presents a window.
    void paint_surface_now(QWidget* widget);
    // Tells the widget of a non-windowed control (a readout, a lamp) its
    // control's caption and visibility with the next frame, as they stand then:
    // they may change at every tick of a fast timer, and the screen shows them
    // once a frame. At once while the window is not shown.
    void show_with_frame(QWidget* widget);
    // Paints and presents at once what waits for the next frame; for a reader of
    // the widgets, such as the tests' driver, that must see what the next frame
    // will show.
    void present_now() { paint_frame(); }

protected:
    bool event(QEvent* event) override;
    // The keys never reach Qt's own focus chain (hand_key_to_layer); a move
    // along it that Qt asks for itself follows the form's focus order too.
    bool focusNextPrevChild(bool next) override;
    void closeEvent(QCloseEvent* event) override;

private:
    struct DueSurface {
        QPointer<QWidget> widget;
        QRegion region;
    };
    // The plain background last filled into part of the window's image, and the
    // image's key just after: any later painting into the image changes its key.
    struct BackgroundFill {
        QPointer<QWidget> widget;  // a widget made later at the same address is not this one
        qint64 image = 0;
        QRegion region;
        QBrush background;
    };
    struct OwnSurface {
        QSize size;
        std::vector<QRect> covered;
        QRegion region;
    };

    bool frame_due() const;
    void request_frame();
    void paint_frame();
    qint64 frame_length() const;
    void paint_surface(QWidget* widget, const QRegion& region);
    const QRegion& own_surface(const QWidget* widget);

    TForm& form_;
    QWidget* surface_;
    std::vector<DueSurface> due_surfaces_;
    std::vector<QPointer<QWidget>> due_controls_;
    std::map<const QWidget*, OwnSurface> own_surfaces_;
    std::map<const QWidget*, BackgroundFill> background_fills_;
    QRegion unpresented_;
    QElapsedTimer since_frame_;
    QTimer next_frame_;
};
