// Forms and the application object on Win32: a form is a top-level window of
// the layer's own class, its resources are the executable's, the report is the
// platform's message box, and Application exists before WinMain runs, as the
// platform's run time makes it.
#include "platform/forms.h"

#include "handle.h"  // windows.h, before the common controls

#include <commctrl.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "backend.h"
#include "handle.h"
#include "message_loop.h"
#include "surface.h"

namespace {

constexpr wchar_t FORM_CLASS[] = L"VarnoltForm";
constexpr wchar_t APPLICATION_CLASS[] = L"VarnoltApplication";

std::string application_title;

// The application's own window: titled with the application's title, owner of
// every form, and the one whose button the task bar shows for the program. It
// has no size, so it is never seen itself; minimising the program minimises it
// and hides the forms, restoring it shows them again. It goes after the
// application object and its forms, at the end of the program.
struct ApplicationWindow {
    HWND hwnd = nullptr;
    std::vector<HWND> hidden_forms;  // the forms that minimising hid

    ~ApplicationWindow()
    {
        if (hwnd) DestroyWindow(hwnd);
    }
};
ApplicationWindow application_window;

BOOL CALLBACK collect_shown_form(HWND hwnd, LPARAM forms)
{
    if (GetWindow(hwnd, GW_OWNER) == application_window.hwnd && IsWindowVisible(hwnd))
        reinterpret_cast<std::vector<HWND>*>(forms)->push_back(hwnd);
    return TRUE;
}

// The forms the application window owns that are on the screen.
std::vector<HWND> shown_forms()
{
    std::vector<HWND> forms;
    EnumThreadWindows(GetCurrentThreadId(), &collect_shown_form, reinterpret_cast<LPARAM>(&forms));
    return forms;
}

LRESULT CALLBACK application_procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    const HWND main_form =
        Application && Application->MainForm() ? Application->MainForm()->Handle().hwnd : nullptr;
    switch (message) {
        case WM_SYSCOMMAND:
            if ((wparam & 0xFFF0) == SC_MINIMIZE) {
                for (const HWND form : shown_forms()) {
                    ShowWindow(form, SW_HIDE);
                    application_window.hidden_forms.push_back(form);
                }
                ShowWindow(hwnd, SW_MINIMIZE);
                return 0;
            }
            if ((wparam & 0xFFF0) == SC_RESTORE) {
                // Restored without being activated: the main form is.
                ShowWindow(hwnd, SW_SHOWNOACTIVATE);
                for (const HWND form : std::exchange(application_window.hidden_forms, {}))
                    if (IsWindow(form)) ShowWindow(form, SW_SHOW);
                if (main_form) SetForegroundWindow(main_form);
                return 0;
            }
            break;
        case WM_ACTIVATE:
            // The application window has nothing to show: the main form takes over.
            if (LOWORD(wparam) != WA_INACTIVE && !IsIconic(hwnd) && main_form && IsWindowVisible(main_form)) {
                SetActiveWindow(main_form);
                return 0;
            }
            break;
        case WM_CLOSE:
            // Closing the program from the task bar closes its main form.
            if (main_form) {
                PostMessageW(main_form, WM_CLOSE, 0, 0);
                return 0;
            }
            break;
        default:
            break;
    }
    return DefWindowProcW(hwnd, message, wparam, lparam);
}

void make_application_window()
{
    WNDCLASSEXW application_class{};
    application_class.cbSize = sizeof application_class;
    application_class.lpfnWndProc = &application_procedure;
    application_class.hInstance = GetModuleHandleW(nullptr);
    application_class.hIcon = LoadIconW(application_class.hInstance, L"MAINICON");
    application_class.hIconSm =
        static_cast<HICON>(LoadImageW(application_class.hInstance, L"SMALLICON", IMAGE_ICON,
                                      GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
    application_class.lpszClassName = APPLICATION_CLASS;
    RegisterClassExW(&application_class);
    application_window.hwnd =
        CreateWindowExW(0, APPLICATION_CLASS, to_wide(application_title).c_str(),
                        WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX,
                        GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 0, 0, nullptr,
                        nullptr, application_class.hInstance, nullptr);
}

std::unique_ptr<ControlHandle> make_form_handle()
{
    auto handle = std::make_unique<ControlHandle>(FORM_CLASS);
    handle->hwnd = CreateWindowExW(WS_EX_CONTROLPARENT, FORM_CLASS, L"",
                                   WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_HSCROLL | WS_VSCROLL,
                                   CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                   application_window.hwnd, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!handle->hwnd) throw EOutOfResources("the platform could not make a window");
    return handle;
}

// The executable's name without its folder and extension.
std::string executable_name()
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring name(path);
    name = name.substr(name.find_last_of(L"\\/") + 1);
    return from_wide(name.substr(0, name.find_last_of(L'.')));
}

// The platform's run time makes the application object before WinMain runs.
struct ApplicationInstance {
    TApplication application;
    ApplicationInstance() { Application = &application; }
    ~ApplicationInstance() { Application = nullptr; }
};
ApplicationInstance instance;

}  // namespace

bool backend::ReadResource(const std::string& name, std::string& bytes)
{
    const HMODULE program = GetModuleHandleW(nullptr);
    const HRSRC found = FindResourceW(program, to_wide(name).c_str(), MAKEINTRESOURCEW(10));  // RT_RCDATA
    if (!found) return false;
    const HGLOBAL loaded = LoadResource(program, found);
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (!data) return false;
    bytes.assign(static_cast<const char*>(data), SizeofResource(program, found));
    return true;
}

void backend::FormLoaded(TForm& form, const std::vector<TWinControl*>& focus_order)
{
    ControlHandle& h = form.Handle();
    h.focus_order.clear();
    for (const TWinControl* control : focus_order) h.focus_order.push_back(control->Handle().hwnd);
    h.last_focus = h.focus_order.empty() ? nullptr : h.focus_order.front();
    update_scroll_range(form);
}

namespace {
void CALLBACK fire_clocks_in_report(HWND, UINT, UINT_PTR, DWORD)
{
    fire_due_clocks();
}
}  // namespace

void backend::ShowErrorBox(const std::string& title, const std::string& text, std::function<void()> closed)
{
    // The box runs the platform's own message loop, which knows nothing of the
    // layer's timers; a window-message timer keeps them ticking meanwhile, at
    // the platform's coarser rate.
    const UINT_PTR clocks = SetTimer(nullptr, 0, USER_TIMER_MINIMUM, &fire_clocks_in_report);
    MessageBoxW(nullptr, to_wide(text).c_str(), to_wide(title).c_str(), MB_OK | MB_ICONSTOP | MB_TASKMODAL);
    if (clocks) KillTimer(nullptr, clocks);
    closed();
}

void backend::ApplicationCreated()
{
    const INITCOMMONCONTROLSEX controls{sizeof controls, ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    WNDCLASSEXW form_class{};
    form_class.cbSize = sizeof form_class;
    form_class.lpfnWndProc = DefWindowProcW;  // each form takes the layer's procedure once it exists
    form_class.hInstance = GetModuleHandleW(nullptr);
    form_class.hIcon = LoadIconW(form_class.hInstance, L"MAINICON");
    // The caption and the task bar show the small drawing, where the program has one.
    form_class.hIconSm =
        static_cast<HICON>(LoadImageW(form_class.hInstance, L"SMALLICON", IMAGE_ICON,
                                      GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
    form_class.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    form_class.lpszClassName = FORM_CLASS;
    RegisterClassExW(&form_class);
    application_title = executable_name();
    make_application_window();
}

void backend::ApplicationDestroyed() {}

// ---------------------------------------------------------------------------

TForm::TForm(TComponent* owner) : TWinControl(owner, make_form_handle())
{
    const HWND hwnd = Handle().hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(static_cast<TControl*>(this)));
    SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&control_procedure));
}

TForm::~TForm()
{
    if (Application) Application->FormDestroyed(this);
    // The owned controls go first, while the window they live in still exists.
    while (ComponentCount() > 0) delete Components(ComponentCount() - 1);
    if (Handle().font) DeleteObject(Handle().font);
}

void TForm::Show()
{
    const HWND hwnd = Handle().hwnd;
    // With the main form the program's button comes to the task bar.
    if (Application && Application->MainForm() == this && application_window.hwnd)
        ShowWindow(application_window.hwnd, SW_SHOWNOACTIVATE);
    ShowWindow(hwnd, SW_SHOWNORMAL);
    UpdateWindow(hwnd);
    SetForegroundWindow(hwnd);
    if (Handle().last_focus) SetFocus(Handle().last_focus);
}

void TForm::Close()
{
    if (Handle().hwnd) SendMessageW(Handle().hwnd, WM_CLOSE, 0, 0);
}

void TForm::SetColor(const std::string& colour_name)
{
    // The form's surface is painted in the button face colour.
    if (colour_name != "clBtnFace") throw Exception("unknown colour " + colour_name);
}

void TForm::SetFont(const std::string& name, int height, bool bold)
{
    ControlHandle& h = Handle();
    if (h.font) DeleteObject(h.font);
    h.font = CreateFontW(height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET,
                         OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                         DEFAULT_PITCH | FF_DONTCARE, to_wide(name).c_str());
    for (int i = 0; i < ComponentCount(); ++i) {
        if (auto* control = dynamic_cast<TControl*>(Components(i)); control && control->Handle().hwnd)
            SendMessageW(control->Handle().hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(h.font), TRUE);
        // A label's measured widths were of the old font: it measures again.
        if (auto* label = dynamic_cast<TLabel*>(Components(i))) {
            label->Handle().text_widths.clear();
            label->SetAutoSize(label->AutoSize());
        }
    }
}

int TForm::ClientWidth() const
{
    RECT client;
    GetClientRect(Handle().hwnd, &client);
    return client.right;
}
int TForm::ClientHeight() const
{
    RECT client;
    GetClientRect(Handle().hwnd, &client);
    return client.bottom;
}

// ---------------------------------------------------------------------------

void TApplication::Initialize() {}

AnsiString TApplication::Title() const
{
    return application_title;
}

void TApplication::SetTitle(const AnsiString& title)
{
    application_title = title.str();
    if (application_window.hwnd) SetWindowTextW(application_window.hwnd, to_wide(application_title).c_str());
}

void TApplication::Run()
{
    if (!main_form_) return;
    main_form_->Show();
    run_message_loop();
}
