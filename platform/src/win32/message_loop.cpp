// The platform's window-message timers fire at 100 a second at best; a waitable
// timer keeps its period on absolute deadlines, down to 1 ms, and the loop waits
// on it together with the messages. A periodic timer stays signalled once however
// many periods pass while the thread is busy, so late ticks arrive as one.
#include "message_loop.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "backend.h"
#include "input.h"
#include "platform/controls.h"
#include "platform/forms.h"
#include "platform/testing.h"
#include "window_procedure.h"

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace {
std::vector<TTimer::Clock*> armed_clocks;
}  // namespace

struct TTimer::Clock {
    explicit Clock(TTimer& timed) : owner(timed) {}

    TTimer& owner;
    HANDLE timer = nullptr;

    ~Clock()
    {
        if (timer) CloseHandle(timer);
    }
};

namespace {
HANDLE make_waitable_timer()
{
    const HANDLE timer =
        CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS);
    // Windows before 10 has no high-resolution timers; an ordinary one still
    // keeps absolute deadlines.
    return timer ? timer : CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
}
}  // namespace

TTimer::Clock* backend::MakeClock(TTimer& owner)
{
    return new TTimer::Clock(owner);
}

void backend::ReleaseClock(TTimer::Clock* clock)
{
    delete clock;
}

bool backend::ClockOpen(TTimer::Clock& clock)
{
    // The loop waits on at most MAXIMUM_WAIT_OBJECTS handles, one of them the
    // messages'. Asked at every start, so that a timer refused once is refused
    // again while the loop is full, whatever handle it already has.
    if (armed_clocks.size() >= MAXIMUM_WAIT_OBJECTS - 1) return false;
    if (!clock.timer) clock.timer = make_waitable_timer();
    return clock.timer != nullptr;
}

void backend::ClockArm(TTimer::Clock& clock, unsigned milliseconds)
{
    LARGE_INTEGER due;
    due.QuadPart = -10000LL * milliseconds;  // relative, in 100 ns
    SetWaitableTimer(clock.timer, &due, static_cast<LONG>(milliseconds), nullptr, nullptr, FALSE);
    armed_clocks.push_back(&clock);
}

void backend::ClockDisarm(TTimer::Clock& clock)
{
    CancelWaitableTimer(clock.timer);
    // A period that ended before the cancel leaves the timer signalled; taken
    // here, so that it does not fire as soon as the clock is armed again.
    WaitForSingleObject(clock.timer, 0);
    armed_clocks.erase(std::remove(armed_clocks.begin(), armed_clocks.end(), &clock), armed_clocks.end());
}

namespace {

// The armed clocks as the loop waits on them.
struct Waited {
    std::vector<HANDLE> handles;
    std::vector<TTimer::Clock*> clocks;

    void take()
    {
        clocks = armed_clocks;
        handles.clear();
        for (const TTimer::Clock* clock : clocks) handles.push_back(clock->timer);
    }
    DWORD count() const { return static_cast<DWORD>(handles.size()); }
    // Fires the clock that woke the wait, if one did.
    bool fire(DWORD woken) const
    {
        if (woken >= WAIT_OBJECT_0 + count()) return false;
        clocks[woken - WAIT_OBJECT_0]->owner.Timer();
        return true;
    }
    // Fires a clock that is due now, if one is.
    void fire_due()
    {
        take();
        if (count()) fire(WaitForMultipleObjects(count(), handles.data(), FALSE, 0));
    }
};

// The platform's virtual keys by the layer's names: the backend's one table of them.
std::optional<OperatorKey> operator_key(WPARAM virtual_key)
{
    static constexpr std::pair<WPARAM, OperatorKey> keys[] = {
        {VK_LEFT, OperatorKey::Left}, {VK_RIGHT, OperatorKey::Right},  {VK_UP, OperatorKey::Up},
        {VK_DOWN, OperatorKey::Down}, {VK_PRIOR, OperatorKey::PageUp}, {VK_NEXT, OperatorKey::PageDown},
        {VK_HOME, OperatorKey::Home}, {VK_END, OperatorKey::End},      {VK_RETURN, OperatorKey::Enter},
        {VK_TAB, OperatorKey::Tab},
    };
    for (const auto& [platform_key, key] : keys)
        if (platform_key == virtual_key) return key;
    return std::nullopt;
}

// The keys held with the one pressed, as the layer names them.
KeyModifiers held_modifiers()
{
    static constexpr std::pair<int, KeyModifier> modifiers[] = {
        {VK_SHIFT, KeyModifier::Shift}, {VK_CONTROL, KeyModifier::Ctrl}, {VK_MENU, KeyModifier::Alt},
        {VK_LWIN, KeyModifier::Meta},   {VK_RWIN, KeyModifier::Meta},
    };
    KeyModifiers held = 0;
    for (const auto& [virtual_key, modifier] : modifiers)
        if (GetKeyState(virtual_key) < 0) held |= modifier_bit(modifier);
    return held;
}

// A key on a control, and Tab anywhere in a form, goes to the layer, which
// decides what it does, before the platform's keyboard navigation sees it:
// that would move the focus by the arrows only in a dialog, take Enter as the
// window's OK command, and walk its own order of stops. A key held with Alt
// comes as a system key, the window menu's. The platform's trackbar takes its
// other keys itself. Whether the key was taken.
bool key_taken_by_layer(const MSG& message)
{
    if ((message.message != WM_KEYDOWN && message.message != WM_SYSKEYDOWN) || !message.hwnd) return false;
    const std::optional<OperatorKey> key = operator_key(message.wParam);
    if (!key) return false;
    TWinControl* control = layer_control_of(message.hwnd);
    if (*key == OperatorKey::Tab && !control) control = layer_control_of(GetAncestor(message.hwnd, GA_ROOT));
    if (!control || (*key != OperatorKey::Tab && dynamic_cast<TTrackBar*>(control))) return false;
    const bool repeat = (message.lParam & (1 << 30)) != 0;  // the key was down already
    return PlatformInput::KeyPressed(*control, *key, held_modifiers(), repeat);
}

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
bool handle_waiting_messages(Waited& waited)
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) return false;
        dispatch(message);
        waited.fire_due();
    }
    return true;
}

}  // namespace

void fire_due_clocks()
{
    Waited().fire_due();
}

void run_message_loop()
{
    Waited waited;
    do {
        waited.take();
        waited.fire(MsgWaitForMultipleObjectsEx(waited.count(), waited.handles.data(), INFINITE, QS_ALLINPUT,
                                                MWMO_INPUTAVAILABLE));
    } while (handle_waiting_messages(waited));
}

void platform_testing::ProcessMessages()
{
    Waited waited;
    waited.fire_due();
    handle_waiting_messages(waited);
}
