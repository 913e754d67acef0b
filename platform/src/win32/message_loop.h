// The message loop of the Win32 backend: the thread's messages, the form's
// keyboard navigation, and the timers' clocks, which are waitable timers the
// loop waits on beside the messages. Private to the layer.
#pragma once

#include "handle.h"

// Runs until the thread is told to quit (the main form is gone).
void run_message_loop();

// Fires a timer whose period has passed; for the loops the platform runs
// itself, such as a message box's.
void fire_due_clocks();

// Hands a key message to the layer before the platform's keyboard navigation
// sees it (input.cpp): whether the layer took it.
bool key_taken_by_layer(const MSG& message);
