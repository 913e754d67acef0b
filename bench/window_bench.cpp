// The real window run by its own timer, measured from inside the process.
//
//   window_bench rate INTERVAL SECONDS   one JSON line: steps per second, the
//                                        process's CPU share, per-step median and
//                                        99th percentile in microseconds
//   window_bench soak MINUTES            runs at 1 ms; prints the step count and
//                                        the resident set every minute
//   window_bench parts                   the median cost of a step's parts, each
//                                        timed alone between 1 ms of idle loop
//
// The window is created and shown as the program does it, the interval is set
// through the speed slider and the timer started through the check box. Each
// step is timed around the window's own OnTimer handler, so a step's figure
// includes the form's repaint; the CPU share includes everything else the
// process does, the coalesced painting of the group boxes among it.
#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench/process_clock.h"
#include "platform/forms.h"
#include "platform/src/qt/classic_style.h"
#include "regulation/regulation.h"
#include "window/Unit1.h"

namespace {

using Clock = std::chrono::steady_clock;

long status_kib(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field + ":", 0) == 0) return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
    return -1;
}

double seconds_since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Counts and times the steps of the running window.
struct StepMeter {
    bool recording = false;
    bool timing = true;  // off in the soak, which counts steps only
    unsigned long steps = 0;
    std::vector<float> step_us;

    void install()
    {
        Form1->Timer1->SetOnTimer([this](TObject* sender) {
            const auto start = Clock::now();
            Form1->Timer1Timer(sender);
            if (!recording) return;
            ++steps;
            if (timing)
                step_us.push_back(std::chrono::duration<float, std::micro>(Clock::now() - start).count());
        });
    }

    float percentile(double p)
    {
        if (step_us.empty()) return 0;
        const auto at = step_us.begin() + static_cast<long>(p * static_cast<double>(step_us.size() - 1));
        std::nth_element(step_us.begin(), at, step_us.end());
        return *at;
    }
};

void start_window(int interval)
{
    Application->Initialize();
    Application->SetTitle("Simulator Varnolt - vt 2002");
    Application->CreateForm(Form1);
    Form1->Show();
    Form1->TrackBar1->SetPosition(interval);
    Form1->CheckBox1->SetChecked(true);
}

// Runs the event loop for a while. A loop of its own, since quitting the
// application's loop would close its windows.
void run_for(double seconds)
{
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(seconds * 1000), Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

int measure_rate(int interval, double seconds)
{
    StepMeter meter;
    start_window(interval);
    meter.install();
    run_for(0.5);  // warm-up: first paints, caches, the timer's first period

    meter.recording = true;
    meter.step_us.reserve(static_cast<std::size_t>(seconds * 1000 / interval * 1.1) + 16);
    const auto wall_start = Clock::now();
    const double cpu_start = bench::cpu_seconds();
    run_for(seconds);
    const double wall = seconds_since(wall_start);
    const double cpu = bench::cpu_seconds() - cpu_start;

    std::printf(
        "{\"interval_ms\": %d, \"seconds\": %.3f, \"steps\": %lu, \"steps_per_s\": %.1f, "
        "\"cpu_percent\": %.1f, \"median_us\": %.1f, \"p99_us\": %.1f}\n",
        interval, wall, meter.steps, static_cast<double>(meter.steps) / wall, 100 * cpu / wall,
        static_cast<double>(meter.percentile(0.5)), static_cast<double>(meter.percentile(0.99)));
    return 0;
}

int soak(int minutes)
{
    StepMeter meter;
    start_window(1);
    meter.install();
    meter.recording = true;
    meter.timing = false;
    const auto start = Clock::now();
    std::printf("minute  steps      RSS KiB  peak KiB\n");
    std::fflush(stdout);
    for (int minute = 0; minute <= minutes; ++minute) {
        if (minute > 0) run_for(60.0 * minute - seconds_since(start));
        std::printf("%6d  %9lu  %7ld  %8ld\n", minute, meter.steps, status_kib("VmRSS"), status_kib("VmHWM"));
        std::fflush(stdout);
    }
    return 0;
}

// What the parts of a step cost: the form's repaint (Invalidate and Update, the
// surface painted into the window's pixels), and a new text in the counter readout.
int measure_parts()
{
    start_window(1);
    Form1->CheckBox1->SetChecked(false);
    run_for(0.5);
    std::vector<float> repaint_us, caption_us;
    for (int i = 0; i < 3000; ++i) {
        run_for(0.001);
        auto start = Clock::now();
        Form1->Invalidate();
        Form1->Update();
        repaint_us.push_back(std::chrono::duration<float, std::micro>(Clock::now() - start).count());
        start = Clock::now();
        Form1->Label1->SetCaption("Step Counter: " + AnsiString(i % PWM_PERIOD));
        caption_us.push_back(std::chrono::duration<float, std::micro>(Clock::now() - start).count());
    }
    const auto median = [](std::vector<float>& values) {
        std::nth_element(values.begin(), values.begin() + static_cast<long>(values.size() / 2), values.end());
        return static_cast<double>(values[values.size() / 2]);
    };
    std::printf("{\"repaint_median_us\": %.1f, \"counter_text_median_us\": %.1f}\n", median(repaint_us),
                median(caption_us));
    return 0;
}

int usage()
{
    std::fprintf(stderr, "usage: window_bench rate INTERVAL SECONDS | soak MINUTES | parts\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication qt(argc, argv);
    use_classic_look();
    const std::vector<std::string> args(argv + 1, argv + argc);
    TApplication application;
    Application = &application;
    int result = 0;
    const int number = args.size() >= 2 ? std::atoi(args[1].c_str()) : 0;
    if (args.size() == 3 && args[0] == "rate" && number >= 1 && number <= 500)
        result = measure_rate(number, std::atof(args[2].c_str()));
    else if (args.size() == 2 && args[0] == "soak" && number >= 1)
        result = soak(number);
    else if (args.size() == 1 && args[0] == "parts")
        result = measure_parts();
    else
        result = usage();
    Application = nullptr;
    return result;
}
