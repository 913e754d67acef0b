// Seams for the layer's and the program's tests. The shipped program never
// calls them.
#pragma once

#include <functional>

namespace platform_testing {

// While set, every start of a TTimer is refused as if the platform had no timer
// left.
void SetTimerStartsFail(bool fail);

// While set, a TTimer that starts runs as ever (Running, Starts) but its
// platform clock first ticks a day later: a test steps it with TTimer::Timer,
// and no tick of the clock falls between, however busy the machine is.
void SetClocksHeld(bool held);

// Called at the start of every TForm::LoadLayout, before anything is created; a
// test makes the form's construction fail by throwing from it.
void SetLayoutLoadHook(std::function<void()> hook);

// Handles the input, painting and timer ticks that are waiting, as the
// program's message loop would, and returns.
void ProcessMessages();

// The browser's page cannot wait inside a call, where the original platform
// waits: in an open report box until it is closed, and in Run until the main
// form is closed. A test can (its driver blocks the worker); while set, the
// layer calls wait there with the condition that ends the waiting, and
// ProcessMessages with one that holds at once. wait handles what is waiting,
// then what arrives until the condition holds; where it cannot wait, it
// returns at once. Only the browser's backend calls it.
using PageWait = std::function<void(const std::function<bool()>& done)>;
void SetPageWait(PageWait wait);

}  // namespace platform_testing
