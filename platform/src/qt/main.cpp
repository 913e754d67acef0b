// The process entry: the Qt application and the program-wide Application exist
// before the program's WinMain runs and end after it returns.
#include <xcb/xcb.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/entry.h"
#include "platform/forms.h"
#include "platform/src/qt/classic_style.h"

namespace {

// Whether the X display that Qt will open can be reached. Qt itself aborts when
// it cannot open its platform; the window is the program's only output, so
// without a display the program says so in one line and ends as every run
// ends, with exit code 0. Other platforms (offscreen, a Wayland compositor)
// are Qt's to open.
bool x11_display_reachable(const char* program)
{
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && *platform && std::strncmp(platform, "xcb", 3) != 0) return true;
    const char* display = std::getenv("DISPLAY");
    xcb_connection_t* connection = xcb_connect(display, nullptr);
    const bool reachable = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    if (!reachable) {
        if (display && *display)
            std::fprintf(stderr, "%s: cannot open the display \"%s\"\n", program, display);
        else
            std::fprintf(stderr, "%s: no display to open: DISPLAY is not set\n", program);
    }
    return reachable;
}

}  // namespace

int main(int argc, char** argv)
{
    // The program has no command line: Qt sees only the program's name, so none
    // of its own options can change the window. The desktop's settings, which
    // come through the environment, still apply.
    char unnamed[] = "varnolt";
    int qt_argc = 1;
    char* qt_argv[] = {argc > 0 && argv[0] ? argv[0] : unnamed, nullptr};
    if (!x11_display_reachable(unnamed)) return 0;
    QApplication qt(qt_argc, qt_argv);
    use_classic_look();
    QApplication::setApplicationVersion(PROGRAM_VERSION);
    int exit_code = 0;
    {
        TApplication application;
        Application = &application;
        char no_command_line[] = "";
        exit_code = WinMain(nullptr, nullptr, no_command_line, 1);
        Application = nullptr;
    }
    return exit_code;
}
