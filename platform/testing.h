// Seams for the layer's and the program's tests. The shipped program never
// calls them.
#pragma once

#include <functional>

namespace platform_testing {

// While set, every start of a TTimer is refused as if the platform had no timer
// left.
void SetTimerStartsFail(bool fail);

// Called at the start of every TForm::LoadLayout, before anything is created; a
// test makes the form's construction fail by throwing from it.
void SetLayoutLoadHook(std::function<void()> hook);

// Handles the input, painting and timer ticks that are waiting, as the
// program's message loop would, and returns.
void ProcessMessages();

}  // namespace platform_testing
