// The program: starts the application under its title, creates the main window
// and runs the message loop. An exception that escapes start-up is shown by the
// application's standard report; the exit code is 0 on every path.
#include "platform/entry.h"
#include "platform/forms.h"
#include "window/Unit1.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    try {
        Application->Initialize();
        Application->SetTitle("Simulator Varnolt - vt 2002");
        Application->CreateForm(Form1);
        Application->Run();
    } catch (Exception& exception) {
        Application->ShowException(&exception);
    } catch (...) {
        try {
            throw Exception("");
        } catch (Exception& exception) {
            Application->ShowException(&exception);
        }
    }
    return 0;
}
