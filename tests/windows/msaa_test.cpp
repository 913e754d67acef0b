// The window as a screen reader on Windows reads it, through the platform's
// accessibility (MSAA): the objects of the form and its windows, and the simple
// elements they answer for; the names every backend gives, roles, values and
// states; and the changes announced while the controller runs.
#include "platform/src/win32/handle.h"  // windows.h first

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/support/msaa_tree.h"
#include "tests/window/window_fixture.h"

namespace {

using namespace window_testing;
using namespace msaa;

const Seen* named(const std::vector<Seen>& tree, const std::string& name, LONG role)
{
    const auto found = std::find_if(tree.begin(), tree.end(),
                                    [&](const Seen& s) { return s.name == name && s.role == role; });
    return found == tree.end() ? nullptr : &*found;
}

using Msaa = Window;

struct Expected {
    std::string name;
    LONG role;
    std::string value;
};

// The members every platform presents, as MSAA tells them: with the platform's
// roles, and a slider's position as its value.
std::vector<Expected> expected_at_start()
{
    const std::map<std::string, LONG> roles = {
        {"group", ROLE_SYSTEM_GROUPING},    {"check box", ROLE_SYSTEM_CHECKBUTTON},
        {"slider", ROLE_SYSTEM_SLIDER},     {"text", ROLE_SYSTEM_STATICTEXT},
        {"button", ROLE_SYSTEM_PUSHBUTTON}, {"image", ROLE_SYSTEM_GRAPHIC},
    };
    std::vector<Expected> expected;
    for (const driver::Accessible& member : members_with("Step Counter:", "HW_FANS:", 0)) {
        std::string value;
        if (member.role == "slider") value = member.name == "Hastighet:" ? "200" : "50";
        expected.push_back({member.name, roles.at(member.role), value});
    }
    return expected;
}

TEST_F(Msaa, EveryControlAndLampPlaceHasANameRoleAndValueOfItsOwn)
{
    const std::vector<Seen> tree = tree_of(*Form1);
    const std::vector<Expected> expected = expected_at_start();
    for (const Expected& row : expected) {
        SCOPED_TRACE(row.name);
        const Seen* found = named(tree, row.name, row.role);
        ASSERT_NE(found, nullptr) << "in the tree with its role";
        EXPECT_EQ(found->value, row.value);
    }
    EXPECT_EQ(tree.size(), expected.size() + 1) << "the form, and nothing more than these";

    std::set<std::string> distinct;
    int told_apart = 0;
    for (const Seen& s : tree) {
        if (s.role == ROLE_SYSTEM_SLIDER || s.role == ROLE_SYSTEM_CHECKBUTTON ||
            s.role == ROLE_SYSTEM_PUSHBUTTON || s.role == ROLE_SYSTEM_GRAPHIC) {
            distinct.insert(s.name);
            ++told_apart;
        }
    }
    EXPECT_EQ(static_cast<int>(distinct.size()), told_apart)
        << "the controls and lamp places are named apart";
    EXPECT_EQ(told_apart, 17);

    const Seen* first_slider = named(tree, "Temperaturgivare 0", ROLE_SYSTEM_SLIDER);
    EXPECT_TRUE(first_slider->state & STATE_SYSTEM_FOCUSED) << "the first slider has the focus at start";
    EXPECT_FALSE(named(tree, "Kontinuerlig drift", ROLE_SYSTEM_CHECKBUTTON)->state & STATE_SYSTEM_CHECKED);
    driver::click(*Form1->CheckBox1);
    EXPECT_TRUE(named(tree_of(*Form1), "Kontinuerlig drift", ROLE_SYSTEM_CHECKBUTTON)->state &
                STATE_SYSTEM_CHECKED);
    driver::click(*Form1->CheckBox1);
}

// The lamp places in the order a screen reader finds them, with whether each is lit.
std::vector<std::string> lamp_places()
{
    std::vector<std::string> places;
    for (const Seen& s : tree_of(*Form1)) {
        if (s.role != ROLE_SYSTEM_GRAPHIC) continue;
        places.push_back(s.name + " " + s.description + (s.state & STATE_SYSTEM_CHECKED ? " checked" : ""));
    }
    return places;
}

TEST_F(Msaa, EachFittedFanIsOneLampPlaceThatTellsWhetherItIsLit)
{
    EXPECT_EQ(lamp_places(), (std::vector<std::string>{"Fläktar 0 off", "Fläktar 1 off", "Fläktar 4 off",
                                                       "Fläktar 5 off", "Fläktar 6 off", "Fläktar 7 off"}));
    show_fan_lamps(0b10000011);  // each place tells its own fan's state
    EXPECT_EQ(lamp_places(),
              (std::vector<std::string>{"Fläktar 0 on checked", "Fläktar 1 on checked", "Fläktar 4 off",
                                        "Fläktar 5 off", "Fläktar 6 off", "Fläktar 7 on checked"}));
}

TEST_F(Msaa, ReadoutsAreReadAsTheScreenShowsThemRightAfterAPress)
{
    for (int press = 1; press <= 3; ++press) {
        press_on(*Form1->step_knapp, driver::Key::Space);
        const std::vector<Seen> tree = tree_of(*Form1);
        EXPECT_NE(named(tree, counter_text(), ROLE_SYSTEM_STATICTEXT), nullptr) << counter_text();
        EXPECT_NE(named(tree, mask_text(), ROLE_SYSTEM_STATICTEXT), nullptr) << mask_text();
        EXPECT_EQ(counter_text(), "Step Counter: " + std::to_string(press - 1))
            << "the count before the step";
    }
}

// The name changes heard of one element, by a listener of the platform's events.
std::map<std::pair<HWND, LONG>, int> heard;

void CALLBACK hear(HWINEVENTHOOK, DWORD, HWND window, LONG object, LONG child, DWORD, DWORD)
{
    if (object == OBJID_CLIENT) ++heard[{window, child}];
}

TEST_F(Msaa, AReadoutsChangesAreHeardAtMostOnceAFrameEndingWithTheLastOne)
{
    platform_testing::SetClocksHeld(false);  // the controller runs at 1 ms on the platform's clock
    IAccessible* readouts = object_of(Form1->GroupBox4->Handle().hwnd);  // a screen reader is there
    ASSERT_NE(readouts, nullptr);
    const HWINEVENTHOOK hook = SetWinEventHook(EVENT_OBJECT_NAMECHANGE, EVENT_OBJECT_NAMECHANGE, nullptr,
                                               &hear, GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
    ASSERT_NE(hook, nullptr);
    const std::pair<HWND, LONG> counter{Form1->GroupBox4->Handle().hwnd, 1};  // the first member: Label1

    Form1->TrackBar1->SetPosition(1);  // 1 ms
    driver::click(*Form1->CheckBox1);
    driver::wait(500);
    driver::click(*Form1->CheckBox1);
    driver::wait(200);
    const int during_run = heard[counter];
    EXPECT_GT(during_run, 5) << "changes were heard while it ran";
    EXPECT_LT(during_run, 50) << "of some 500 changes in half a second, at most one a frame";

    // A press shows the count the last tick left, then steps; the next press
    // shows the new count.
    press_on(*Form1->step_knapp, driver::Key::Space);
    driver::wait(200);
    heard.clear();
    press_on(*Form1->step_knapp, driver::Key::Space);
    driver::wait(200);
    EXPECT_EQ(heard[counter], 1) << "one change, heard once";
    BSTR name = nullptr;
    ASSERT_EQ(readouts->get_accName(child_id(1), &name), S_OK);
    EXPECT_EQ(read(name), counter_text()) << "and read as the screen shows it";
    EXPECT_EQ(counter_text(), "Step Counter: " + std::to_string((step_counter + 255) % 256));

    UnhookWinEvent(hook);
    readouts->Release();
}

}  // namespace
