// The program's start-up, run as the program runs it, with a failure injected
// into the main window's construction through the layer's seam. One run per
// process: startup_test exception | foreign | normal.
#include <cstdio>
#include <string>

#include "platform/entry.h"
#include "platform/forms.h"
#include "platform/testing.h"
#include "tests/support/driver.h"
#include "window/Unit1.h"

namespace {

// Drives one whole run of WinMain with a layout hook that may throw, a closer that ends a run
// whose window opens, and a catcher for reports, then checks what they recorded. A failed check
// only adds to this count, which decides the exit code at the end.
int failures = 0;

void check(bool condition, const std::string& what)
{
    std::printf("%s: %s\n", condition ? "ok" : "FAILED", what.c_str());
    if (!condition) ++failures;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    return driver::with_application(argc, argv, [&] {
        bool constructor_saw_form1 = false;
        bool window_shown = false;
        platform_testing::SetLayoutLoadHook([&] {
            // Recorded before the throws below, so the failing modes report it too.
            constructor_saw_form1 = Form1 != nullptr;
            if (mode == "exception") throw Exception("Layout broken");
            // An int derives from neither Exception nor std::exception, so handlers for those
            // types do not catch it.
            if (mode == "foreign") throw 42;
        });
        // The shown window has its first slider focused; it is closed as the
        // operator would close it.
        const driver::Every closer(10, [&] {
            // The order matters: Form1 and then its slider may still be null when this runs, and
            // has_focus dereferences the slider.
            if (!Form1 || !Form1->temp0 || !driver::has_focus(*Form1->temp0)) return;
            window_shown = true;
            Form1->Close();
        });
        // Has to exist before WinMain runs, since the reports are read from it afterwards.
        const driver::ReportCatcher catcher;
        char command_line[] = "";
        const int exit_code = WinMain(nullptr, nullptr, command_line, 1);

        check(exit_code == 0, "exit code 0");
        check(constructor_saw_form1, "Form1 is set before the window's constructor runs");
        const std::string title = "Simulator Varnolt - vt 2002";
        if (mode == "normal") {
            check(window_shown, "the main window was shown");
            check(catcher.reports.empty(), "no report");
            check(Form1 != nullptr, "Form1 stays until the application ends");
        } else {
            // The thrown message has no full stop; the report is expected to add one.
            const std::string text = mode == "exception" ? "Layout broken." : "";
            check(catcher.reports.size() == 1, "one report");
            // check does not stop the run, so each look at reports[0] guards itself against an
            // empty list.
            check(!catcher.reports.empty() && catcher.reports[0].text == text,
                  "the report reads \"" + text + "\"");
            check(!catcher.reports.empty() && catcher.reports[0].title == title,
                  "the report is captioned " + title);
            check(!catcher.reports.empty() && catcher.reports[0].stop_icon && catcher.reports[0].buttons == 1,
                  "a stop icon and one button");
            check(Form1 == nullptr, "Form1 is null after the failed construction");
            check(!window_shown, "the main window was never shown");
        }
        return failures == 0 ? 0 : 1;
    });
}
