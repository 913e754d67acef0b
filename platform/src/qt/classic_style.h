// The window's look on Qt: the classic style, with its own colours whatever the
// desktop's palette, and its lines, bevels and marks drawn at the layout's own
// pixels and enlarged by whole pixels on a scaled screen, as the lamps are;
// only text is drawn at the screen's resolution. Private to the layer.
#pragma once

// Gives the Qt application the window's look. Called once the application
// exists, so that no style the desktop names (QT_STYLE_OVERRIDE) replaces it.
void use_classic_look();
