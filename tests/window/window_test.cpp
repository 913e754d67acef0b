// The operator's window driven by real key and mouse input, with its readouts,
// lamps and the regulation tables read back; the same on every backend.
#include "tests/window/window_fixture.h"

#include <algorithm>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/src/shared/input.h"
#include "platform/testing.h"

namespace {

using driver::Key;
using namespace window_testing;

// ---------------------------------------------------------------------------
// Layout

struct Placement {
    const char* name;
    const char* parent;
    // In the parent's coordinates, so a lamp at left 8 of GroupBox2 stands at 544 + 8 = 552 from
    // the form's own left edge.
    int left, top, width, height;
    const char* caption;  // nullptr: none to check
    int tab_order;        // -1: not a focus stop
    int width_slack = 0;  // a label's width is its caption's in the font at hand
};

// Looks each component up by name and compares it with its row. The rows are checked independently
// of the order in which the components were created, which the next test covers.
TEST_F(Window, EveryComponentStandsWhereTheLayoutPutsIt)
{
    // The group captions carry a blank at both ends, and the comparison is exact, so the blanks
    // count. The accessible names are told without them, as members_with lists them.
    std::vector<Placement> expected = {
        {"GroupBox1", "Form1", 16, 16, 185, 289, " Temperaturgivare: ", 0},
        {"GroupBox2", "Form1", 544, 24, 65, 281, " Fläktar: ", 1},
        {"GroupBox3", "Form1", 224, 56, 305, 113, " Driftsalternativ: ", 2},
        {"Label3", "GroupBox3", 16, 56, 57, 15, "Hastighet:", -1, 2},
        {"CheckBox1", "GroupBox3", 16, 32, 185, 17, "Kontinuerlig drift", 0},
        {"TrackBar1", "GroupBox3", 8, 72, 177, 33, nullptr, 1},
        {"step_knapp", "GroupBox3", 200, 24, 97, 73, "Stega manuellt", 2},
        {"GroupBox4", "Form1", 224, 192, 305, 65, " Driftsinformation: ", 3},
        {"Label1", "GroupBox4", 17, 20, 76, 15, "Step Counter:", -1, 2},
        {"Label2", "GroupBox4", 17, 36, 66, 15, "HW_FANS:", -1, 2},
    };
    // Slider i and both lamps of fan i share the row at 24 + 32 * i, from 24 for row 0 to 248 for
    // row 7. The last slider ends at 248 + 33 = 281, inside the 289 pixels of GroupBox1. A row
    // keeps just the pointer to the name, so the characters behind Name() must stay in place until
    // the loop below has read them.
    for (int i = 0; i < 8; ++i) {
        expected.push_back(
            {Form1->temp(i)->Name().c_str(), "GroupBox1", 16, 24 + 32 * i, 153, 33, nullptr, i});
        expected.push_back(
            {Form1->ledOff(i)->Name().c_str(), "GroupBox2", 8, 24 + 32 * i, 17, 17, nullptr, -1});
        expected.push_back({Form1->led(i)->Name().c_str(), "GroupBox2", 8, 24 + 32 * i, 17, 17, nullptr, -1});
    }
    for (const Placement& p : expected) {
        SCOPED_TRACE(p.name);
        // Null when the name is unknown as well as when the component is no control, so the
        // assertion after it covers both and ends the test before the pointer is used.
        auto* control = dynamic_cast<TControl*>(Form1->FindComponent(p.name));
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->Parent()->Name().str(), p.parent);
        EXPECT_EQ(control->Left(), p.left);
        EXPECT_EQ(control->Top(), p.top);
        // The slack is 0 unless a row gives one, which makes this an exact comparison for
        // everything but the three labels.
        EXPECT_NEAR(control->Width(), p.width, p.width_slack);
        EXPECT_EQ(control->Height(), p.height);
        if (p.caption) {
            EXPECT_EQ(control->Caption().str(), p.caption);
        }
        // May be null for a control that takes no focus, so it is dereferenced only for rows that
        // give a tab order.
        auto* focusable = dynamic_cast<TWinControl*>(control);
        if (p.tab_order >= 0) {
            EXPECT_EQ(focusable->TabOrder(), p.tab_order);
        }
    }
}

// Compares the whole list, so a component that is missing, added or out of place fails the test.
// There are 35: two group boxes with 8 sliders and 16 lamps, then the nine from Timer1 to Label2.
// The ledOff lamps come before the led ones because a later sibling is drawn over an earlier one.
TEST_F(Window, ComponentsAreCreatedInLayoutOrder)
{
    std::vector<std::string> names;
    for (int i = 0; i < Form1->ComponentCount(); ++i) names.push_back(Form1->Components(i)->Name().str());
    std::vector<std::string> expected = {"GroupBox1"};
    for (int i = 0; i < 8; ++i) expected.push_back("temp" + std::to_string(i));
    expected.push_back("GroupBox2");
    for (int i = 0; i < 8; ++i) expected.push_back("ledOff" + std::to_string(i));
    for (int i = 0; i < 8; ++i) expected.push_back("led" + std::to_string(i));
    for (const char* name : {"Timer1", "GroupBox3", "Label3", "CheckBox1", "TrackBar1", "step_knapp",
                             "GroupBox4", "Label1", "Label2"})
        expected.push_back(name);
    EXPECT_EQ(names, expected);
}

// The settings in which the speed slider differs from the temperature sliders; the test states
// those they share, such as a Min of 1, once for all nine.
struct SliderSettings {
    const char* name;
    int max, frequency, position;
};

TEST_F(Window, SlidersKeepTheirStoredSettings)
{
    // TrackBar1's range is the timer's: its position becomes the interval as it is, from 1 to 500.
    // A temperature slider's position likewise goes unchanged into its sensor's temp.
    std::vector<SliderSettings> rows = {{"TrackBar1", 500, 20, 200}};
    for (int i = 0; i < 8; ++i) rows.push_back({Form1->temp(i)->Name().c_str(), 100, 5, 50});
    for (const SliderSettings& row : rows) {
        SCOPED_TRACE(row.name);
        auto* slider = dynamic_cast<TTrackBar*>(Form1->FindComponent(row.name));
        ASSERT_NE(slider, nullptr);
        EXPECT_EQ(slider->Min(), 1);
        EXPECT_EQ(slider->Max(), row.max);
        EXPECT_EQ(slider->Frequency(), row.frequency);
        EXPECT_EQ(slider->Position(), row.position);
        EXPECT_EQ(slider->LineSize(), 1);
        EXPECT_EQ(slider->PageSize(), 2);
        EXPECT_EQ(slider->Orientation(), trHorizontal);
        EXPECT_EQ(slider->TickMarks(), tmBottomRight);
        EXPECT_EQ(slider->TickStyle(), tsAuto);
    }
}

// Checks the size twice, as the form's properties tell it and as the platform's frame measures it,
// because a form's Width and Height could agree with the layout while the real window is larger by
// its borders and caption bar.
TEST_F(Window, WindowHasItsCaptionPlaceAndOuterSize)
{
    const driver::Frame frame = driver::frame_of(*Form1);
    EXPECT_EQ(frame.caption, "Simulator - Varnolt - vt 2002");
    EXPECT_EQ(Form1->Left(), 247);
    EXPECT_EQ(Form1->Top(), 261);
    EXPECT_EQ(Form1->Width(), 631);
    EXPECT_EQ(Form1->Height(), 347);
    EXPECT_EQ(frame.width, 631) << "the whole window, frame included";
    EXPECT_EQ(frame.height, 347);
}

// A readout's width is its own text's, one after the other, though two texts
// of the same length follow each other: the widths are kept by text, not by
// length.
TEST_F(Window, TextsOfOneLengthTakeEachTheirOwnWidth)
{
    // Both texts have 17 characters. Going back to the first one also shows that its width is
    // found again after another text was measured in between.
    Form1->Label1->SetCaption("Step Counter: iii");
    const int narrow = Form1->Label1->Width();
    Form1->Label1->SetCaption("Step Counter: WWW");
    const int wide = Form1->Label1->Width();
    EXPECT_GT(wide, narrow + 10);
    Form1->Label1->SetCaption("Step Counter: iii");
    EXPECT_EQ(Form1->Label1->Width(), narrow);
}

// The readout's font is the window's: Times New Roman, bold, 13 pixels to the
// em. "Step Counter: 7" is 88 pixels wide in it, 176 at twice the size; each
// platform rounds the glyphs' advances its own way, which moves the sum by a
// pixel or two.
TEST_F(Window, ReadoutsTakeTheWidthOfTheirTextInTheCurrentFont)
{
    // Pixels allowed either way, at both font sizes: 86 to 90 and 174 to 178. The two ranges lie
    // far apart, so a width left over from the old font cannot pass for the new one.
    constexpr int ROUNDING = 2;
    Form1->Label1->SetCaption("Step Counter: 7");
    EXPECT_NEAR(Form1->Label1->Width(), 88, ROUNDING);
    // Twice the 13 pixels of the layout. A negative height counts the em, as in a Windows font
    // description, where a positive one would count the whole line cell. The font is set on the
    // form, and the label follows it.
    Form1->SetFont("Times New Roman", -26, true);
    EXPECT_NEAR(Form1->Label1->Width(), 176, ROUNDING) << "a new font sizes the readout anew";
    // The detour by another text makes the next line a real change of caption, so the width of
    // "Step Counter: 7" has to be found again and a stored 88 would show.
    Form1->Label1->SetCaption("Step Counter: 8");
    Form1->Label1->SetCaption("Step Counter: 7");  // a text measured before in the old font
    EXPECT_NEAR(Form1->Label1->Width(), 176, ROUNDING) << "measured in the new font";
}

// ---------------------------------------------------------------------------
// What a screen reader finds, through the platform's accessibility tree

std::vector<driver::Accessible> sorted_tree()
{
    // Platforms may list the members in different orders. members_with sorts its list with the
    // same comparison, so two equal sets come out equal line by line.
    std::vector<driver::Accessible> tree = driver::accessible_tree(*Form1);
    std::sort(tree.begin(), tree.end());
    return tree;
}

// Writes one line for a member, such as: image "Fläktar 0" on. Comparing the texts instead of the
// vectors lets a failure show which lines differ.
std::string printed(const std::vector<driver::Accessible>& tree)
{
    std::string text;
    for (const driver::Accessible& member : tree)
        text += member.role + " \"" + member.name + "\" " + member.state + "\n";
    return text;
}

// Compares the whole tree, so a member told twice, or a lamp place for the unfitted fans 2 and 3,
// fails as surely as one left out.
TEST_F(Window, AScreenReaderFindsEveryControlAndLampPlaceOnceBeforeAndAfterAStep)
{
    EXPECT_EQ(printed(sorted_tree()), printed(members_with("Step Counter:", "HW_FANS:", 0)));
    // Setting the position runs the slider's change handler, which computes the duties; the box
    // need not be ticked. At 70 sensor 3 gives fan 5 a duty of 114, so that fan is on at counts 0
    // to 113.
    Form1->temp3->SetPosition(70);  // duties of the typical run
    // Each tick moves the counter on by one, from 0 to 115. The press then shows the count before
    // its own step, 115, with the mask of that count: 211 is 128 + 64 + 16 + 2 + 1, fans 7, 6, 4,
    // 1 and 0.
    for (int step = 0; step < 115; ++step) tick();
    driver::click(*Form1->step_knapp);  // the step at counter 115 leaves fan 5 off
    EXPECT_EQ(printed(sorted_tree()), printed(members_with("Step Counter: 115", "HW_FANS: 211", 211)));
}

// A name follows the caption it comes from when that changes after load: the
// slider's the label's above it, the lamps' and the group's their group's, the
// box's, the button's and a readout's their own.
TEST_F(Window, AccessibleNamesFollowCaptionsChangedAfterLoad)
{
    Form1->Label3->SetCaption("Fart:");
    Form1->GroupBox2->SetCaption(" Fans: ");
    Form1->CheckBox1->SetCaption("Kontinuerligt");
    Form1->step_knapp->SetCaption("Ett steg");
    Form1->Label1->SetCaption("Steg: 7");
    // Read once, after all five captions have changed, so a count of 0 for an old name also shows
    // that no member kept it beside the new one.
    const std::vector<driver::Accessible> tree = sorted_tree();
    // Counts exact matches of role and name. The role matters because one caption can name several
    // members: "Fart:" is the slider's name and, on some platforms, also a text of its own.
    const auto count = [&tree](const std::string& role, const std::string& name) {
        return std::count_if(tree.begin(), tree.end(), [&](const driver::Accessible& member) {
            return member.role == role && member.name == name;
        });
    };
    EXPECT_EQ(count("slider", "Fart:"), 1);
    EXPECT_EQ(count("slider", "Hastighet:"), 0);
    // The lamp names are made from the group's caption " Fans: " without its blanks and colon,
    // followed by the fan's number. The group itself keeps the colon.
    for (int fan : {0, 1, 4, 5, 6, 7}) EXPECT_EQ(count("image", "Fans " + std::to_string(fan)), 1) << fan;
    EXPECT_EQ(count("image", "Fläktar 0"), 0);
    EXPECT_EQ(count("check box", "Kontinuerligt"), 1);
    EXPECT_EQ(count("text", "Fart:"), driver::label_naming_a_control_is_text ? 1 : 0);
    EXPECT_EQ(count("group", "Fans:"), 1);
    EXPECT_EQ(count("group", "Fläktar:"), 0);
    EXPECT_EQ(count("button", "Ett steg"), 1);
    EXPECT_EQ(count("text", "Steg: 7"), 1);
    EXPECT_EQ(count("slider", "Temperaturgivare 3"), 1) << "a slider of another group keeps its name";
}

// ---------------------------------------------------------------------------
// Focus, keys and presses, as on the original platform

const std::vector<std::string> FOCUS_ORDER = {"temp0",     "temp1",     "temp2",     "temp3",
                                              "temp4",     "temp5",     "temp6",     "temp7",
                                              "CheckBox1", "TrackBar1", "step_knapp"};

using Focus = Window;

// Where the focus goes on each of eleven presses of Tab (or Shift+Tab).
std::vector<std::string> tab_walk(bool shift)
{
    std::vector<std::string> order;
    // As many presses as there are stops make one full round, so a walk ends on the control it
    // started from.
    for (std::size_t i = 0; i < FOCUS_ORDER.size(); ++i) {
        driver::press(Key::Tab, shift);
        order.push_back(driver::focused_name(*Form1));
    }
    return order;
}

// A held key sends the keyboard's repeats: a slider moves a line at each, and
// the button clicks and the box toggles once for the whole hold.
TEST_F(Focus, AHeldKeyMovesASliderAtEveryRepeatAndClicksOnceForTheHold)
{
    // A line is 1, so four key downs take the slider from 50 to 54.
    driver::focus(*Form1->temp0);
    const int start = Form1->temp0->Position();
    driver::hold_key(driver::Key::Right, 3);
    EXPECT_EQ(Form1->temp0->Position(), start + 4) << "the press and its three repeats";

    driver::focus(*Form1->step_knapp);
    driver::hold_key(driver::Key::Space, 3);
    // A click at each of the four key downs would show the counts 0, 1, 2 and 3 and leave "Step
    // Counter: 3". The single click shows 0 and moves the counter to 1, which is what the Enter
    // click then shows.
    EXPECT_EQ(counter_text(), "Step Counter: 0") << "Space: one click, which shows the count before its step";
    driver::hold_key(driver::Key::Return, 3);
    EXPECT_EQ(counter_text(), "Step Counter: 1") << "Enter: one click";

    driver::focus(*Form1->CheckBox1);
    driver::hold_key(driver::Key::Space, 3);
    // The press and three repeats are an even number of key downs, so a box toggled at each of
    // them would end unticked.
    EXPECT_TRUE(Form1->CheckBox1->Checked()) << "one toggle";
    driver::hold_key(driver::Key::Space, 2);
    EXPECT_FALSE(Form1->CheckBox1->Checked());
}

// With the form itself focused and none of its controls, Tab goes to the first
// stop and Shift+Tab to the last.
TEST_F(Focus, TabAndShiftTabFromNoControlGoToTheFirstAndTheLastStop)
{
    for (const auto& [shift, goes_to] : {std::pair{false, "temp0"}, std::pair{true, "step_knapp"}}) {
        driver::focus(*Form1);
        // Makes sure of the start the test is about. If focusing the form passed the focus on to a
        // control, Tab would count from that control and the result would say nothing about the
        // form.
        ASSERT_TRUE(std::find(FOCUS_ORDER.begin(), FOCUS_ORDER.end(), focus_name()) == FOCUS_ORDER.end())
            << focus_name() << " has the focus";
        driver::press(driver::Key::Tab, shift);
        EXPECT_EQ(focus_name(), goes_to) << (shift ? "Shift+Tab" : "Tab");
    }
}

// Follows from the tab orders in the layout: GroupBox1 is 0 on the form and temp0 is 0 within it.
TEST_F(Focus, TheWindowOpensWithTheFirstSliderFocused)
{
    EXPECT_EQ(focus_name(), "temp0");
}

// The round goes group box by group box in tab order, and within each by its controls' own order.
// GroupBox2 has tab order 1 but holds only lamps, so Tab goes from temp7 straight to CheckBox1 in
// GroupBox3.
TEST_F(Focus, TabCyclesThroughTheElevenControlsBothWays)
{
    // The window opens on temp0, so the first Tab already leads to temp1 and the list starts at
    // the second stop.
    std::vector<std::string> forward(FOCUS_ORDER.begin() + 1, FOCUS_ORDER.end());
    forward.push_back("temp0");  // from step_knapp Tab wraps to the first slider
    EXPECT_EQ(tab_walk(false), forward);

    // Relies on the forward walk having ended on temp0: the first Shift+Tab wraps from there to
    // step_knapp, and the eleventh is back on temp0.
    std::vector<std::string> backward(FOCUS_ORDER.rbegin(),
                                      FOCUS_ORDER.rend());  // from temp0 back to step_knapp
    EXPECT_EQ(tab_walk(true), backward);
}

struct PressPoint {
    const char* what;
    const char* target;  // the control pressed
    int x, y;            // in the target's coordinates
};

void PrintTo(const PressPoint& point, std::ostream* out)
{
    *out << point.what;
}

// Runs once for each point that belongs to no focus stop: bare form, group box, label, lamp, and
// the place of a lamp that is not there.
class PressOnNothingFocusable : public Focus, public testing::WithParamInterface<PressPoint> {};

TEST_P(PressOnNothingFocusable, LeavesTheFocusWhereItWas)
{
    driver::focus(*Form1->temp3);
    ASSERT_EQ(focus_name(), "temp3");
    // The form is not among its own components, so a search by name would not find it and it is
    // taken directly.
    const auto* target = std::string(GetParam().target) == "Form1"
                             ? Form1
                             : dynamic_cast<const TControl*>(Form1->FindComponent(GetParam().target));
    driver::click(*target, GetParam().x, GetParam().y);
    EXPECT_EQ(focus_name(), "temp3");
    // A focus name alone could be right while the keyboard goes elsewhere. The step from 50 to 51
    // shows that the key arrived.
    driver::press(Key::Right);  // the next key still reaches the slider
    EXPECT_EQ(Form1->temp3->Position(), 51);
}

// The points are chosen to miss the neighbours. On the form, 210 lies between GroupBox1, which
// ends at 16 + 185 = 201, and GroupBox3, which starts at 224. In GroupBox3, 104 is below the
// button, which ends at 24 + 73 = 97. The last point is the middle of the place of fan 2, which
// has no unlit lamp: 8 + 8 across and 24 + 64 + 8 = 96 down.
INSTANTIATE_TEST_SUITE_P(Window, PressOnNothingFocusable,
                         testing::Values(PressPoint{"form", "Form1", 210, 10},
                                         PressPoint{"group box inside", "GroupBox3", 250, 104},
                                         PressPoint{"group box frame", "GroupBox1", 1, 150},
                                         PressPoint{"label", "Label1", 5, 5},
                                         PressPoint{"unlit lamp", "ledOff0", 8, 8},
                                         PressPoint{"empty lamp place", "GroupBox2", 16, 24 + 32 * 2 + 8}),
                         [](const testing::TestParamInfo<PressPoint>& row) {
                             // GoogleTest takes only letters, digits and underscores in the name
                             // of a parameter's test, so the blanks of the description have to go.
                             std::string name = row.param.what;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

TEST_F(Focus, APressAnywhereWithinTheCheckBoxTicksIt)
{
    TCheckBox& box = *Form1->CheckBox1;
    // Points near the right end, the top edge and the lower left corner of the 185 x 17 control,
    // so that the whole area has to react and not just the square and its text. The box goes
    // ticked, unticked, ticked.
    for (const auto& [x, y] : {std::pair{180, 8}, std::pair{150, 1}, std::pair{2, 15}}) {
        SCOPED_TRACE(testing::Message() << x << ", " << y);
        const bool before = box.Checked();
        driver::click(box, x, y);
        EXPECT_NE(box.Checked(), before);
        // The timer follows the box at each click. The fixture holds the clocks, so an enabled
        // timer makes no step here.
        EXPECT_EQ(Form1->Timer1->Enabled(), box.Checked());
    }
    EXPECT_EQ(focus_name(), "CheckBox1");
}

struct SliderKey {
    const char* name;
    Key key;
    int from, to;  // positions of temp3 (1 ... 100, line 1, page 2)
};

void PrintTo(const SliderKey& key, std::ostream* out)
{
    *out << key.name;
}

// Each row is one press from a given position. Home and End go to the ends of the range, and a
// move past an end stops at it: PageDown from 99 gives 100, not 101.
class SliderKeys : public Focus, public testing::WithParamInterface<SliderKey> {};

TEST_P(SliderKeys, MoveAsThePlatformsTrackbarMoves)
{
    // Runs the change handler too. In the row that presses Up at 1 the key moves nothing, and the
    // 1 found in sensors[3].temp was stored by this line.
    Form1->temp3->SetPosition(GetParam().from);
    press_on(*Form1->temp3, GetParam().key);
    EXPECT_EQ(Form1->temp3->Position(), GetParam().to);
    EXPECT_EQ(sensors[3].temp, GetParam().to) << "the change handler ran";
}

INSTANTIATE_TEST_SUITE_P(
    Window, SliderKeys,
    testing::Values(SliderKey{"Left", Key::Left, 50, 49}, SliderKey{"Up", Key::Up, 50, 49},
                    SliderKey{"Right", Key::Right, 50, 51}, SliderKey{"Down", Key::Down, 50, 51},
                    SliderKey{"PageUp", Key::PageUp, 50, 48}, SliderKey{"PageDown", Key::PageDown, 50, 52},
                    SliderKey{"Home", Key::Home, 50, 1}, SliderKey{"End", Key::End, 50, 100},
                    SliderKey{"Up_at_Min", Key::Up, 1, 1},
                    SliderKey{"PageDown_near_Max", Key::PageDown, 99, 100}),
    [](const testing::TestParamInfo<SliderKey>& row) { return std::string(row.param.name); });

TEST_F(Focus, AWheelNotchAwayFromTheOperatorMovesTowardMin)
{
    driver::focus(*Form1->temp3);
    // A notch moves two positions, as much as a page: 50 - 2 = 48. The two notches the other way
    // then give 48 + 4 = 52.
    driver::wheel(*Form1->temp3, +1);
    EXPECT_EQ(Form1->temp3->Position(), 48);
    driver::wheel(*Form1->temp3, -2);
    EXPECT_EQ(Form1->temp3->Position(), 52);
    EXPECT_EQ(sensors[3].temp, 52) << "the change handler ran";
}

struct ArrowKey {
    const char* name;
    const char* from;
    Key key;
    const char* to;
};

void PrintTo(const ArrowKey& key, std::ostream* out)
{
    *out << key.name;
}

// The check box and the button use no arrow keys: the form moves the focus to
// the previous or next control of their group box, in tab order and wrapping.
class ArrowKeys : public Focus, public testing::WithParamInterface<ArrowKey> {};

TEST_P(ArrowKeys, MoveTheFocusWithinTheGroupBox)
{
    // The row's name must be that of a windowed control in the form, since the result of the cast
    // is dereferenced at once.
    auto& from = *dynamic_cast<TWinControl*>(Form1->FindComponent(GetParam().from));
    // Kept because the key could also act on the control it reaches: Right on CheckBox1 goes to
    // TrackBar1, which takes Right itself and would move to 201. The state before the press is
    // what shows that the key was used up by the focus change.
    const int speed = Form1->TrackBar1->Position();
    const bool ticked = Form1->CheckBox1->Checked();
    press_on(from, GetParam().key);
    EXPECT_EQ(focus_name(), GetParam().to);
    EXPECT_EQ(Form1->TrackBar1->Position(), speed) << "the key moved no slider";
    EXPECT_EQ(Form1->CheckBox1->Checked(), ticked) << "nor ticked the box";
    EXPECT_EQ(step_counter, 0) << "nor pressed the button";
}

// Within GroupBox3 the order is CheckBox1, TrackBar1, step_knapp. Right and Down go forward, Left
// and Up back, so Left on the first wraps to the last and Right on the last wraps to the first.
INSTANTIATE_TEST_SUITE_P(
    Window, ArrowKeys,
    testing::Values(ArrowKey{"Right_on_the_box", "CheckBox1", Key::Right, "TrackBar1"},
                    ArrowKey{"Down_on_the_box", "CheckBox1", Key::Down, "TrackBar1"},
                    ArrowKey{"Left_on_the_box_wraps", "CheckBox1", Key::Left, "step_knapp"},
                    ArrowKey{"Up_on_the_box_wraps", "CheckBox1", Key::Up, "step_knapp"},
                    ArrowKey{"Right_on_the_button_wraps", "step_knapp", Key::Right, "CheckBox1"},
                    ArrowKey{"Down_on_the_button_wraps", "step_knapp", Key::Down, "CheckBox1"},
                    ArrowKey{"Left_on_the_button", "step_knapp", Key::Left, "TrackBar1"},
                    ArrowKey{"Up_on_the_button", "step_knapp", Key::Up, "TrackBar1"}),
    [](const testing::TestParamInfo<ArrowKey>& row) { return std::string(row.param.name); });

// Keys held with Ctrl or Alt, as the platform's dialogs take them: Ctrl
// changes nothing, and a key held with Alt is the window menu's, which the
// form leaves alone.
struct HeldKey {
    const char* name;
    const char* from;
    Key key;
    driver::Held held;
    const char* to;
    // How far TrackBar1 is expected to move. It is 1 only in the row where that slider has the
    // focus and uses the key itself, and 0 where the key moves the focus or does nothing.
    int speed_moved;
};

void PrintTo(const HeldKey& key, std::ostream* out)
{
    *out << key.name;
}

class KeysWithModifiers : public Focus, public testing::WithParamInterface<HeldKey> {};

TEST_P(KeysWithModifiers, DoWhatTheDialogsOfThePlatformDo)
{
    auto& from = *dynamic_cast<TWinControl*>(Form1->FindComponent(GetParam().from));
    // Focuses the control without pressing anything, so the values read next are those just before
    // the key with its modifiers.
    driver::focus(from);
    const int speed = Form1->TrackBar1->Position();
    const bool ticked = Form1->CheckBox1->Checked();
    driver::press(GetParam().key, GetParam().held);
    EXPECT_EQ(focus_name(), GetParam().to);
    EXPECT_EQ(Form1->TrackBar1->Position(), speed + GetParam().speed_moved);
    EXPECT_EQ(Form1->CheckBox1->Checked(), ticked) << "no key ticked the box";
    EXPECT_EQ(step_counter, 0) << "nor pressed the button";
}

// Shows the two kinds of movement side by side: an arrow stays within the group box, while
// Ctrl+Shift+Tab on its first control leaves it for temp7, the last slider of GroupBox1. The Alt
// row expects the focus to stay, where the same key without Alt would go to TrackBar1.
INSTANTIATE_TEST_SUITE_P(
    Window, KeysWithModifiers,
    testing::Values(
        HeldKey{"Ctrl_Right_on_the_box", "CheckBox1", Key::Right, {.ctrl = true}, "TrackBar1", 0},
        HeldKey{"Ctrl_Up_on_the_button", "step_knapp", Key::Up, {.ctrl = true}, "TrackBar1", 0},
        HeldKey{"Ctrl_Tab_from_the_box", "CheckBox1", Key::Tab, {.ctrl = true}, "TrackBar1", 0},
        HeldKey{
            "Ctrl_Shift_Tab_from_the_box", "CheckBox1", Key::Tab, {.shift = true, .ctrl = true}, "temp7", 0},
        HeldKey{"Ctrl_Tab_from_a_slider", "temp3", Key::Tab, {.ctrl = true}, "temp4", 0},
        HeldKey{"Ctrl_Right_on_the_speed_slider", "TrackBar1", Key::Right, {.ctrl = true}, "TrackBar1", 1},
        HeldKey{"Alt_Right_on_the_box", "CheckBox1", Key::Right, {.alt = true}, "CheckBox1", 0}),
    [](const testing::TestParamInfo<HeldKey>& row) { return std::string(row.param.name); });

// The page holds the keys typed after one that may move the focus until the
// program has answered it. Each of the layer's keys on each kind of control
// moves the focus exactly where the layer says it may (but for Enter on a
// button, whose handler decides), so that no key typed after it goes astray
// and none waits for nothing.
TEST_F(Focus, AKeyMovesTheFocusExactlyWhereTheLayerSaysItMay)
{
    // Pairs the key the driver presses with the layer's own name for it, so that one row can both
    // press the key and ask the layer about it.
    const std::pair<Key, OperatorKey> keys[] = {
        {Key::Left, OperatorKey::Left},     {Key::Right, OperatorKey::Right},
        {Key::Up, OperatorKey::Up},         {Key::Down, OperatorKey::Down},
        {Key::PageUp, OperatorKey::PageUp}, {Key::PageDown, OperatorKey::PageDown},
        {Key::Home, OperatorKey::Home},     {Key::End, OperatorKey::End},
        {Key::Return, OperatorKey::Enter},  {Key::Tab, OperatorKey::Tab},
    };
    const std::pair<const char*, ElementKind> controls[] = {
        {"temp3", ElementKind::TrackBar},
        {"TrackBar1", ElementKind::TrackBar},
        {"CheckBox1", ElementKind::CheckBox},
        {"step_knapp", ElementKind::Button},
    };
    for (const auto& [name, kind] : controls) {
        for (const auto& [key, layer_key] : keys) {
            // Set anew for each key, since the key before may have moved the focus away. Slider
            // positions and the step count are not restored, as the outcome looked at is the focus
            // alone.
            driver::focus(*dynamic_cast<TWinControl*>(Form1->FindComponent(name)));
            driver::press(key);
            const bool moved = focus_name() != name;
            const bool may = PlatformInput::KeyMayMoveFocus(kind, layer_key);
            // Enter on a button runs its click handler, and that could move the focus. There the
            // layer may say yes without a move following, but a move the layer did not announce
            // still fails. For the other pairs both must agree, in either direction.
            const bool handler_decides = kind == ElementKind::Button && layer_key == OperatorKey::Enter;
            EXPECT_TRUE(handler_decides ? may || !moved : may == moved)
                << "key " << static_cast<int>(layer_key) << " on " << name << (moved ? " moved" : " kept")
                << " the focus";
        }
    }
}

// TrackBar1 stands between the box and the button in the same group box, yet an arrow on it moves
// its position, from 200 to 201, and not the focus.
TEST_F(Focus, TheSpeedSliderKeepsItsArrowKeys)
{
    press_on(*Form1->TrackBar1, Key::Right);
    EXPECT_EQ(focus_name(), "TrackBar1");
    EXPECT_EQ(Form1->TrackBar1->Position(), 201);
}

// The dotted focus rectangle's edges that the screen shows within a control's
// bounds: a row (or column) counts when its pixels alternate along most of it.
struct DottedEdges {
    bool top = false, bottom = false, left = false, right = false;
};

// Needs the picture of the control's parent, since Left and Top are used as pixel positions in it.
// Tries the rows and columns within the control's bounds and notes in which outer third a dotted
// one lies.
DottedEdges dotted_edges(const driver::Image& screen, const TControl& control)
{
    const int x0 = control.Left(), y0 = control.Top(), width = control.Width(), height = control.Height();
    // Walks a line from (x, y) in steps of (dx, dy) and counts the neighbouring pixels that
    // differ. At least 80 percent must, which leaves room for marks that cross the line but rules
    // out a plain one. For a slider 153 pixels wide the line is 145 long with 144 pairs, of which
    // 116 must differ; down its height of 33 it is 20 of 24.
    const auto dotted = [&](int x, int y, int dx, int dy, int length) {
        int alternating = 0;
        for (int i = 0; i + 1 < length; ++i)
            alternating +=
                screen.pixel(x + dx * i, y + dy * i) != screen.pixel(x + dx * (i + 1), y + dy * (i + 1));
        return alternating * 10 >= (length - 1) * 8;
    };
    DottedEdges edges;
    const int inner_width = width - 8, inner_height = height - 8;  // away from the corners
    // A height of 33 gives thirds of 11: a dotted row counts as the top edge in rows 0 to 10 and
    // as the bottom one in rows 22 to 32. One in between counts as neither.
    for (int y = 0; y < height; ++y) {
        if (!dotted(x0 + 4, y0 + y, 1, 0, inner_width)) continue;
        if (y < height / 3) edges.top = true;
        if (y >= height - height / 3) edges.bottom = true;
    }
    // The same for the columns: with a width of 153, 0 to 50 are left and 102 to 152 right.
    for (int x = 0; x < width; ++x) {
        if (!dotted(x0 + x, y0 + 4, 0, 1, inner_height)) continue;
        if (x < width / 3) edges.left = true;
        if (x >= width - width / 3) edges.right = true;
    }
    return edges;
}

struct FocusedSlider {
    const char* name;
    int from;  // the slider that has the focus before Shift+Tab; -1: none pressed
    int slider;
};

void PrintTo(const FocusedSlider& row, std::ostream* out)
{
    *out << row.name;
}

// The sliders stand 32 pixels apart and are 33 tall, so neighbours share a row
// of pixels: whichever paints last must not draw over the focused one's frame.
class FocusRectangle : public Focus, public testing::WithParamInterface<FocusedSlider> {};

// Arrives by Shift+Tab because the slider just left is then the one below and has to lose its own
// frame, so it may well paint last. Its first row is the focused one's last: temp1 starts at 56
// and ends with row 88, where temp2 begins.
TEST_P(FocusRectangle, IsSeenWhole)
{
    if (GetParam().from >= 0) {
        driver::focus(*Form1->temp(GetParam().from));
        driver::press(Key::Tab, true);
    }
    TTrackBar& slider = *Form1->temp(GetParam().slider);
    ASSERT_EQ(focus_name(), slider.Name().str());
    // Takes the picture of the whole group box, since one of the slider alone might leave out what
    // a neighbour painted over the shared row.
    const DottedEdges edges = dotted_edges(driver::grab(*Form1->GroupBox1), slider);
    EXPECT_TRUE(edges.top);
    EXPECT_TRUE(edges.bottom);
    EXPECT_TRUE(edges.left);
    EXPECT_TRUE(edges.right);
}

INSTANTIATE_TEST_SUITE_P(Window, FocusRectangle,
                         testing::Values(FocusedSlider{"temp0_at_start", -1, 0},
                                         FocusedSlider{"temp1_by_Shift_Tab", 2, 1},
                                         FocusedSlider{"temp6_by_Shift_Tab", 7, 6}),
                         [](const testing::TestParamInfo<FocusedSlider>& row) {
                             return std::string(row.param.name);
                         });

// ---------------------------------------------------------------------------
// Start state

TEST_F(Window, StartsBoundToTheBuiltInConfigurationWithNothingComputed)
{
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(sensors[i].temp, 50);
        EXPECT_EQ(fans[i].duty, 0);
        // The built-in configuration has no fans 2 and 3 and no sensors 4 and 7. A missing fan has
        // neither lamp showing, while a missing sensor keeps its slider but loses the thumb.
        const bool fan_fitted = i != 2 && i != 3;
        const bool sensor_fitted = i != 4 && i != 7;
        EXPECT_EQ(Form1->ledOff(i)->Visible(), fan_fitted);
        EXPECT_FALSE(Form1->led(i)->Visible());
        EXPECT_EQ(Form1->temp(i)->SliderVisible(), sensor_fitted);
        // Read from the screen's pixels, where the checks above ask the controls, so a lamp that
        // is set visible but not drawn would be noticed.
        EXPECT_EQ(lamp_seen(i), fan_fitted ? Lamp::Unlit : Lamp::Empty);
    }
    EXPECT_EQ(step_counter, 0);
    EXPECT_FALSE(Form1->Timer1->Enabled());
    EXPECT_FALSE(Form1->Timer1->Running());
    // Not the 200 of the speed slider. The slider's position reaches the timer only when it
    // changes, so a run started without touching the slider keeps the interval of 100.
    EXPECT_EQ(Form1->Timer1->Interval(), 100U);
    EXPECT_EQ(Form1->TrackBar1->Position(), 200);
    EXPECT_FALSE(Form1->CheckBox1->Checked());
    EXPECT_EQ(counter_text(), "Step Counter:");
    EXPECT_EQ(mask_text(), "HW_FANS:");
}

TEST_F(Window, ThumblessSliderDrawsTrackAndTicksOnly)
{
    // Both pictures are of the same slider at the same position, so what differs between them is
    // the thumb.
    const driver::Image without_thumb = driver::grab(*Form1->temp4);
    Form1->temp4->SetSliderVisible(true);
    const driver::Image with_thumb = driver::grab(*Form1->temp4);
    // The two differ only in a thumb-wide band around the position.
    int first = with_thumb.width, last = -1;
    for (int y = 0; y < with_thumb.height; ++y) {
        for (int x = 0; x < with_thumb.width; ++x) {
            if (with_thumb.pixel(x, y) == without_thumb.pixel(x, y)) continue;
            first = std::min(first, x);
            last = std::max(last, x);
        }
    }
    ASSERT_GE(last, first) << "the thumb is drawn when visible";
    EXPECT_LE(last - first, 20);
    // Track and ticks are there without the thumb.
    int ink = 0;
    // The corner pixel stands for the background; whatever differs from it counts as drawn.
    const std::uint32_t background = without_thumb.pixel(0, 0);
    for (int y = 0; y < without_thumb.height; ++y) {
        for (int x = 0; x < without_thumb.width; ++x) ink += without_thumb.pixel(x, y) != background;
    }
    EXPECT_GT(ink, 100);
}

TEST_F(Window, LitLampCoversItsUnlitLampExactly)
{
    // Sets the lamps directly, without a step or any duty. Lamp 0 has its unlit lamp beneath it
    // and lamp 2, whose fan is not fitted, has none, yet both must give the same picture: nothing
    // of the unlit lamp may show through the transparent parts of the lit one.
    show_fan_lamps(0b00001101);  // fans 0, 2 and 3: a mask lights any lamp it names
    EXPECT_EQ(lamp_seen(0), Lamp::Lit);
    EXPECT_EQ(lamp_seen(1), Lamp::Unlit);
    EXPECT_EQ(lamp_seen(2), Lamp::Lit);
    EXPECT_EQ(lit_mask(), 0b00001101);
}

// Whatever painted over the window between two steps is gone once the next
// step is shown, also where that step changed nothing.
TEST_F(Window, AStepAfterSomethingPaintedOverTheWindowShowsNothingOfIt)
{
    // Computes the duties with the sliders at 50, which gives mask 211 at these early counts. The
    // timer starts too, but its clock is held, so the steps are those of tick().
    driver::click(*Form1->CheckBox1);
    tick();
    tick();  // the second step finds the pixels as the first left them
    std::vector<Lamp> lamps;
    for (int fan = 0; fan < FAN_COUNT; ++fan) lamps.push_back(lamp_seen(fan));
    // A colour that appears in neither lamp picture, so that a pixel still showing it after the
    // step can only be left from the painting over.
    const std::uint32_t over = driver::rgb(255, 0, 255);
    driver::paint_over(*Form1, over);
    tick();  // the same mask again
    const driver::Image window = driver::grab(*Form1);
    int left_over = 0;
    // Looks at device pixels, because on a scaled screen one pixel of the layout covers several of
    // them and a remaining strip could fall between those that pixel() reads.
    for (int y = 0; y < window.device_height; ++y) {
        for (int x = 0; x < window.device_width; ++x) left_over += window.device_pixel(x, y) == over;
    }
    EXPECT_EQ(left_over, 0) << "pixels still painted over";
    EXPECT_EQ(window.pixel(8, 8), window.pixel(window.width - 8, window.height - 8)) << "the form's colour";
    for (int fan = 0; fan < FAN_COUNT; ++fan)
        EXPECT_EQ(lamp_seen(fan), lamps[static_cast<std::size_t>(fan)]) << "lamp " << fan;
    // Ties the comparison to known lamps, since two equal but wrong readings would also match.
    // Mask 211 has the bit of fan 0 and not that of fan 5.
    EXPECT_EQ(lamps[0], Lamp::Lit);
    EXPECT_EQ(lamps[5], Lamp::Unlit);
}

// ---------------------------------------------------------------------------
// Operator actions

TEST_F(Window, TypicalRunShowsEveryStepOfAPeriod)
{
    // Twenty presses take sensor 3 from 50 to 70. Compared with the duties at 50, only fan 5
    // changes, from 0 to 114.
    press_on(*Form1->temp3, Key::Right, 20);
    EXPECT_EQ(sensors[3].temp, 70);
    EXPECT_EQ(duties(), (Duties{679, 127, 0, 0, 127, 114, 127, 509}));
    EXPECT_EQ(counter_text(), "Step Counter:") << "a slider changes no readout";

    driver::click(*Form1->CheckBox1);
    EXPECT_TRUE(Form1->Timer1->Running());
    EXPECT_EQ(Form1->Timer1->Interval(), 100U);

    for (int c = 0; c < PWM_PERIOD; ++c) {
        // A fan is on while the count is below its duty. Fan 5 with 114 is on up to 113, fans 1, 4
        // and 6 with 127 up to 126, and fans 0 and 7, whose duties exceed the period of 256,
        // throughout. So 243 loses 32 to become 211, then 2 + 16 + 64 to become 129.
        const int mask = c <= 113 ? 243 : c <= 126 ? 211 : 129;
        tick();
        // Assertions rather than expectations, so that one wrong step ends the test instead of
        // failing again at each count that follows.
        ASSERT_EQ(mask_text(), "HW_FANS: " + std::to_string(mask)) << "at " << c;
        ASSERT_EQ(lit_mask(), mask) << "at " << c;
        // A tick shows the count after its step, while the mask belongs to the count before it. At
        // c = 255 the readout is therefore 0 with the mask of 255.
        ASSERT_EQ(counter_text(), "Step Counter: " + std::to_string((c + 1) % PWM_PERIOD));
    }
    EXPECT_EQ(step_counter, 0);
}

// The duties are still 0, because no slider has moved and the box has not been clicked. The press
// itself computes none, so no count is below a duty and the mask is 0.
TEST_F(Window, FirstPressAfterStartShowsNothingOn)
{
    driver::click(*Form1->step_knapp);
    EXPECT_EQ(counter_text(), "Step Counter: 0");
    EXPECT_EQ(mask_text(), "HW_FANS: 0");
    EXPECT_EQ(lit_mask(), 0);
    EXPECT_EQ(step_counter, 1);
}

struct StepCase {
    const char* name;
    // True for a step by the timer, false for one by the button. Both advance the counter alike
    // but differ in the count they show.
    bool tick;
    int counter_before;
    const char* counter_shown;
    int counter_after;
};

void PrintTo(const StepCase& row, std::ostream* out)
{
    *out << row.name;
}

class Steps : public Window, public testing::WithParamInterface<StepCase> {};

// At a count of 7 a tick shows 8 and a press shows 7, and both leave 8. At 255 the counter wraps:
// the tick shows 0, the press still 255, and both leave 0.
TEST_P(Steps, ReadoutsOfATickAndOfAPress)
{
    const StepCase& c = GetParam();
    driver::click(*Form1->CheckBox1);  // every slider at 50: fans 0 and 7 stay on all period
    driver::click(*Form1->CheckBox1);
    // Written directly to reach the end of the period without 255 steps. It must come after the
    // two clicks, which compute the duties and leave the timer stopped.
    step_counter = static_cast<std::uint16_t>(c.counter_before);
    if (c.tick) {
        tick();
    } else {
        press_on(*Form1->step_knapp, Key::Space);
    }
    EXPECT_EQ(counter_text(), c.counter_shown);
    // The mask is that of the count before the step for tick and press alike: 211 at 7, and 129 at
    // 255, where the fans with a duty of 127 are off.
    EXPECT_EQ(mask_text(), c.counter_before <= 126 ? "HW_FANS: 211" : "HW_FANS: 129");
    EXPECT_EQ(step_counter, c.counter_after);
}

INSTANTIATE_TEST_SUITE_P(Window, Steps,
                         testing::Values(StepCase{"tick_at_7", true, 7, "Step Counter: 8", 8},
                                         StepCase{"press_at_7", false, 7, "Step Counter: 7", 8},
                                         StepCase{"tick_at_255", true, 255, "Step Counter: 0", 0},
                                         StepCase{"press_at_255", false, 255, "Step Counter: 255", 0}),
                         [](const testing::TestParamInfo<StepCase>& row) {
                             return std::string(row.param.name);
                         });

TEST_F(Window, EnterPressesTheStepButtonOnce)
{
    press_on(*Form1->step_knapp, Key::Return);
    // The counter started at 0 and moves by one at each click, so a key that clicked twice would
    // leave 2.
    EXPECT_EQ(step_counter, 1);
}

TEST_F(Window, TickingTheBoxComputesTheDutiesThenStartsTheTimer)
{
    // Shows that nothing was computed before, so the duties read after the key come from the
    // ticking of the box.
    EXPECT_EQ(duties(), (Duties{0, 0, 0, 0, 0, 0, 0, 0}));
    press_on(*Form1->CheckBox1, Key::Space);
    EXPECT_EQ(duties(), (Duties{679, 127, 0, 0, 127, 0, 127, 509}));
    EXPECT_TRUE(Form1->Timer1->Running());
    tick();
    EXPECT_EQ(mask_text(), "HW_FANS: 211");
    EXPECT_EQ(lit_mask(), 211);
    EXPECT_EQ(counter_text(), "Step Counter: 1");
}

TEST_F(Window, ClearingTheBoxStopsTheTimerAndStillRecomputes)
{
    driver::click(*Form1->CheckBox1);
    // With the sliders unmoved, the second click computes the same duties as the first. Clearing
    // them here is what makes a second computation visible.
    for (FanRecord& fan : fans) fan.duty = 0;
    driver::click(*Form1->CheckBox1);
    EXPECT_FALSE(Form1->Timer1->Enabled());
    EXPECT_FALSE(Form1->Timer1->Running());
    EXPECT_EQ(duties(), (Duties{679, 127, 0, 0, 127, 0, 127, 509}));
}

TEST_F(Window, SpeedSliderSetsTheInterval)
{
    press_on(*Form1->TrackBar1, Key::End);
    EXPECT_EQ(Form1->Timer1->Interval(), 500U);
    EXPECT_FALSE(Form1->Timer1->Running()) << "a change while stopped is only stored";

    driver::click(*Form1->CheckBox1);
    // Starts() is compared with its value at this point, so the start made by ticking the box is
    // not counted with those the slider causes.
    const unsigned long starts = Form1->Timer1->Starts();
    press_on(*Form1->TrackBar1, Key::Home);
    EXPECT_EQ(Form1->Timer1->Interval(), 1U);
    EXPECT_EQ(Form1->Timer1->Starts(), starts + 1) << "a new interval restarts the period";

    press_on(*Form1->TrackBar1, Key::Home);  // already at its end: the position stays
    press_on(*Form1->TrackBar1, Key::Left);
    EXPECT_EQ(Form1->Timer1->Starts(), starts + 1) << "an unchanged interval leaves the period running";
    EXPECT_TRUE(Form1->Timer1->Running());
}

TEST_F(Window, ThumblessSlidersStoreTheirTemperatureAndChangeNoDuty)
{
    driver::click(*Form1->CheckBox1);
    const Duties before = duties();
    press_on(*Form1->temp4, Key::Right, 3);
    // The press lies 30 pixels into a track 153 wide, left of where the hidden thumb would be, and
    // moves a page toward Min: 50 - 2 = 48.
    driver::click(*Form1->temp7, 30, 10);  // on the track, left of the middle
    EXPECT_EQ(sensors[4].temp, 53);
    EXPECT_EQ(sensors[7].temp, 48);
    EXPECT_EQ(duties(), before);
}

TEST_F(Window, LampsChangeOnlyAtAStep)
{
    driver::click(*Form1->CheckBox1);
    tick();
    ASSERT_EQ(lit_mask(), 211);
    // Moves the sensor to 1. The handler recomputes the duties at once, but the lamps wait for the
    // next step, which takes the 128 of fan 7 from 211 and leaves 83.
    press_on(*Form1->temp6, Key::Home);  // sensor 6 alone drives fan 7
    EXPECT_EQ(fans[7].duty, 0);
    EXPECT_EQ(lit_mask(), 211) << "the lamps keep the last step's mask";
    EXPECT_EQ(lamp_seen(7), Lamp::Lit);
    tick();
    EXPECT_EQ(lit_mask(), 83);
    EXPECT_EQ(lamp_seen(7), Lamp::Unlit);
}

// ---------------------------------------------------------------------------
// Failures

TEST_F(Window, TimerThatCannotStartIsReportedAndRetriedLater)
{
    // Must be in place before the click, since the report comes while the click is being handled.
    driver::ReportCatcher catcher;
    // Stays in force until it is taken back. TearDown does so as well, so an assertion that ends
    // this test early does not make the timers of the next one fail.
    platform_testing::SetTimerStartsFail(true);
    driver::click(*Form1->CheckBox1);
    ASSERT_EQ(catcher.reports.size(), 1U);
    EXPECT_EQ(catcher.reports[0].text, "Not enough timers available.");
    EXPECT_EQ(catcher.reports[0].title, Application->Title().str());
    EXPECT_TRUE(catcher.reports[0].stop_icon);
    EXPECT_EQ(catcher.reports[0].buttons, 1);
    // The failure does not undo the click: the box remains ticked though no timer runs.
    EXPECT_TRUE(Form1->CheckBox1->Checked());
    EXPECT_FALSE(Form1->Timer1->Running());
    EXPECT_EQ(fans[0].duty, 679) << "the duties were recomputed before the failure";

    platform_testing::SetTimerStartsFail(false);
    // The step from 200 to 201 matters: an unchanged interval does not start the timer again, as
    // the speed slider's test shows. The box is not clicked again.
    press_on(*Form1->TrackBar1, Key::Right);
    EXPECT_TRUE(Form1->Timer1->Running()) << "a new interval tries again";
}

}  // namespace
