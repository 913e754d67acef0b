// The clock behind TTimer on Qt: a Linux timerfd watched by the GUI thread's event loop. The kernel
// keeps the period on absolute deadlines, so a late firing never pushes the next
// one back and the timer holds its rate at 1 ms. Ticks that fall due while the
// thread is busy (a report box open, a long repaint) are merged into one OnTimer,
// as a message queue merges timer messages, so nothing catches up in a burst.
#include <sys/timerfd.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cstdint>
#include <ctime>

#include "backend.h"
#include "platform/controls.h"

namespace {
timespec from_milliseconds(unsigned milliseconds)
{
    return {static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
}
}  // namespace

// The timer's file descriptor, opened on the first start and kept until the
// timer goes; disarmed while the timer does not run.
struct TTimer::Clock {
    explicit Clock(TTimer& timed) : owner(timed) {}

    TTimer& owner;
    int fd = -1;
    std::unique_ptr<QSocketNotifier> notifier;

    ~Clock()
    {
        notifier.reset();
        if (fd >= 0) ::close(fd);
    }

    bool open()
    {
        if (fd >= 0) return true;
        fd = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
        if (fd < 0) return false;
        notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        QObject::connect(notifier.get(), &QSocketNotifier::activated, notifier.get(), [this] {
            std::uint64_t expirations = 0;
            // Nothing to read means the timer was re-armed since it became readable.
            if (::read(fd, &expirations, sizeof expirations) != sizeof expirations) return;
            owner.Timer();
        });
        return true;
    }

    void arm(unsigned interval)
    {
        const timespec period = from_milliseconds(interval);
        const itimerspec schedule{period, period};
        ::timerfd_settime(fd, 0, &schedule, nullptr);
    }

    void disarm()
    {
        const itimerspec stopped{};
        ::timerfd_settime(fd, 0, &stopped, nullptr);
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
    return clock.open();
}

void backend::ClockArm(TTimer::Clock& clock, unsigned milliseconds)
{
    clock.arm(milliseconds);
}

void backend::ClockDisarm(TTimer::Clock& clock)
{
    clock.disarm();
}
