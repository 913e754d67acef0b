// The clocks behind TTimer on Win32: waitable timers, which the message loop
// waits on beside the messages. Private to the layer.
#pragma once

#include <vector>

#include "handle.h"
#include "platform/controls.h"

// The armed clocks as the loop waits on them: their timers' handles, taken
// anew before each wait.
struct ArmedClocks {
    std::vector<HANDLE> handles;
    std::vector<TTimer::Clock*> clocks;

    void take();
    DWORD count() const { return static_cast<DWORD>(handles.size()); }
    // Fires the clock that woke the wait, if one did.
    bool fire(DWORD woken) const;
    // Fires a clock that is due now, if one is.
    void fire_due();
};
