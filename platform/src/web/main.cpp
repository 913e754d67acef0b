// The process entry in the browser: Application exists before the program's
// WinMain runs. When WinMain returns (start-up failed) or the main form is
// closed, the program ends once its reports are closed; the page then shows
// that it has ended, and nothing of the program runs any more.
#include "handle.h"
#include "platform/entry.h"
#include "platform/forms.h"

namespace {
void end_program()
{
    delete Application;
    Application = nullptr;
    web_program_ended();
}
}  // namespace

int main()
{
    Application = new TApplication;
    set_program_end(&end_program);
    char no_command_line[] = "";
    WinMain(nullptr, nullptr, no_command_line, 1);
    end_program_when_reports_closed();
    return 0;
}
