// The tests' driver on Win32: input through SendInput, as the keyboard and
// mouse give it, taken by the layer's own message handling; pixels read back
// from the window's device context once its next frame is on the screen; the
// report's message box found among the thread's windows.
#include "platform/src/win32/handle.h"  // windows.h first

#include <commctrl.h>

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "platform/testing.h"
#include "tests/support/driver.h"
#include "tests/support/msaa_tree.h"

namespace driver {

namespace {

// The screen shows what changed with its next frame, at most a frame period
// (16 ms) later; two of them leave room for the painting itself.
constexpr int FRAME_WAIT_MILLISECONDS = 40;

// Null for a control that has no window of its own; drawn_in and has_focus both rely on that.
HWND window_of(const TControl& control)
{
    return control.Handle().hwnd;
}

// The window a control is drawn in, and the control's top-left corner in that
// window's client coordinates.
HWND drawn_in(const TControl& control, POINT& origin)
{
    // Climbs from the control to the nearest one with a window, adding up the offsets passed on
    // the way. A windowless control at (10, 20) directly on a form gives the form's window and the
    // origin (10, 20); a control with its own window gives (0, 0). Some control up the chain of
    // parents must have a window, as that is what ends the loop.
    origin = {0, 0};
    const TControl* at = &control;
    while (!window_of(*at)) {
        origin.x += at->Left();
        origin.y += at->Top();
        at = at->Parent();
    }
    return window_of(*at);
}

// Handles everything the input caused, including what it posted in turn.
void settle()
{
    // Injected input reaches the thread's queue a little after it is sent, so one empty look
    // proves nothing. Only three empty rounds in a row, a millisecond apart, end the wait;
    // anything found waiting starts the count again.
    for (int quiet = 0; quiet < 3;) {
        // Asked before the messages are processed, since processing empties the queue and would
        // hide that there was work.
        const bool waiting = GetQueueStatus(QS_ALLINPUT) != 0;
        platform_testing::ProcessMessages();
        if (waiting) {
            quiet = 0;
        } else {
            ++quiet;
            Sleep(1);
        }
    }
}

// The inputs of one call enter the system's input stream as one run, with no other input between
// them. On return their messages have been handled.
void send(std::vector<INPUT> inputs)
{
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    settle();
}

INPUT key_input(WORD key, bool up)
{
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
    // The codes from VK_PRIOR to VK_DOWN are contiguous: the two page keys, End, Home and the four
    // arrows. They share scan codes with the numeric keypad, and the extended flag is what tells
    // the two apart.
    const bool extended = key >= VK_PRIOR && key <= VK_DOWN;  // the keys of the navigation block
    input.ki.dwFlags = (up ? KEYEVENTF_KEYUP : 0) | (extended ? KEYEVENTF_EXTENDEDKEY : 0);
    return input;
}

INPUT mouse_input(DWORD flags)
{
    // The distances stay zero, so a move made from this leaves the pointer where SetCursorPos put
    // it.
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    return input;
}

WORD virtual_key(Key key)
{
    switch (key) {
        case Key::Left:
            return VK_LEFT;
        case Key::Right:
            return VK_RIGHT;
        case Key::Up:
            return VK_UP;
        case Key::Down:
            return VK_DOWN;
        case Key::PageUp:
            return VK_PRIOR;
        case Key::PageDown:
            return VK_NEXT;
        case Key::Home:
            return VK_HOME;
        case Key::End:
            return VK_END;
        case Key::Tab:
            return VK_TAB;
        case Key::Space:
            return VK_SPACE;
        case Key::Return:
            return VK_RETURN;
    }
    // Reached only by a value outside the enumeration. The switch has no default, so a compiler
    // can warn of a key added without a case.
    return 0;
}

std::string window_text(HWND window)
{
    // Longer text is cut to 1023 characters; a window without text gives an empty string.
    wchar_t text[1024] = {};
    GetWindowTextW(window, text, 1024);
    return from_wide(text);
}

std::wstring class_of(HWND window)
{
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

}  // namespace

int with_application(int&, char**, const std::function<int()>& body)
{
    return body();  // Application is made before main runs, as the platform's run time makes it
}

void show(TForm& form)
{
    form.Show();
    // SendInput goes to whichever window is in the foreground, so the keys of a test would land
    // elsewhere if the form were not there yet.
    if (!wait_for([&] { return GetForegroundWindow() == window_of(form); }))
        ADD_FAILURE() << "the window did not come up";
    wait(FRAME_WAIT_MILLISECONDS);
}

// The condition is tested at least once, even with a wait of zero, and always before the deadline,
// so one that comes true during the last round still counts.
bool wait_for(const std::function<bool()>& condition, int milliseconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        platform_testing::ProcessMessages();
        if (condition()) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        // Sleeps until a message comes, but for a millisecond at most, because the condition may
        // depend on something that sends no message.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
    }
}

void wait(int milliseconds)
{
    // The condition never holds, so the full time passes, with messages handled all the while:
    // timers fire and windows paint.
    wait_for([] { return false; }, milliseconds);
}

void press(Key key, Held held)
{
    // Modifiers go down in order and come up in reverse around the key. Shift and Ctrl with Home
    // give Shift down, Ctrl down, Home down, Home up, Ctrl up, Shift up, all in one send.
    std::vector<WORD> modifiers;
    if (held.shift) modifiers.push_back(VK_SHIFT);
    if (held.ctrl) modifiers.push_back(VK_CONTROL);
    if (held.alt) modifiers.push_back(VK_MENU);
    std::vector<INPUT> inputs;
    for (WORD modifier : modifiers) inputs.push_back(key_input(modifier, false));
    inputs.push_back(key_input(virtual_key(key), false));
    inputs.push_back(key_input(virtual_key(key), true));
    for (auto modifier = modifiers.rbegin(); modifier != modifiers.rend(); ++modifier)
        inputs.push_back(key_input(*modifier, true));
    send(inputs);
}

// Key downs with no up between are the keyboard's repeats: the platform marks
// each after the first as one.
void hold_key(Key key, int repeats)
{
    const WORD code = virtual_key(key);
    // Three repeats make four downs and one up. Each down is sent and handled separately.
    for (int sent = 0; sent <= repeats; ++sent) send({key_input(code, false)});
    send({key_input(code, true)});
}

void focus(TWinControl& control)
{
    SetFocus(window_of(control));
    settle();
}

bool has_focus(const TWinControl& control)
{
    // Without the first test, a control with no window would count as focused whenever GetFocus
    // gives null.
    return window_of(control) && GetFocus() == window_of(control);
}

namespace {

POINT on_screen(const TControl& control, int x, int y)
{
    POINT at;
    const HWND window = drawn_in(control, at);
    at.x += x;
    at.y += y;
    ClientToScreen(window, &at);
    return at;
}

// The pointer put somewhere, and the move that the window under it is told of.
void move_pointer(POINT to)
{
    SetCursorPos(to.x, to.y);
    send({mouse_input(MOUSEEVENTF_MOVE)});
}

}  // namespace

void click(const TControl& control, int x, int y)
{
    const POINT at = on_screen(control, x, y);
    SetCursorPos(at.x, at.y);
    send({mouse_input(MOUSEEVENTF_LEFTDOWN), mouse_input(MOUSEEVENTF_LEFTUP)});
}

// The wait handles messages while the button is down, so whatever repeats on a timer during a
// press gets to run.
void hold(const TControl& control, int x, int y, int milliseconds)
{
    move_pointer(on_screen(control, x, y));
    send({mouse_input(MOUSEEVENTF_LEFTDOWN)});
    wait(milliseconds);
    send({mouse_input(MOUSEEVENTF_LEFTUP)});
}

void drag(const TControl& control, int from_x, int from_y, int to_x, int to_y)
{
    // Every stage settles before the next: the control has handled the press when the pointer
    // moves, and the move when the button comes up.
    move_pointer(on_screen(control, from_x, from_y));
    send({mouse_input(MOUSEEVENTF_LEFTDOWN)});
    move_pointer(on_screen(control, to_x, to_y));
    send({mouse_input(MOUSEEVENTF_LEFTUP)});
}

void turn_wheel(const TWinControl& control, int parts, int events)
{
    move_pointer(on_screen(control, control.Width() / 2, control.Height() / 2));
    INPUT turn = mouse_input(MOUSEEVENTF_WHEEL);
    // A negative turn wraps to its two's complement, the form in which mouseData carries it: -120
    // becomes 0xFFFFFF88.
    turn.mi.mouseData = static_cast<DWORD>(parts);
    for (int sent = 0; sent < events; ++sent) send({turn});
}

Box thumb(const TTrackBar& bar)
{
    RECT place{};
    SendMessageW(window_of(bar), TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&place));
    return {place.left, place.top, place.right - place.left, place.bottom - place.top};
}

// The native control put at either end and back, which sends no notification,
// so that neither the layer nor the window hears of it. The thumb's place is
// laid out again only where the control is to be redrawn.
Travel travel(const TTrackBar& bar)
{
    const HWND window = window_of(bar);
    // Read before the ends are tried, as this is the position that has to be put back.
    const LRESULT position = SendMessageW(window, TBM_GETPOS, 0, 0);
    const auto centre_at = [&](LRESULT end) {
        SendMessageW(window, TBM_SETPOS, TRUE, end);
        return thumb(bar).centre_x();
    };
    const Travel ends{centre_at(SendMessageW(window, TBM_GETRANGEMIN, 0, 0)),
                      centre_at(SendMessageW(window, TBM_GETRANGEMAX, 0, 0))};
    SendMessageW(window, TBM_SETPOS, TRUE, position);
    return ends;
}

// Asks the native control itself rather than the layer's Position, so that a test can compare the
// two.
int shown_position(const TTrackBar& bar)
{
    return static_cast<int>(SendMessageW(window_of(bar), TBM_GETPOS, 0, 0));
}

Image grab(const TWinControl& control)
{
    wait(FRAME_WAIT_MILLISECONDS);
    const HWND window = window_of(control);
    RECT client;
    GetClientRect(window, &client);
    PixelBuffer copy;
    copy.fit({client.right, client.bottom});
    const HDC screen = GetDC(window);
    BitBlt(copy.dc, 0, 0, client.right, client.bottom, screen, 0, 0, SRCCOPY);
    ReleaseDC(window, screen);
    // GDI may batch its drawing calls; the flush completes the copy before its pixels are read
    // straight from memory.
    GdiFlush();
    std::vector<std::uint32_t> pixels(copy.pixels, copy.pixels + client.right * client.bottom);
    // The top byte carries no colour and would upset comparisons between images.
    for (std::uint32_t& pixel : pixels) pixel &= 0xFFFFFFU;
    return {client.right, client.bottom, std::move(pixels)};
}

namespace {
BOOL CALLBACK fill_client(HWND window, LPARAM brush)
{
    RECT client;
    GetClientRect(window, &client);
    const HDC dc = GetDC(window);
    FillRect(dc, &client, reinterpret_cast<HBRUSH>(brush));
    ReleaseDC(window, dc);
    return TRUE;
}
}  // namespace

void paint_over(const TForm& form, std::uint32_t colour)
{
    // Lets painting that is already due finish, so that it does not cover the fill.
    wait(FRAME_WAIT_MILLISECONDS);
    const HWND window = window_of(form);
    // The colour comes as 0xRRGGBB while GDI keeps red in the lowest byte: 0x112233 becomes
    // 0x332211.
    const HBRUSH brush = CreateSolidBrush(RGB(colour >> 16 & 0xFF, colour >> 8 & 0xFF, colour & 0xFF));
    fill_client(window, reinterpret_cast<LPARAM>(brush));
    // Reaches the windows nested in other children too, not just the form's direct ones.
    EnumChildWindows(window, &fill_client, reinterpret_cast<LPARAM>(brush));
    DeleteObject(brush);
    // Only marks the windows for repainting; the painting comes with later messages. Whatever is
    // not repainted keeps the fill's colour and shows up in a later grab.
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

const bool label_naming_a_control_is_text = true;

std::vector<Accessible> accessible_tree(const TForm& form)
{
    std::vector<Accessible> found;
    for (const msaa::Seen& seen : msaa::tree_of(form)) {
        // Depth 0 is the form's own object, not something on it.
        if (seen.depth == 0 || (seen.state & STATE_SYSTEM_INVISIBLE)) continue;
        std::string role;
        switch (seen.role) {
            case ROLE_SYSTEM_GROUPING:
                role = "group";
                break;
            case ROLE_SYSTEM_SLIDER:
                role = "slider";
                break;
            case ROLE_SYSTEM_CHECKBUTTON:
                role = "check box";
                break;
            case ROLE_SYSTEM_PUSHBUTTON:
                role = "button";
                break;
            case ROLE_SYSTEM_STATICTEXT:
                role = "text";
                break;
            case ROLE_SYSTEM_GRAPHIC:
                role = "image";
                break;
            default:
                // Continues the loop over the elements, dropping this one alone. Those below it
                // are entries of their own in the flat list and are still looked at.
                continue;
        }
        found.push_back({role, seen.name, role == "image" ? seen.description : ""});
    }
    return found;
}

Frame frame_of(const TForm& form)
{
    RECT outer;
    GetWindowRect(window_of(form), &outer);
    return {window_text(window_of(form)), outer.right - outer.left, outer.bottom - outer.top};
}

// A window-message timer, which every message loop of the thread serves.
struct Every::Clock {
    static void CALLBACK fire(HWND, UINT, UINT_PTR id, DWORD);
    // The system hands the callback nothing but the timer's id, so the clocks are listed here to
    // find the one it belongs to. The list does not own them; each Every does.
    static std::vector<Clock*> running;
    std::function<void()> action;
    UINT_PTR id = 0;
};

std::vector<Every::Clock*> Every::Clock::running;

void CALLBACK Every::Clock::fire(HWND, UINT, UINT_PTR id, DWORD)
{
    for (Clock* clock : running) {
        if (clock->id == id) {
            clock->action();
            // Leaves without touching the loop again: the action may make or destroy an Every,
            // which changes the list being walked.
            return;
        }
    }
}

Every::Every(int milliseconds, std::function<void()> action) : clock_(std::make_unique<Clock>())
{
    clock_->action = std::move(action);
    // With no window the system chooses the id and returns it. Ticks arrive only through this
    // thread's message loop, so none can come before the clock is listed on the next line.
    clock_->id = SetTimer(nullptr, 0, static_cast<UINT>(milliseconds), &Clock::fire);
    Clock::running.push_back(clock_.get());
}

Every::~Every()
{
    // A tick already in the queue survives KillTimer. Once the clock is off the list, fire finds
    // no match for it and does nothing.
    KillTimer(nullptr, clock_->id);
    std::erase(Clock::running, clock_.get());
}

namespace {
BOOL CALLBACK find_box(HWND window, LPARAM found)
{
    // #32770 is the window class of the system's dialogs. TRUE goes on to the next window; FALSE
    // ends the search at the first match.
    if (!IsWindowVisible(window) || class_of(window) != L"#32770") return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

// The report's box: a visible dialog of the thread's.
HWND open_box()
{
    HWND box = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), &find_box, reinterpret_cast<LPARAM>(&box));
    return box;
}
}  // namespace

bool ReportCatcher::read_open_box(Report& report)
{
    const HWND box = open_box();
    if (!box) return false;
    // Written only once a box is found; without one the caller's report stays as it was.
    report = {window_text(box), "", false, 0};
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!IsWindowVisible(child)) continue;
        const std::wstring kind = class_of(child);
        if (kind == L"Button") {
            ++report.buttons;
        } else if (kind == L"Static" && (GetWindowLongPtrW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
            const auto icon = reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
            // LoadIconW without an instance gives the system's shared icon, the same handle each
            // time, so comparing handles is enough.
            report.stop_icon = icon && icon == LoadIconW(nullptr, MAKEINTRESOURCEW(32513));  // IDI_HAND
        } else if (kind == L"Static") {
            // If several visible text labels are present, the last one in window order is kept.
            report.text = window_text(child);
        }
    }
    return true;
}

void ReportCatcher::close_open_box()
{
    // With no box open GetDlgItem gives null and nothing is clicked.
    if (const HWND ok = GetDlgItem(open_box(), IDOK)) SendMessageW(ok, BM_CLICK, 0, 0);
}

}  // namespace driver
