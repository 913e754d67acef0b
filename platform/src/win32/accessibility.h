// What a screen reader learns of the windows on Win32, through the platform's
// accessibility (MSAA): each window of the layer answers for itself and for the
// labels and image places it paints, with the names every backend gives them,
// and changes are announced at most once a screen frame. Nothing of it runs
// until a screen reader has asked for a window's object. Private to the layer.
#pragma once

#include "handle.h"

class TControl;

// The answer to WM_GETOBJECT: the window's own accessible object when the
// client area's is asked for, or 0 to leave the request to the platform.
LRESULT answer_object_request(HWND hwnd, WPARAM flags, LPARAM object_id);

// Something a screen reader may want to hear changed on the control (an event
// such as EVENT_OBJECT_NAMECHANGE); announced with the next frame, once however
// often it changed. An image's showing changes the state of its place.
void announce(const TControl& control, DWORD event);
