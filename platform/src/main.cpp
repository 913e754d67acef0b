// The process entry: the Qt application and the program-wide Application exist
// before the program's WinMain runs and end after it returns.
#include <QApplication>
#include <QStyleFactory>

#include "platform/entry.h"
#include "platform/forms.h"

int main(int argc, char** argv)
{
    QApplication::setStyle(QStyleFactory::create("Windows"));
    QApplication qt(argc, argv);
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
