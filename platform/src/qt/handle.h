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
