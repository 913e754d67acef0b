// The yardstick for the simulator's cost at a fast interval on Qt: the least
// program that shows the same. A bare window of the simulator window's client
// size, style, font and colour, with a periodic timerfd on the event loop that
// counts a step at each readable (ticks that piled up count once, as the
// simulator's clock merges them) and one line, "Step Counter: N", written at
// most once a frame of 17 ms, as the simulator's window presents a 60 Hz
// screen's frames. Measured from inside the process as window_bench
// measures the simulator.
//
//   qt_yardstick INTERVAL SECONDS   one JSON line: steps per second and the
//                                   process's CPU share
#include <sys/timerfd.h>
#include <unistd.h>

#include <QApplication>
#include <QLabel>
#include <QSocketNotifier>
#include <QStyleFactory>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "bench/process_clock.h"
#include "bench/simulator_look.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto FRAME = std::chrono::milliseconds(17);

}  // namespace

int main(int argc, char** argv)
{
    QApplication::setStyle(QStyleFactory::create("Windows"));
    QApplication qt(argc, argv);
    const int interval = argc == 3 ? std::atoi(argv[1]) : 0;
    const double seconds = argc == 3 ? std::atof(argv[2]) : 0;
    if (interval < 1 || interval > 500 || seconds <= 0) {
        std::fprintf(stderr, "usage: qt_yardstick INTERVAL SECONDS\n");
        return 2;
    }
    QWidget window;
    window.setWindowTitle("Yardstick window");
    bench::dress_as_simulator(window);
    QLabel line("Step Counter: 0", &window);
    line.setGeometry(241, 212, 120, 15);
    window.show();

    const int fd = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    const timespec period{interval / 1000, (interval % 1000) * 1000000L};
    const itimerspec schedule{period, period};
    ::timerfd_settime(fd, 0, &schedule, nullptr);
    unsigned long steps = 0;
    auto shown_at = Clock::now();
    QSocketNotifier notifier(fd, QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, [&] {
        std::uint64_t expirations = 0;
        if (::read(fd, &expirations, sizeof expirations) != sizeof expirations) return;
        ++steps;
        if (Clock::now() - shown_at < FRAME) return;
        shown_at = Clock::now();
        line.setText("Step Counter: " + QString::number(steps % 256));
    });

    // Half a second for the first paints, then SECONDS measured.
    double wall_start = 0, cpu_start = 0;
    unsigned long steps_start = 0;
    QTimer::singleShot(500, Qt::PreciseTimer, [&] {
        steps_start = steps;
        wall_start = std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
        cpu_start = bench::cpu_seconds();
        QTimer::singleShot(static_cast<int>(seconds * 1000), Qt::PreciseTimer, [&] {
            const double wall =
                std::chrono::duration<double>(Clock::now().time_since_epoch()).count() - wall_start;
            const double cpu = bench::cpu_seconds() - cpu_start;
            std::printf("{\"interval_ms\": %d, \"steps_per_s\": %.1f, \"cpu_percent\": %.1f}\n", interval,
                        static_cast<double>(steps - steps_start) / wall, 100 * cpu / wall);
            QApplication::quit();
        });
    });
    const int result = QApplication::exec();
    ::close(fd);
    return result;
}
