// Forms and the application object on Win32: a form is a top-level window of
// the layer's own class, its resources are the executable's, the report is the
// platform's message box, and Application exists before WinMain runs, as the
// platform's run time makes it.
#include "handle.h"  // windows.h, before the common controls

#include <commctrl.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "backend.h"
#include "handle.h"
#include "message_loop.h"
#include "surface.h"
#include "window_procedure.h"

namespace {

constexpr wchar_t FORM_CLASS[] = L"VarnoltForm";
constexpr wchar_t APPLICATION_CLASS[] = L"VarnoltApplication";
constexpr DWORD FORM_STYLE = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_HSCROLL | WS_VSCROLL;
constexpr DWORD FORM_EXTENDED_STYLE = WS_EX_CONTROLPARENT;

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
    application_window.hwnd = CreateWindowExW(
        0, APPLICATION_CLASS, L"", WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX,
        GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 0, 0, nullptr, nullptr,
        application_class.hInstance, nullptr);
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

void backend::FormLoaded(TForm& form)
{
    const TWinControl* first = form.FirstFocusStop();
    form_handle(form).last_focus = first ? first->Handle().hwnd : nullptr;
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
    make_application_window();
}

void backend::ApplicationDestroyed() {}

// ---------------------------------------------------------------------------

FormHandle::~FormHandle()
{
    if (font) DeleteObject(font);
}

namespace {

HFONT make_font(const Font& font)
{
    return CreateFontW(-font.pixels, 0, 0, 0, font.bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                       ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       DEFAULT_PITCH | FF_DONTCARE, to_wide(font.name).c_str());
}

// The extent of a text, and the height of its line, in a font (the system font when none).
SIZE measure(HFONT font, const std::wstring& text, int* line_height = nullptr)
{
    const HDC screen = GetDC(nullptr);
    const HGDIOBJ previous = SelectObject(screen, font ? font : GetStockObject(SYSTEM_FONT));
    SIZE size{0, 0};
    GetTextExtentPoint32W(screen, text.c_str(), static_cast<int>(text.size()), &size);
    if (line_height) {
        TEXTMETRICW metrics;
        GetTextMetricsW(screen, &metrics);
        *line_height = metrics.tmHeight;
    }
    SelectObject(screen, previous);
    ReleaseDC(nullptr, screen);
    return size;
}

HFONT font_of(const TForm* form)
{
    return form ? form_handle(*form).font : nullptr;
}

RECT client_of(const TForm& form)
{
    RECT client;
    GetClientRect(form.Handle().hwnd, &client);
    return client;
}

}  // namespace

int backend::TextWidth(const TForm* form, const std::string& text)
{
    return measure(font_of(form), to_wide(text)).cx;
}

int backend::LineHeight(const TForm* form)
{
    int height = 0;
    measure(font_of(form), L"", &height);
    return height;
}

int backend::CellHeight(const Font& font)
{
    const HFONT made = make_font(font);
    int height = 0;
    measure(made, L"", &height);
    DeleteObject(made);
    return height;
}

ControlHandle* backend::MakeForm(TForm& form)
{
    auto* handle = new FormHandle;
    handle->hwnd = CreateWindowExW(FORM_EXTENDED_STYLE, FORM_CLASS, L"", FORM_STYLE, CW_USEDEFAULT,
                                   CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, application_window.hwnd,
                                   nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!handle->hwnd) {
        delete handle;
        throw EOutOfResources("the platform could not make a window");
    }
    SetWindowLongPtrW(handle->hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(static_cast<TControl*>(&form)));
    SetWindowLongPtrW(handle->hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&control_procedure));
    return handle;
}

void backend::ShowLook(TForm& form)
{
    FormHandle& h = form_handle(form);
    const HFONT font = form.FormLook().font_set ? make_font(form.FormLook().font) : nullptr;
    for (int i = 0; i < form.ComponentCount(); ++i)
        if (auto* control = dynamic_cast<TControl*>(form.Components(i)); control && control->Handle().hwnd)
            SendMessageW(control->Handle().hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    if (h.font) DeleteObject(h.font);
    h.font = font;
    // The surfaces are painted anew in the form's colour.
    for (int i = 0; i < form.ComponentCount(); ++i)
        if (auto* control = dynamic_cast<TControl*>(form.Components(i)))
            if (OwnSurfaceHandle* surface = surface_of(*control)) surface->frame_due = true;
    h.frame_due = true;
    InvalidateRect(h.hwnd, nullptr, TRUE);
}

void backend::ShowForm(TForm& form)
{
    const HWND hwnd = form.Handle().hwnd;
    // With the main form the program's button comes to the task bar.
    if (Application && Application->MainForm() == &form && application_window.hwnd)
        ShowWindow(application_window.hwnd, SW_SHOWNOACTIVATE);
    ShowWindow(hwnd, SW_SHOWNORMAL);
    UpdateWindow(hwnd);
    SetForegroundWindow(hwnd);
    if (const HWND focus = form_handle(form).last_focus) SetFocus(focus);
}

void backend::CloseForm(TForm& form)
{
    if (form.Handle().hwnd) SendMessageW(form.Handle().hwnd, WM_CLOSE, 0, 0);
}

int backend::ClientWidth(const TForm& form)
{
    return client_of(form).right;
}

int backend::ClientHeight(const TForm& form)
{
    return client_of(form).bottom;
}

namespace {

// Calls of the platform's that Windows 10 (1607) brought, looked up where they
// are: before it a program has the system's one density.
template <typename Call>
Call* user32_call(const char* name)
{
    const HMODULE user32 = GetModuleHandleW(L"user32.dll");
    return user32 ? reinterpret_cast<Call*>(reinterpret_cast<void*>(GetProcAddress(user32, name))) : nullptr;
}

}  // namespace

int backend::PixelsPerInch(const TForm& form)
{
    static auto* const window_dpi = user32_call<UINT WINAPI(HWND)>("GetDpiForWindow");
    if (window_dpi && form.Handle().hwnd) return static_cast<int>(window_dpi(form.Handle().hwnd));
    const HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    return dpi;
}

FrameExtent backend::FormFrame(const TForm&, int pixels_per_inch)
{
    static auto* const adjust_for_dpi =
        user32_call<BOOL WINAPI(RECT*, DWORD, BOOL, DWORD, UINT)>("AdjustWindowRectExForDpi");
    RECT frame{0, 0, 0, 0};
    if (adjust_for_dpi)
        adjust_for_dpi(&frame, FORM_STYLE, FALSE, FORM_EXTENDED_STYLE, static_cast<UINT>(pixels_per_inch));
    else
        AdjustWindowRectEx(&frame, FORM_STYLE, FALSE, FORM_EXTENDED_STYLE);
    return {frame.right - frame.left, frame.bottom - frame.top};
}

// ---------------------------------------------------------------------------

std::string backend::ProgramPath()
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return from_wide(path);
}

void backend::ShowTitle(const std::string& title)
{
    if (application_window.hwnd) SetWindowTextW(application_window.hwnd, to_wide(title).c_str());
}

void backend::RunMessageLoop()
{
    run_message_loop();
}

void backend::EndMessageLoop()
{
    PostQuitMessage(0);
}
