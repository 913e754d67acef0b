// TTimer's rules, the same on every platform: a changed Interval restarts a
// running period, writing the current value of a property changes nothing, and a
// start the platform refuses raises EOutOfResources. The clock is the backend's.
#include "backend.h"
#include "platform/controls.h"
#include "platform/testing.h"

namespace {
bool timer_starts_fail = false;
bool clocks_held = false;
constexpr unsigned HELD_PERIOD = 24 * 60 * 60 * 1000;  // a day, in milliseconds
}  // namespace

void platform_testing::SetTimerStartsFail(bool fail)
{
    timer_starts_fail = fail;
}

void platform_testing::SetClocksHeld(bool held)
{
    clocks_held = held;
}

TTimer::TTimer(TComponent* owner)
    : TComponent(owner), clock_(backend::MakeClock(*this), &backend::ReleaseClock)
{
}

TTimer::~TTimer()
{
    if (armed_) backend::ClockDisarm(*clock_);
}

void TTimer::SetEnabled(bool enabled)
{
    if (enabled == enabled_) return;
    enabled_ = enabled;
    UpdateTimer();
}

void TTimer::SetInterval(unsigned interval)
{
    if (interval == interval_) return;
    interval_ = interval;
    UpdateTimer();
}

void TTimer::SetOnTimer(TNotifyEvent handler)
{
    on_timer_ = std::move(handler);
    UpdateTimer();
}

bool TTimer::Running() const
{
    return armed_;
}

void TTimer::UpdateTimer()
{
    if (armed_) backend::ClockDisarm(*clock_);
    armed_ = false;
    if (!enabled_ || interval_ == 0 || !on_timer_) return;
    if (timer_starts_fail || !backend::ClockOpen(*clock_))
        throw EOutOfResources("Not enough timers available");
    backend::ClockArm(*clock_, clocks_held ? HELD_PERIOD : interval_);
    armed_ = true;
    ++starts_;
}
