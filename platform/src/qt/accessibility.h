// What a screen reader learns of a form: every control and image place named
// apart, and the changes of the non-windowed controls delivered at most once a
// screen frame. Private to the layer.
#pragma once

// Installs the layer's accessible interfaces and its delivery of changes, for as
// long as the application runs; uninstall_accessibility takes them back.
void install_accessibility();
void uninstall_accessibility();

// Delivers the changes that wait for the next frame: a form's window calls it as
// it presents a frame, so that what a screen reader hears ends with what the
// screen shows. Changes that no frame follows go out a frame after they came.
void deliver_accessibility_events();
