// The operator's window shown afresh for each test, with the controller's
// tables reset, and what the tests read back from it: the readouts, the lamps
// the controls show and the lamps the screen shows.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "platform/testing.h"
#include "regulation/regulation.h"
#include "tests/support/driver.h"
#include "window/Unit1.h"

namespace window_testing {

using Duties = std::array<int, FAN_COUNT>;

inline Duties duties()
{
    Duties result{};
    for (int i = 0; i < FAN_COUNT; ++i) result[static_cast<std::size_t>(i)] = fans[i].duty;
    return result;
}

// The lamp pictures' pixel maps, top row first, columns 0 to 16 (what a 17 x 17
// lamp image shows of them); '-' is the transparent olive.
inline const char* const UNLIT_VISIBLE[16] = {
    "-----KKKKK-------", "---KKWWWSSKK-----", "--KWSGKKKGSSK----", "-KWSKKKKKKKSSK---",
    "-KSKKKKKKKKKSK---", "KWGKKKSSMKKKGSK-G", "KWKKKSMMMMKKKSK-G", "KWKKKMMMMMKKKGK-G",
    "KSKKKMMMMMKKKGK-G", "KSGKKKMMMKKKGGK-G", "-KSKKKKKKKKKGK---", "-KSSKKKKKKKGGK---",
    "--KSSGKKKGGGK----", "---KKSSGGGKK-----", "-----KKKKK-------", "-----------------",
};
inline const char* const LIT_VISIBLE[16] = {
    "-----KKKKK-------", "---KKWWWSSKK-----", "--KWSGKKKGSSK----", "-KWSKWRWRWKSSK---",
    "-KSKWKKKKKWKSK---", "KWGWKKWWRKKWGSK-G", "KWKRKWRRMRKRKSK-G", "KWKWKRRRRMKWKGK-G",
    "KSKRKRMRMMKRKGK-G", "KSGWKKRMMKKWGGK-G", "-KSKWKKKKKWKGK---", "-KSSKWRWRWKGGK---",
    "--KSSGKKKGGGK----", "---KKSSGGGKK-----", "-----KKKKK-------", "-----------------",
};

inline std::uint32_t colour_of(char code, std::uint32_t background)
{
    switch (code) {
        case 'K':
            return driver::rgb(0, 0, 0);
        case 'M':
            return driver::rgb(128, 0, 0);
        case 'G':
            return driver::rgb(127, 127, 127);
        case 'S':
            return driver::rgb(191, 191, 191);
        case 'R':
            return driver::rgb(255, 0, 0);
        case 'W':
            return driver::rgb(255, 255, 255);
        default:
            return background;
    }
}

enum class Lamp { Unlit, Lit, Empty, Other };

class Window : public testing::Test {
protected:
    void SetUp() override
    {
        for (FanRecord& fan : fans) fan = FanRecord{};
        for (SensorRecord& sensor : sensors) sensor = SensorRecord{};
        step_counter = 0;
        // The window's timer starts as the program starts it, but the tests step
        // it by tick(): no tick of its clock comes between, however busy the
        // machine.
        platform_testing::SetClocksHeld(true);
        Application->CreateForm(Form1);
        driver::show(*Form1);
    }

    void TearDown() override
    {
        platform_testing::SetClocksHeld(false);
        platform_testing::SetTimerStartsFail(false);
        delete Form1;
        Form1 = nullptr;
    }

    // Presses the key on the control, which takes the focus first.
    static void press_on(TWinControl& control, driver::Key key, int times = 1)
    {
        driver::focus(control);
        driver::press(key, times);
    }

    static void tick() { Form1->Timer1->Timer(); }

    static std::string counter_text() { return Form1->Label1->Caption().str(); }
    static std::string mask_text() { return Form1->Label2->Caption().str(); }
    static std::string focus_name() { return driver::focused_name(*Form1); }

    static int lit_mask()
    {
        int mask = 0;
        for (int i = 0; i < FAN_COUNT; ++i) mask |= Form1->led(i)->Visible() ? 1 << i : 0;
        return mask;
    }

    // What a lamp place shows, read from the screen's pixels of its group box.
    static Lamp lamp_seen(int fan)
    {
        const driver::Image box = driver::grab(*Form1->GroupBox2);
        const int top = 24 + 32 * fan;
        const std::uint32_t background = box.pixel(45, top);
        auto matches = [&](const char* const* map) {
            for (int y = 0; y < 17; ++y) {
                for (int x = 0; x < 17; ++x) {
                    const char code = y < 16 ? map[y][x] : '-';
                    if (box.pixel(8 + x, top + y) != colour_of(code, background)) return false;
                }
            }
            return true;
        };
        if (matches(LIT_VISIBLE)) return Lamp::Lit;
        if (matches(UNLIT_VISIBLE)) return Lamp::Unlit;
        for (int y = 0; y < 17; ++y) {
            for (int x = 0; x < 17; ++x) {
                if (box.pixel(8 + x, top + y) != background) return Lamp::Other;
            }
        }
        return Lamp::Empty;
    }
};

// The members every platform presents, each once: the groups, the controls
// named as the window names them, the shown readouts and labels, and one
// place for each fitted fan's lamps, on for the fans lit.
inline std::vector<driver::Accessible> members_with(const std::string& counter, const std::string& mask,
                                                    unsigned lit)
{
    std::vector<driver::Accessible> members = {
        {"group", "Temperaturgivare:", ""},
        {"group", "Fläktar:", ""},
        {"group", "Driftsalternativ:", ""},
        {"group", "Driftsinformation:", ""},
        {"check box", "Kontinuerlig drift", ""},
        {"slider", "Hastighet:", ""},
        {"button", "Stega manuellt", ""},
        {"text", counter, ""},
        {"text", mask, ""},
    };
    if (driver::label_naming_a_control_is_text) members.push_back({"text", "Hastighet:", ""});
    for (int i = 0; i < 8; ++i) members.push_back({"slider", "Temperaturgivare " + std::to_string(i), ""});
    for (int fan : {0, 1, 4, 5, 6, 7})
        members.push_back({"image", "Fläktar " + std::to_string(fan), (lit >> fan & 1U) ? "on" : "off"});
    std::sort(members.begin(), members.end());
    return members;
}

}  // namespace window_testing
