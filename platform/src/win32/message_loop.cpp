// The message loop of the Win32 backend: the thread's messages, with the
// layer's keys taken first (input.cpp), and the armed clocks (timer.cpp)
// armed on beside them.
#include "message_loop.h"

#include "platform/testing.h"
#include "timer.h"

namespace {

// Hands a message on, through the keyboard navigation (Tab, arrows, Enter) of
// the window it belongs to.
void dispatch(MSG& message)
{
    if (key_taken_by_layer(message)) return;
    const HWND window = message.hwnd ? GetAncestor(message.hwnd, GA_ROOT) : nullptr;
    if (!window || !IsDialogMessageW(window, &message)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// Handles the messages that are waiting; a tick that falls due between two of
// them comes first, so that neither a busy timer starves the messages nor a run
// of painting holds up the timer. False once the thread is told to quit.
bool handle_waiting_messages(ArmedClocks& armed)
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) return false;
        dispatch(message);
        armed.fire_due();
    }
    return true;
}

}  // namespace

void fire_due_clocks()
{
    ArmedClocks().fire_due();
}

void run_message_loop()
{
    ArmedClocks armed;
    do {
        armed.take();
        armed.fire(MsgWaitForMultipleObjectsEx(armed.count(), armed.handles.data(), INFINITE, QS_ALLINPUT,
                                               MWMO_INPUTAVAILABLE));
    } while (handle_waiting_messages(armed));
}

void platform_testing::ProcessMessages()
{
    ArmedClocks armed;
    armed.fire_due();
    handle_waiting_messages(armed);
}
