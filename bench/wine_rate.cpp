// The window on its own platform, run by its own timer and measured from inside
// the process: the Windows counterpart of window_bench's rate, for Wine.
//
//   wine_rate INTERVAL SECONDS   one JSON line: steps per second and the
//                                process's CPU share
//
// The window is created and shown as the program does it, the interval is set
// through the speed slider and the timer started through the check box.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "bench/process_clock.h"
#include "platform/forms.h"
#include "window/Unit1.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: wine_rate INTERVAL SECONDS\n");
        return 2;
    }
    const int interval = std::atoi(argv[1]);
    const unsigned seconds = static_cast<unsigned>(std::atoi(argv[2]));
    Application->CreateForm(Form1);
    long steps = 0;
    Form1->Timer1->SetOnTimer([&steps](TObject* sender) {
        ++steps;
        Form1->Timer1Timer(sender);
    });
    double wall_start = 0, cpu_start = 0, wall = 0, cpu = 0;
    long counted = 0;
    // The measurement starts a second after the window is up and runs SECONDS.
    auto* warm_up = new TTimer(Form1);
    auto* finish = new TTimer(Form1);
    warm_up->SetInterval(1000);
    warm_up->SetOnTimer([&](TObject*) {
        warm_up->SetEnabled(false);
        Form1->TrackBar1->SetPosition(interval);
        Form1->CheckBox1->SetChecked(true);
        steps = 0;
        wall_start = bench::seconds_now();
        cpu_start = bench::cpu_seconds();
        finish->SetEnabled(true);
    });
    finish->SetEnabled(false);
    finish->SetInterval(seconds * 1000);
    finish->SetOnTimer([&](TObject*) {
        wall = bench::seconds_now() - wall_start;
        cpu = bench::cpu_seconds() - cpu_start;
        counted = steps;
        Form1->Close();
    });
    Application->Run();
    std::printf("{\"interval_ms\": %d, \"steps_per_s\": %.1f, \"cpu_percent\": %.1f}\n", interval,
                static_cast<double>(counted) / wall, 100 * cpu / wall);
    return 0;
}
