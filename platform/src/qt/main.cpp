// The process entry: the Qt application and the program-wide Application exist
// before the program's WinMain runs and end after it returns.
#include <QApplication>
#include <QStyleFactory>

#include "platform/entry.h"
#include "platform/forms.h"

int main(int argc, char** argv)
{
    // The program has no command line: Qt sees only the program's name, so none
    // of its own options can change the window. The desktop's settings, which
    // come through the environment, still apply.
    char unnamed[] = "varnolt";
    int qt_argc = 1;
    char* qt_argv[] = {argc > 0 && argv[0] ? argv[0] : unnamed, nullptr};
    QApplication::setStyle(QStyleFactory::create("Windows"));
    QApplication qt(qt_argc, qt_argv);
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
