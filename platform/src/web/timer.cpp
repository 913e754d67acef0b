// The clock behind TTimer in the browser: a slot of the worker's clock
// (worker.js), which keeps it on absolute deadlines. Ticks that fall due while
// the worker is busy are merged into one OnTimer, as a message queue merges
// timer messages.
#include <emscripten/emscripten.h>

#include "backend.h"
#include "handle.h"
#include "platform/controls.h"

struct TTimer::Clock {
    explicit Clock(TTimer& timed) : owner(timed) {}

    TTimer& owner;
    int slot = -1;

    ~Clock()
    {
        if (slot >= 0) web_clock_close(slot);
    }
};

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
    if (clock.slot >= 0) return true;
    clock.slot = web_clock_open(&clock);
    return clock.slot >= 0;
}

void backend::ClockArm(TTimer::Clock& clock, unsigned milliseconds)
{
    web_clock_arm(clock.slot, static_cast<int>(milliseconds));
}

void backend::ClockDisarm(TTimer::Clock& clock)
{
    web_clock_arm(clock.slot, 0);
}

extern "C" EMSCRIPTEN_KEEPALIVE void varnolt_clock_tick(TTimer::Clock* clock)
{
    if (clock->owner.Running()) clock->owner.Timer();
}
