// The layer's backend on Qt 6 Widgets (Linux).
//
// Provides every call of backend.h, in files by job:
// - controls.cpp, widgets.cpp: each control a widget of its own (a slider, a
//   check box, a push button, a group box, a label, an image widget), drawn
//   in the classic style at the layout's pixels (classic_style.cpp); a form a
//   top-level window whose surface is painted once a frame;
// - input.cpp: the keys named for the layer with Shift, Ctrl, Alt and Meta,
//   taken before Qt's own handling (which would walk its own focus chain);
//   widgets.cpp: the wheel's two axes, presses on a slider's channel;
// - timer.cpp: a timerfd on absolute deadlines, watched by the event loop;
// - accessibility.cpp: the layer's accessible tree through Qt's (AT-SPI);
// - forms.cpp: forms, the application, resources, the error box (QMessageBox);
// - main.cpp: the entry, which makes the application and Application.
// Left to the platform: a slider's thumb dragged, a click and Space on a check
// box or a button (each comes back as the layer's input when it is done), the
// window's frame (the window manager's) and the drawing of text.
//
// What stands behind a control: its Qt widget and the widget its children go
// into. Private to the layer.
#pragma once

#include <QPointer>
#include <QWidget>

struct ControlHandle {
    explicit ControlHandle(QWidget* own_widget, QWidget* child_container = nullptr)
        : widget(own_widget), container(child_container ? child_container : own_widget)
    {
    }

    QPointer<QWidget> widget;
    QPointer<QWidget> container;
};

class TControl;

// The control a widget stands for, kept on the widget; null for any other.
void set_control_of(QWidget* widget, TControl* control);
TControl* control_of(const QObject* object);
