#pragma once

#include <string>

class QWidget;

// Gives a shown top-level window the icon name that task bars show for the
// application (_NET_WM_ICON_NAME and the classic WM_ICON_NAME), on X11 only.
void set_x11_icon_name(QWidget* window, const std::string& name);
