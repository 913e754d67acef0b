// The window procedure of every window of the layer. Private to the layer.
#pragma once

#include "handle.h"

class TForm;
class TWinControl;

// Routes the platform's notifications to the layer as the operator's input,
// scrolls a form and paints the own surface of forms and group boxes;
// everything else goes to the class's own procedure.
LRESULT CALLBACK control_procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

// The procedure of the window's class: the platform's own control, or for a
// form the default one.
LRESULT call_class_procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

// The control behind one of the layer's own windows; null for any other window,
// such as a report box's.
TWinControl* layer_control_of(HWND hwnd);

// Sets a form's scroll bars to what its client area leaves of its controls.
void update_scroll_range(TForm& form);
