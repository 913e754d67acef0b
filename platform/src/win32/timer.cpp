// The clocks behind TTimer on Win32. The platform's window-message timers fire
// at 100 a second at best; a waitable timer keeps its period on absolute
// deadlines, down to 1 ms, and the message loop waits on it together with the
// messages (ArmedClocks). A periodic timer stays signalled once however many
// periods pass while the thread is busy, so late ticks arrive as one.
#include "timer.h"

#include <algorithm>
#include <vector>

#include "backend.h"
#include "platform/controls.h"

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

void ArmedClocks::take()
{
    clocks = armed_clocks;
    handles.clear();
    for (const TTimer::Clock* clock : clocks) handles.push_back(clock->timer);
}

bool ArmedClocks::fire(DWORD woken) const
{
    if (woken >= WAIT_OBJECT_0 + count()) return false;
    clocks[woken - WAIT_OBJECT_0]->owner.Timer();
    return true;
}

void ArmedClocks::fire_due()
{
    take();
    if (count()) fire(WaitForMultipleObjects(count(), handles.data(), FALSE, 0));
}
