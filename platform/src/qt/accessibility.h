// What a screen reader learns of a form: every control and image place named
// apart, and the changes of the non-windowed controls delivered at most once a
// screen frame. Private to the layer.
#pragma once

class QWidget;

// Installs the layer's accessible interfaces and its delivery of changes, for as
// long as the application runs; uninstall_accessibility takes them back.
void install_accessibility();
void uninstall_accessibility();

// Gives each slider of a loaded form without a caption of its own an accessible
// name: the label standing right above it, or else its group's caption with the
// index its name carries ("temp3" in " Temperaturgivare: " is "Temperaturgivare 3").
void name_controls_for_accessibility(QWidget& form_surface);
