/*
 * Drives a TTimer from a QTimer: a setter stores its value, then UpdateTimer stops the clock and
 * starts a fresh period if the timer is enabled with a nonzero interval and a handler.
 */
#include <QTimer>

#include "platform/controls.h"
#include "platform/testing.h"

namespace {
bool timer_starts_fail = false;
}  // namespace

void platform_testing::SetTimerStartsFail(bool fail)
{
    timer_starts_fail = fail;
}

struct TTimer::Clock {
    QTimer timer;
};

TTimer::TTimer(TComponent* owner) : TComponent(owner), clock_(std::make_unique<Clock>())
{
    // Qt's default coarse timer may stray by 5%, 50 ms in a second.
    clock_->timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&clock_->timer, &QTimer::timeout, &clock_->timer, [this] { Timer(); });
}

TTimer::~TTimer() = default;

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
    // Handlers are not compared, so setting even the same one restarts the period.
    on_timer_ = std::move(handler);
    UpdateTimer();
}

bool TTimer::Running() const
{
    return clock_->timer.isActive() && clock_->timer.timerId() > 0;
}

void TTimer::UpdateTimer()
{
    QTimer& timer = clock_->timer;
    timer.stop();
    if (!enabled_ || interval_ == 0 || !on_timer_) return;
    // QTimer takes a signed int: 3000000000 is cut to 2147483647 instead of turning negative.
    if (!timer_starts_fail) timer.start(static_cast<int>(std::min(interval_, 0x7FFFFFFFU)));
    // A refused start leaves Qt's timer looking active with no timer id.
    if (timer_starts_fail || timer.timerId() <= 0) {
        timer.stop();
        throw EOutOfResources("Not enough timers available");
    }
    ++starts_;
}
