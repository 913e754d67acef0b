// What the window is on Win32 alone: the platform's own controls in the
// classic look, the form's font as stored, scrolling when the window is made
// smaller, and the platform running out of timers.
#include "platform/src/win32/handle.h"  // windows.h first

#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tests/window/window_fixture.h"

namespace {

using namespace window_testing;

HWND hwnd_of(const TControl& control)
{
    return control.Handle().hwnd;
}

std::wstring class_of(HWND window)
{
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

LONG_PTR style_of(HWND window)
{
    return GetWindowLongPtrW(window, GWL_STYLE);
}

struct NativeControl {
    const char* name;
    const wchar_t* window_class;
    LONG_PTR style_mask, style;
};

TEST_F(Window, ControlsAreThePlatformsOwnInTheClassicLook)
{
    std::vector<NativeControl> rows = {
        {"GroupBox1", WC_BUTTONW, BS_TYPEMASK, BS_GROUPBOX},
        {"CheckBox1", WC_BUTTONW, BS_TYPEMASK | WS_TABSTOP, BS_AUTOCHECKBOX | WS_TABSTOP},
        {"step_knapp", WC_BUTTONW, BS_TYPEMASK | WS_TABSTOP, BS_PUSHBUTTON | WS_TABSTOP},
        {"TrackBar1", TRACKBAR_CLASSW, TBS_VERT | TBS_TOP | TBS_BOTH | TBS_AUTOTICKS | TBS_NOTHUMB,
         TBS_AUTOTICKS},
        {"temp4", TRACKBAR_CLASSW, TBS_NOTHUMB, TBS_NOTHUMB},
        {"temp5", TRACKBAR_CLASSW, TBS_NOTHUMB, 0},
    };
    for (const NativeControl& row : rows) {
        SCOPED_TRACE(row.name);
        const HWND window = hwnd_of(*dynamic_cast<TControl*>(Form1->FindComponent(row.name)));
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(class_of(window), row.window_class);
        EXPECT_EQ(style_of(window) & row.style_mask, row.style);
    }
    for (const TControl* drawn : {static_cast<TControl*>(Form1->Label1), static_cast<TControl*>(Form1->led0)})
        EXPECT_EQ(hwnd_of(*drawn), nullptr) << drawn->Name().str() << " is painted by its parent";
}

TEST_F(Window, TheFormsFontIsTheStoredOne)
{
    const auto font = reinterpret_cast<HFONT>(SendMessageW(hwnd_of(*Form1->CheckBox1), WM_GETFONT, 0, 0));
    LOGFONTW stored{};
    ASSERT_TRUE(GetObjectW(font, sizeof stored, &stored));
    EXPECT_EQ(std::wstring(stored.lfFaceName), L"Times New Roman");
    EXPECT_EQ(stored.lfHeight, -13);
    EXPECT_EQ(stored.lfWeight, FW_BOLD);
    EXPECT_EQ(stored.lfCharSet, ANSI_CHARSET);
}

// Where a control stands in its parent's client area, as the platform has it.
POINT placed(const TControl& control)
{
    RECT bounds;
    GetWindowRect(hwnd_of(control), &bounds);
    POINT at{bounds.left, bounds.top};
    ScreenToClient(GetParent(hwnd_of(control)), &at);
    return at;
}

TEST_F(Window, ASmallerWindowScrollsAndScrollsBackWhenMadeLargeAgain)
{
    const HWND form = hwnd_of(*Form1);
    SetWindowPos(form, nullptr, 0, 0, 300, 200, SWP_NOMOVE | SWP_NOZORDER);
    driver::wait(50);
    EXPECT_TRUE(style_of(form) & WS_VSCROLL) << "the layout no longer fits";
    EXPECT_TRUE(style_of(form) & WS_HSCROLL);

    SendMessageW(form, WM_VSCROLL, SB_BOTTOM, 0);
    SendMessageW(form, WM_HSCROLL, SB_PAGEDOWN, 0);
    RECT client;
    GetClientRect(form, &client);
    const POINT scrolled = placed(*Form1->GroupBox1);
    EXPECT_EQ(scrolled.y, 16 - (305 - client.bottom)) << "scrolled to the bottom of the layout";
    EXPECT_EQ(scrolled.x, 16 - client.right);

    SetWindowPos(form, nullptr, 0, 0, 631, 347, SWP_NOMOVE | SWP_NOZORDER);
    driver::wait(50);
    EXPECT_FALSE(style_of(form) & (WS_VSCROLL | WS_HSCROLL)) << "the layout fits again";
    const POINT back = placed(*Form1->GroupBox1);
    EXPECT_EQ(back.x, 16);
    EXPECT_EQ(back.y, 16);
    EXPECT_EQ(Form1->GroupBox1->Left(), 16);
}

// Moved to a screen of 125 %, the window is laid out anew there at the place
// the platform gives it, and back at the first density as it was. (The
// message is the test's: the window's frame stays the one the platform draws
// at the tests' screen, so the client area may gain what the denser frame
// would have taken.)
TEST_F(Window, AWindowMovedToADenserScreenIsLaidOutAnewThere)
{
    const HWND form = hwnd_of(*Form1);
    const auto client_and_font = [&] {
        RECT client;
        GetClientRect(form, &client);
        LOGFONTW font{};
        GetObjectW(reinterpret_cast<HFONT>(SendMessageW(hwnd_of(*Form1->CheckBox1), WM_GETFONT, 0, 0)),
                   sizeof font, &font);
        return std::vector<LONG>{client.right, client.bottom, font.lfHeight};
    };
    const auto move_to = [&](int dpi, RECT placed_at) {
        SendMessageW(form, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&placed_at));
        driver::wait(50);
    };
    ASSERT_EQ(Form1->PixelsPerInch(), 96) << "the tests' screen";
    const std::vector<LONG> at_first = client_and_font();

    move_to(120, {100, 80, 900, 520});
    EXPECT_EQ(Form1->PixelsPerInch(), 120);
    const std::vector<LONG> denser = client_and_font();
    EXPECT_EQ(denser[2], -16) << "the font's height, 13 at 125 %";
    EXPECT_GE(denser[0], 779) << "the client area: 623 x 320 at 125 %";
    EXPECT_LE(denser[0], 779 + 8);
    EXPECT_GE(denser[1], 400);
    EXPECT_LE(denser[1], 400 + 16);
    EXPECT_EQ(Form1->GroupBox1->Left(), 20);
    EXPECT_EQ(placed(*Form1->GroupBox1).x, 20);
    EXPECT_EQ(placed(*Form1->temp1).y, 70);
    RECT outer;
    GetWindowRect(form, &outer);
    EXPECT_EQ(outer.left, 100) << "where the platform placed it";
    EXPECT_EQ(outer.top, 80);
    EXPECT_FALSE(style_of(form) & (WS_VSCROLL | WS_HSCROLL)) << "the layout fits";

    move_to(96, {247, 261, 878, 608});
    EXPECT_EQ(client_and_font(), at_first);
    EXPECT_EQ(Form1->GroupBox1->Left(), 16);
    EXPECT_EQ(placed(*Form1->temp1).y, 56);
}

std::wstring text_of(HWND window)
{
    wchar_t text[128] = {};
    GetWindowTextW(window, text, 128);
    return text;
}

// The task bar shows the application's own window, which owns the form and
// carries the application's title; the form keeps its caption.
TEST_F(Window, TheTaskBarShowsTheApplicationsTitle)
{
    const HWND form = hwnd_of(*Form1);
    const HWND application = GetWindow(form, GW_OWNER);
    ASSERT_NE(application, nullptr) << "the form has an owner";
    EXPECT_EQ(GetAncestor(application, GA_ROOTOWNER), application) << "the owner is a window of its own";
    EXPECT_TRUE(IsWindowVisible(application)) << "so that the task bar lists it";
    EXPECT_FALSE(GetWindowLongPtrW(application, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
    EXPECT_FALSE(GetWindowLongPtrW(form, GWL_EXSTYLE) & WS_EX_APPWINDOW)
        << "the form has no button of its own";
    RECT bounds;
    GetWindowRect(application, &bounds);
    EXPECT_TRUE(IsRectEmpty(&bounds)) << "the application's window is never seen itself";

    Application->SetTitle("Simulator Varnolt - vt 2002");
    EXPECT_EQ(text_of(application), L"Simulator Varnolt - vt 2002");
    EXPECT_EQ(text_of(form), L"Simulator - Varnolt - vt 2002");
}

TEST_F(Window, MinimisingHidesTheProgramUntilTheTaskBarRestoresIt)
{
    const HWND form = hwnd_of(*Form1);
    const HWND application = GetWindow(form, GW_OWNER);
    SendMessageW(form, WM_SYSCOMMAND, SC_MINIMIZE, 0);  // the form's minimise button
    EXPECT_TRUE(IsIconic(application));
    EXPECT_FALSE(IsWindowVisible(form));
    driver::wait(300);  // the operator finds the task bar's button

    SendMessageW(application, WM_SYSCOMMAND, SC_RESTORE, 0);  // a click on the task bar's button
    EXPECT_FALSE(IsIconic(application));
    EXPECT_TRUE(IsWindowVisible(form));
    EXPECT_TRUE(driver::wait_for([&] { return GetForegroundWindow() == form; }))
        << "the form is active again";
    EXPECT_EQ(focus_name(), "temp0") << "with the focus where it was";
}

// What the screen shows of a control's parent within the control's bounds.
std::vector<std::uint32_t> seen_within(const TControl& control, int width)
{
    const driver::Image parent = driver::grab(*control.Parent());
    std::vector<std::uint32_t> pixels;
    for (int y = control.Top(); y < control.Top() + control.Height(); ++y)
        for (int x = control.Left(); x < control.Left() + width; ++x) pixels.push_back(parent.pixel(x, y));
    return pixels;
}

// A readout that changes after a frame was asked for, before the frame is
// painted, is painted whole with that frame: never the new text clipped to
// what had changed when the frame was asked for. Here it widens in just that
// moment, as the counter's readout does from 99 to 100, every other frame, and
// between those frames changes only within its narrow text.
TEST_F(Window, AReadoutIsNeverSeenHalfPainted)
{
    platform_testing::SetClocksHeld(false);  // on the platform's clock
    TLabel& readout = *Form1->Label1;
    const std::string wide_text = "Step Counter: 100",
                      narrow_texts[] = {"Step Counter: 98", "Step Counter: 99"};
    readout.SetCaption(wide_text);
    const int width = readout.Width();
    std::vector<std::vector<std::uint32_t>> whole_texts = {seen_within(readout, width)};
    for (const std::string& text : narrow_texts) {
        readout.SetCaption(text);
        whole_texts.push_back(seen_within(readout, width));
    }

    TTimer ticks(nullptr);
    int frames = 0, changes = 0;
    ticks.SetInterval(1);
    ticks.SetOnTimer([&](TObject*) {
        const bool frame_asked = GetUpdateRect(hwnd_of(*Form1->GroupBox4), nullptr, FALSE);
        if (frame_asked) {
            if (frames++ % 2 == 0) readout.SetCaption(wide_text);
        } else {
            readout.SetCaption(frames % 2 == 1 ? narrow_texts[0] : narrow_texts[++changes % 2]);
        }
        // A tick longer than the period, so that one is due after every message.
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(1200);
        while (std::chrono::steady_clock::now() < until) {
        }
    });
    ticks.SetEnabled(true);
    int torn = 0;
    for (int grab = 0; grab < 40; ++grab) {
        const std::vector<std::uint32_t> seen = seen_within(readout, width);
        torn += std::find(whole_texts.begin(), whole_texts.end(), seen) == whole_texts.end();
    }
    ticks.SetEnabled(false);
    EXPECT_GT(frames, 20) << "the readout widened as frames were asked for";
    EXPECT_EQ(torn, 0) << "of 40 looks at the screen, those that saw a text only in part";
}

// The message loop waits on at most 64 handles, one of them the messages':
// a timer past that cannot start.
TEST_F(Window, ATimerPastThePlatformsLastIsRefused)
{
    platform_testing::SetClocksHeld(false);  // on the platform's clock
    std::vector<std::unique_ptr<TTimer>> timers;
    int started = 0;
    try {
        for (int i = 0; i < MAXIMUM_WAIT_OBJECTS; ++i) {
            timers.push_back(std::make_unique<TTimer>(nullptr));
            timers.back()->SetInterval(1000);
            timers.back()->SetOnTimer([](TObject*) {});
            timers.back()->SetEnabled(true);
            ++started;
        }
        FAIL() << "every timer started";
    } catch (const EOutOfResources& error) {
        EXPECT_EQ(error.Message().str(), "Not enough timers available");
    }
    EXPECT_EQ(started, MAXIMUM_WAIT_OBJECTS - 1);
    TTimer& refused = *timers.back();
    EXPECT_FALSE(refused.Running());
    EXPECT_THROW(refused.SetInterval(500), EOutOfResources)
        << "the same timer, started again while the loop is full";
    EXPECT_FALSE(refused.Running()) << "a refused start leaves nothing armed";
    timers.pop_back();
    timers.front()->SetEnabled(false);
    int ticks = 0;
    auto another = std::make_unique<TTimer>(nullptr);
    another->SetInterval(1);
    another->SetOnTimer([&](TObject*) { ++ticks; });
    another->SetEnabled(true);
    EXPECT_TRUE(another->Running()) << "a timer given back can be had again";
    EXPECT_TRUE(driver::wait_for([&] { return ticks > 0; })) << "the loop still waits on every clock";
}

}  // namespace
