// The yardstick for the Windows program's cost at a fast interval: the least
// Win32 program that shows the same. A window of the simulator window's size
// with one static text, "Step Counter: N", written at most once a frame of
// 16 ms, and a periodic waitable timer waited on in the message loop, a step
// counted at each of its signals. Measured from inside the process as
// wine_rate measures the Windows program.
//
//   win32_yardstick INTERVAL SECONDS   one JSON line: steps per second and the
//                                      process's CPU share
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/process_clock.h"

namespace {
constexpr double FRAME_SECONDS = 0.016;
}  // namespace

int main(int argc, char** argv)
{
    const int interval = argc == 3 ? std::atoi(argv[1]) : 0;
    const double seconds = argc == 3 ? std::atof(argv[2]) : 0;
    if (interval < 1 || interval > 500 || seconds <= 0) {
        std::fprintf(stderr, "usage: win32_yardstick INTERVAL SECONDS\n");
        return 2;
    }
    const HWND window =
        CreateWindowExW(0, L"STATIC", L"Yardstick window", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 247, 261, 631,
                        347, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    const HWND line = CreateWindowExW(0, L"STATIC", L"Step Counter: 0", WS_CHILD | WS_VISIBLE, 241, 212, 120,
                                      15, window, nullptr, GetModuleHandleW(nullptr), nullptr);
    const HANDLE timer = CreateWaitableTimerW(nullptr, FALSE, nullptr);
    LARGE_INTEGER due;
    due.QuadPart = -10000LL * interval;
    SetWaitableTimer(timer, &due, interval, nullptr, nullptr, FALSE);

    unsigned long steps = 0, steps_start = 0;
    double shown_at = 0;
    const double started = bench::seconds_now();
    double wall_start = 0, cpu_start = 0;
    bool measuring = false;
    for (;;) {
        const DWORD woken =
            MsgWaitForMultipleObjectsEx(1, &timer, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        if (woken == WAIT_OBJECT_0) {
            ++steps;
            const double now = bench::seconds_now();
            if (now - shown_at >= FRAME_SECONDS) {
                shown_at = now;
                SetWindowTextW(line, (L"Step Counter: " + std::to_wstring(steps % 256)).c_str());
            }
            // Half a second for the first paints, then SECONDS measured.
            if (!measuring && now - started >= 0.5) {
                measuring = true;
                steps_start = steps;
                wall_start = now;
                cpu_start = bench::cpu_seconds();
            } else if (measuring && now - wall_start >= seconds) {
                const double wall = now - wall_start;
                std::printf("{\"interval_ms\": %d, \"steps_per_s\": %.1f, \"cpu_percent\": %.1f}\n", interval,
                            static_cast<double>(steps - steps_start) / wall,
                            100 * (bench::cpu_seconds() - cpu_start) / wall);
                break;
            }
        }
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    CloseHandle(timer);
    DestroyWindow(window);
    return 0;
}
