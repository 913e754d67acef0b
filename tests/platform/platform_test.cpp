// The component layer: form descriptions, events and the standard report.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/forms.h"
#include "platform/src/shared/input.h"
#include "platform/testing.h"
#include "tests/support/driver.h"

namespace {

// A form with one slider, one box and one timer, published under their names.
class SmallForm : public TForm {
public:
    explicit SmallForm(TComponent* owner) : TForm(owner) {}

    FormPublication Published()
    {
        FormPublication published;
        published.Field("Slider", slider).Field("Box", box).Field("Clock", clock);
        published.Method("SliderChange", [this](TObject*) { ++changes; });
        published.Method("BoxClick", [this](TObject*) { ++clicks; });
        published.Method("ClockTimer", [this](TObject*) { ++ticks; });
        return published;
    }

    void Load(const std::string& text) { LoadLayoutText(text, "TSmallForm", Published()); }

    TTrackBar* slider = nullptr;
    TCheckBox* box = nullptr;
    TTimer* clock = nullptr;
    int changes = 0, clicks = 0, ticks = 0;
};

const std::string SMALL_FORM = R"(object Small: TSmallForm
  Caption = 'Small'
  object Slider: TTrackBar
    Max = 10
    Min = 1
    Position = 5
    OnChange = SliderChange
  end
  object Box: TCheckBox
    Caption = 'Box'
    Checked = True
    OnClick = BoxClick
  end
  object Clock: TTimer
    Enabled = False
    Interval = 1
    OnTimer = ClockTimer
  end
end
)";

// Replaces the first occurrence of what in text.
std::string with(std::string text, const std::string& what, const std::string& by)
{
    text.replace(text.find(what), what.size(), by);
    return text;
}

class Layer : public testing::Test {
protected:
    void SetUp() override { form = new SmallForm(Application); }
    void TearDown() override { delete form; }
    // Loads the form and places it, with its slider 150 pixels wide at the top
    // left, to be shown.
    void LoadPlaced(const std::string& text)
    {
        form->Load(text);
        form->SetBounds(0, 0, 300, 100);
        form->slider->SetBounds(0, 0, 150, 33);
    }
    SmallForm* form = nullptr;
};

TEST_F(Layer, LoadingFillsMembersAndRaisesNoEvent)
{
    form->Load(SMALL_FORM);
    ASSERT_NE(form->slider, nullptr);
    EXPECT_EQ(form->slider->Position(), 5);
    EXPECT_TRUE(form->box->Checked());
    EXPECT_EQ(form->changes + form->clicks + form->ticks, 0);
    form->slider->SetPosition(6);
    form->box->SetChecked(false);
    EXPECT_EQ(form->changes, 1);
    EXPECT_EQ(form->clicks, 1) << "a box reports every change of state";
}

struct BadLayout {
    const char* name;
    std::string text;
    const char* message;
};

void PrintTo(const BadLayout& row, std::ostream* out)
{
    *out << row.name;
}

class BadLayouts : public Layer, public testing::WithParamInterface<BadLayout> {};

TEST_P(BadLayouts, RaiseExceptionNamingLineAndCulprit)
{
    try {
        form->Load(GetParam().text);
        FAIL() << "loaded";
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message().str(), GetParam().message);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Layer, BadLayouts,
    testing::Values(
        BadLayout{"unknown_class", with(SMALL_FORM, "Box: TCheckBox", "Box: TRadioButton"),
                  "form description line 9: unknown class TRadioButton"},
        BadLayout{"unknown_property", with(SMALL_FORM, "Max = 10", "Maximum = 10"),
                  "form description line 4: unknown property Maximum of TTrackBar"},
        BadLayout{"unknown_handler", with(SMALL_FORM, "= BoxClick", "= BoxPressed"),
                  "form description line 12: the form has no handler BoxPressed"},
        BadLayout{"unknown_component", with(SMALL_FORM, "object Clock:", "object Clock2:"),
                  "form description line 14: the form has no member for component Clock2"},
        BadLayout{"member_of_other_class", with(SMALL_FORM, "Clock: TTimer", "Clock: TButton"),
                  "form description line 14: member Clock is not of class TButton"},
        BadLayout{"wrong_form_class", with(SMALL_FORM, "TSmallForm", "TOther"),
                  "form description line 1: the layout is of class TOther, not TSmallForm"},
        BadLayout{"missing_end", SMALL_FORM.substr(0, SMALL_FORM.rfind("end")),
                  "form description line 19: object \"Small\" has no \"end\""},
        BadLayout{"open_quote", with(SMALL_FORM, "'Box'", "'Box"),
                  "form description line 10: text without its closing quote"},
        BadLayout{"text_for_number", with(SMALL_FORM, "Max = 10", "Max = 'ten'"),
                  "form description line 4: Max takes a number"},
        BadLayout{"unknown_colour",
                  with(SMALL_FORM, "Caption = 'Small'\n", "Caption = 'Small'\n  Color = clRed\n"),
                  "form description line 3: unknown colour clRed"},
        BadLayout{"no_density",
                  with(SMALL_FORM, "Caption = 'Small'\n", "Caption = 'Small'\n  PixelsPerInch = 0\n"),
                  "form description line 3: PixelsPerInch takes a number of 1 or more"},
        BadLayout{"huge_number", with(SMALL_FORM, "Max = 10", "Max = 99999999999"),
                  "form description line 4: number out of range"},
        BadLayout{"not_a_boolean", with(SMALL_FORM, "Checked = True", "Checked = Yes"),
                  "form description line 11: Checked takes True or False, not Yes"},
        BadLayout{"picture_path", with(SMALL_FORM, "Caption = 'Box'", "Picture.Bitmap = '../x.bmp'"),
                  "form description line 10: unknown property Picture.Bitmap of TCheckBox"},
        BadLayout{"trailing_text", SMALL_FORM + "object",
                  "form description line 20: unexpected text after the last \"end\""},
        BadLayout{"missing_component",
                  with(SMALL_FORM,
                       "object Box: TCheckBox\n    Caption = 'Box'\n    Checked = True\n    "
                       "OnClick = BoxClick\n  end\n",
                       ""),
                  "form description line 1: the layout has no component Box"}),
    [](const testing::TestParamInfo<BadLayout>& row) { return std::string(row.param.name); });

// The rules that once differed between the platforms, each kept as the
// original platform has it: the colour names, a bound set past the other, tick
// marks kept while ticks are off, and a positive font height, which is that of
// the line. Each row's layout is the small one with a change.
struct LayoutRule {
    const char* name;
    std::string text;
    std::function<void(SmallForm&)> check;
};

void PrintTo(const LayoutRule& row, std::ostream* out)
{
    *out << row.name;
}

class LayoutRules : public Layer, public testing::WithParamInterface<LayoutRule> {};

TEST_P(LayoutRules, HoldOnEveryPlatform)
{
    form->Load(GetParam().text);
    GetParam().check(*form);
}

// The colour of the form's surface, as the screen shows it beside its controls.
std::uint32_t surface_colour(SmallForm& form)
{
    form.SetBounds(0, 0, 300, 150);
    form.slider->SetBounds(0, 0, 150, 33);
    driver::show(form);
    return driver::grab(form).pixel(250, 100);
}

std::uint32_t brightness(std::uint32_t colour)
{
    return (colour >> 16 & 0xFF) + (colour >> 8 & 0xFF) + (colour & 0xFF);
}

const std::string WITH_COLOUR =
    with(SMALL_FORM, "Caption = 'Small'\n", "Caption = 'Small'\n  Color = clBtnFace\n");

INSTANTIATE_TEST_SUITE_P(
    Layer, LayoutRules,
    testing::Values(
        LayoutRule{"window_colour", with(WITH_COLOUR, "clBtnFace", "clWindow"),
                   [](SmallForm& form) {
                       const std::uint32_t window = surface_colour(form);
                       form.SetColor("clBtnFace");
                       driver::wait(100);
                       const std::uint32_t face = driver::grab(form).pixel(250, 100);
                       EXPECT_NE(window, face);
                       EXPECT_GE(brightness(window), brightness(face))
                           << "a window is no darker than a button";
                   }},
        LayoutRule{"window_text_colour", with(WITH_COLOUR, "clBtnFace", "clWindowText"),
                   [](SmallForm& form) { EXPECT_LT(brightness(surface_colour(form)), 3 * 0x80); }},
        LayoutRule{"min_set_above_max", with(SMALL_FORM, "Min = 1", "Min = 20"),
                   [](SmallForm& form) {
                       EXPECT_EQ(form.slider->Min(), 20);
                       EXPECT_EQ(form.slider->Max(), 10) << "the other bound stays";
                       EXPECT_EQ(form.slider->Position(), 10) << "put above Min, then below Max";
                   }},
        LayoutRule{"max_set_below_min", with(SMALL_FORM, "Max = 10\n    Min = 1", "Min = 1\n    Max = -5"),
                   [](SmallForm& form) {
                       EXPECT_EQ(form.slider->Min(), 1);
                       EXPECT_EQ(form.slider->Max(), -5);
                       form.slider->SetPosition(0);
                       EXPECT_EQ(form.slider->Position(), -5);
                   }},
        LayoutRule{
            "tick_marks_kept_without_ticks",
            with(SMALL_FORM, "Position = 5", "Position = 5\n    TickStyle = tsNone\n    TickMarks = tmBoth"),
            [](SmallForm& form) {
                EXPECT_EQ(form.slider->TickStyle(), tsNone);
                EXPECT_EQ(form.slider->TickMarks(), tmBoth);
                form.slider->SetTickStyle(tsAuto);
                EXPECT_EQ(form.slider->TickMarks(), tmBoth);
            }},
        LayoutRule{"positive_font_height_is_the_line",
                   with(SMALL_FORM, "Caption = 'Small'\n", "Caption = 'Small'\n  Font.Height = 20\n"),
                   [](SmallForm& form) {
                       EXPECT_LE(form.LineHeight(), 20);
                       EXPECT_GE(form.LineHeight(), 17);
                       form.SetFont("Times New Roman", -20, false);
                       EXPECT_GT(form.LineHeight(), 20)
                           << "a negative height is the characters', the line is more";
                   }}),
    [](const testing::TestParamInfo<LayoutRule>& row) { return std::string(row.param.name); });

// A form with one picture and a line of text, made at a density of its layout's.
class PicturedForm : public TForm {
public:
    PicturedForm(TComponent* owner, int pixels_per_inch) : TForm(owner)
    {
        FormPublication published;
        published.Field("Lamp", lamp).Field("Caption", caption);
        LoadLayoutText(
            with(LAYOUT, "PixelsPerInch = 96", "PixelsPerInch = " + std::to_string(pixels_per_inch)),
            "TPicturedForm", published);
    }

    TImage* lamp = nullptr;
    TLabel* caption = nullptr;

private:
    static constexpr const char* LAYOUT = R"(object Pictured: TPicturedForm
  Left = 0
  Top = 0
  Width = 160
  Height = 120
  Font.Height = -13
  Font.Name = 'Times New Roman'
  PixelsPerInch = 96
  object Lamp: TImage
    Left = 8
    Top = 4
    Width = 17
    Height = 17
    Picture.Bitmap = 'lamp_on.bmp'
  end
  object Caption: TLabel
    Left = 30
    Top = 6
    AutoSize = True
    Caption = 'Fläktar:'
  end
end
)";
};

// A layout made at half the screen's density is shown at the screen's, as the
// original platform rescales it: every place and size and the font's height
// twice the layout's, and each pixel of a picture two by two of the screen's.
// (The client area, which the platform's frame decides too, is the Windows
// scenario's to check at 192 pixels per inch.)
TEST(Density, ALayoutMadeAtHalfTheScreensDensityIsShownTwiceAsLarge)
{
    PicturedForm plain(Application, 96);
    const int shown = plain.PixelsPerInch();
    PicturedForm dense(Application, shown / 2);
    EXPECT_EQ(dense.PixelsPerInch(), shown);
    const TImage& lamp = *dense.lamp;
    EXPECT_EQ((std::vector{lamp.Left(), lamp.Top(), lamp.Width(), lamp.Height()}),
              (std::vector{16, 8, 34, 34}));
    EXPECT_EQ(dense.caption->Left(), 60);
    EXPECT_EQ(dense.caption->Width(), dense.TextWidth("Fläktar:")) << "the label measures its text anew";
    EXPECT_GE(dense.LineHeight(), 2 * plain.LineHeight() - 1) << "the font twice as high";
    EXPECT_LE(dense.LineHeight(), 2 * plain.LineHeight() + 1);

    driver::show(plain);
    driver::show(dense);
    const driver::Image seen = driver::grab(plain), doubled = driver::grab(dense);
    int unlike = 0;
    for (int y = 0; y < 34; ++y)
        for (int x = 0; x < 34; ++x)
            unlike += doubled.pixel(16 + x, 8 + y) != seen.pixel(8 + x / 2, 4 + y / 2);
    EXPECT_EQ(unlike, 0) << "each of the picture's pixels is two by two, none smoothed";
}

TEST_F(Layer, DeeplyNestedLayoutIsRefused)
{
    std::string text;
    for (int i = 0; i < 100; ++i) text += "object A: TGroupBox\n";
    EXPECT_THROW(form->Load(text), Exception);
}

TEST_F(Layer, SliderReportsAnOperatorStepEvenAtItsEnd)
{
    LoadPlaced(SMALL_FORM);
    driver::show(*form);
    driver::focus(*form->slider);
    driver::press(driver::Key::End);
    EXPECT_EQ(form->slider->Position(), 10);
    const int at_end = form->changes;
    EXPECT_GE(at_end, 1);
    driver::press(driver::Key::End);
    EXPECT_GT(form->changes, at_end) << "unchanged scroll actions still notify";
    const int again = form->changes;
    driver::press(driver::Key::Right);
    EXPECT_EQ(form->slider->Position(), 10);
    EXPECT_GT(form->changes, again);
}

TEST_F(Layer, ExceptionsLeavingAHandlerAreReportedAndTheTimerKeepsTicking)
{
    form->Load(SMALL_FORM);
    int calls = 0;
    form->clock->SetOnTimer([&](TObject*) {
        if (++calls == 1) throw Exception("Sensor lost");
        if (calls == 2) throw 42;
    });
    driver::ReportCatcher catcher;
    form->clock->SetEnabled(true);
    ASSERT_TRUE(driver::wait_for([&] { return calls >= 3; }));
    EXPECT_TRUE(form->clock->Running());
    ASSERT_GE(catcher.reports.size(), 2U);
    EXPECT_EQ(catcher.reports[0].text, "Sensor lost.");
    EXPECT_EQ(catcher.reports[1].text, "") << "a foreign exception is reported with no text";
    form->clock->SetEnabled(false);
}

// The period is far longer than handling the waiting messages takes, however
// busy the machine: only the ticks that fell due while the thread slept can be
// waiting, and the next one is still most of a period away.
TEST_F(Layer, TicksFallingDueWhileTheThreadIsBusyArriveAsOne)
{
    constexpr unsigned PERIOD = 100;
    form->Load(SMALL_FORM);
    form->clock->SetInterval(PERIOD);
    form->clock->SetEnabled(true);
    ASSERT_TRUE(driver::wait_for([&] { return form->ticks >= 1; }));
    const int before = form->ticks;
    std::this_thread::sleep_for(std::chrono::milliseconds(PERIOD * 16 / 5));  // three periods pass unserved
    platform_testing::ProcessMessages();
    EXPECT_EQ(form->ticks, before + 1);
    ASSERT_TRUE(driver::wait_for([&] { return form->ticks >= before + 3; })) << "the period goes on";
    form->clock->SetEnabled(false);
}

// A notch of the wheel moves three lines, never more than a page, toward Min
// for a notch away from the operator; one at an end still notifies.
TEST_F(Layer, AWheelNotchMovesThreeLinesAtMostAPage)
{
    LoadPlaced(SMALL_FORM);
    form->slider->SetPageSize(5);
    driver::show(*form);
    driver::focus(*form->slider);
    driver::wheel(*form->slider, -1);
    EXPECT_EQ(form->slider->Position(), 8);
    form->slider->SetPageSize(2);
    driver::wheel(*form->slider, +2);
    EXPECT_EQ(form->slider->Position(), 4);
    driver::wheel(*form->slider, +2);
    EXPECT_EQ(form->slider->Position(), 1);
    const int at_min = form->changes;
    driver::wheel(*form->slider, +1);
    EXPECT_EQ(form->slider->Position(), 1);
    EXPECT_GT(form->changes, at_min);
}

// The focus goes by tab order, not by the order the controls were made: the
// window opens on the first stop, Tab goes on from it; and destroying the form
// from a control that has the focus reaches no control already gone, whatever
// the platform does with the focus meanwhile: no handler runs and nothing is
// reported (and the sanitizer build sees no freed memory read).
TEST_F(Layer, TheFocusFollowsTabOrderAndNoControlGoneWhenTheFormIsDestroyed)
{
    LoadPlaced(with(with(SMALL_FORM, "Position = 5", "Position = 5\n    TabOrder = 1"), "Checked = True",
                    "Checked = True\n    TabOrder = 0"));
    form->box->SetBounds(0, 40, 150, 20);
    driver::show(*form);
    EXPECT_TRUE(driver::has_focus(*form->box)) << "the first stop, made last";
    driver::press(driver::Key::Tab);
    EXPECT_TRUE(driver::has_focus(*form->slider));
    EXPECT_FALSE(driver::has_focus(*form->box));
    const int changes = form->changes, clicks = form->clicks;
    int handled_while_going = 0;
    form->slider->OnChange = [&](TObject*) { ++handled_while_going; };
    form->box->OnClick = [&](TObject*) { ++handled_while_going; };
    driver::ReportCatcher catcher;
    delete std::exchange(form, nullptr);  // the box goes first, the slider with the focus after it
    platform_testing::ProcessMessages();
    EXPECT_EQ(handled_while_going, 0);
    EXPECT_TRUE(catcher.reports.empty());
    EXPECT_EQ(changes + clicks, 0) << "showing the form and moving the focus ran no handler either";
}

// A notch moves as far whether the wheel sends it whole or in parts, as a
// wheel of fine steps (a touchpad's) does; half a notch moves nothing until
// the other half comes; and at Max a notch toward it moves no further.
TEST_F(Layer, AWheelNotchInPartsMovesAsAWholeNotchDoes)
{
    LoadPlaced(SMALL_FORM);
    form->slider->SetPageSize(5);
    driver::show(*form);
    driver::focus(*form->slider);
    const struct {
        int parts, events, ends_at;
    } turns[] = {
        {120, 1, 2}, {30, 4, 2}, {4, 30, 2}, {-120, 1, 8}, {-30, 4, 8}, {-4, 30, 8}, {60, 1, 5},
    };
    for (const auto& turn : turns) {
        form->slider->SetPosition(5);
        driver::turn_wheel(*form->slider, turn.parts, turn.events);
        EXPECT_EQ(form->slider->Position(), turn.ends_at) << turn.events << " x " << turn.parts;
    }
    driver::turn_wheel(*form->slider, 60, 1);
    EXPECT_EQ(form->slider->Position(), 2) << "the other half of the notch";

    form->slider->SetPosition(form->slider->Max() - 1);
    driver::turn_wheel(*form->slider, -30, 4);
    EXPECT_EQ(form->slider->Position(), form->slider->Max());
    const int at_max = form->changes;
    driver::turn_wheel(*form->slider, -30, 4);
    EXPECT_EQ(form->slider->Position(), form->slider->Max());
    EXPECT_GT(form->changes, at_max) << "a notch at the end still notifies";
}

// A sideways turn (a tilted wheel, a touchpad's swipe) moves a track bar as a
// turn away does when it comes alone, to the left toward Min; with a turn of
// the wheel itself the wheel's decides.
TEST_F(Layer, ASidewaysTurnMovesATrackBarOnlyWithoutAWheelTurn)
{
    LoadPlaced(SMALL_FORM);
    const struct {
        int vertical, horizontal, ends_at;
    } turns[] = {{0, 120, 3}, {0, -120, 7}, {-120, 120, 7}, {120, -240, 3}, {0, 0, 5}};
    for (const auto& turn : turns) {
        form->slider->SetPosition(5);
        PlatformInput::WheelTurned(*form->slider, turn.vertical, turn.horizontal);
        EXPECT_EQ(form->slider->Position(), turn.ends_at) << turn.vertical << ", " << turn.horizontal;
    }
}

// A press held on the channel pages toward the pointer at once, then once every
// repeat interval until the thumb has reached the value under the pointer, and
// no further however long it is held, toward either end. A press released
// before the interval has passed pages once, however slow the machine.
TEST_F(Layer, AHeldPressPagesTowardThePointerUntilTheThumbReachesIt)
{
    constexpr int REPEAT = static_cast<int>(PlatformInput::PAGE_REPEAT_MILLISECONDS);
    const struct {
        const char* how;
        int pointer_over, held, ends_at;
    } holds[] = {
        {"toward Max, released within a repeat", 55, REPEAT / 2, 52},
        {"toward Max, held on", 55, 6 * REPEAT, 56},
        {"toward Min, released within a repeat", 45, REPEAT / 2, 48},
        {"toward Min, held on", 45, 6 * REPEAT, 44},
    };
    LoadPlaced(SMALL_FORM);
    form->slider->SetMax(100);
    driver::show(*form);
    for (const auto& [how, pointer_over, held, ends_at] : holds) {
        form->slider->SetPosition(pointer_over);
        const driver::Box under = driver::thumb(*form->slider);  // the pointer goes to its centre
        form->slider->SetPosition(50);
        driver::hold(*form->slider, under.centre_x(), under.centre_y(), held);
        EXPECT_EQ(form->slider->Position(), ends_at) << how << ": from 50 by pages of 2";
    }
}

// A tick that fell due before a stop or a restart belongs to the period that
// ended: none of it arrives after them. Without either the tick that fell due
// does arrive (the first row), so a clock that never fires fails too.
TEST_F(Layer, AStopOrRestartDeliversNoTickThatWasDueBeforeIt)
{
    const struct {
        const char* how;
        std::function<void(TTimer&)> change;
        bool tick_arrives;
    } changes[] = {
        {"nothing changed", [](TTimer&) {}, true},
        {"a stop", [](TTimer& clock) { clock.SetEnabled(false); }, false},
        {"a new interval", [](TTimer& clock) { clock.SetInterval(60 * 1000); }, false},
        {"a stop and a start",
         [](TTimer& clock) {
             clock.SetEnabled(false);
             clock.SetInterval(60 * 1000);
             clock.SetEnabled(true);
         },
         false},
    };
    form->Load(SMALL_FORM);
    for (const auto& [how, change, tick_arrives] : changes) {
        form->clock->SetInterval(1);
        form->clock->SetEnabled(true);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const int before = form->ticks;
        change(*form->clock);
        platform_testing::ProcessMessages();
        if (tick_arrives)
            EXPECT_GT(form->ticks, before) << how;
        else
            EXPECT_EQ(form->ticks, before) << how;
        form->clock->SetEnabled(false);
        platform_testing::ProcessMessages();
    }
    EXPECT_FALSE(form->clock->Running());
}

struct FullStop {
    const char* message;
    const char* shown;
};

TEST(StandardReport, AddsAFullStopAfterACharacterAboveIt)
{
    const FullStop rows[] = {{"Fel", "Fel."},    {"Klart.", "Klart."}, {"", ""},
                             {"Slut!", "Slut!"}, {"ok-", "ok-"},       {"Fläkt ö", "Fläkt ö."}};
    for (const FullStop& row : rows) {
        driver::ReportCatcher catcher;
        const Exception error(row.message);
        Application->ShowException(&error);
        ASSERT_EQ(catcher.reports.size(), 1U) << row.message;
        EXPECT_EQ(catcher.reports[0].text, row.shown);
    }
}

TEST(StandardReport, ReportsDuringAnOpenReportFollowItOnceEach)
{
    int raised = 0;
    driver::ReportCatcher catcher([&](const driver::Report&) {
        if (raised++ >= 3) return false;
        // Failures arising while the first report is open.
        const Exception again("Second");
        Application->ShowException(&again);
        return true;
    });
    const Exception first("First");
    Application->ShowException(&first);
    std::vector<std::string> shown;
    for (const driver::Report& report : catcher.reports) shown.push_back(report.text);
    EXPECT_EQ(shown, (std::vector<std::string>{"First.", "Second."}));
}

TEST(StandardReport, TimersGoOnTickingWhileAReportIsOpen)
{
    SmallForm form(Application);
    form.Load(SMALL_FORM);
    int ticks_while_open = 0;
    driver::ReportCatcher catcher([&](const driver::Report&) {
        ticks_while_open = form.ticks;
        return form.ticks < 3;
    });
    form.clock->SetEnabled(true);
    const Exception error("Fault");
    Application->ShowException(&error);
    form.clock->SetEnabled(false);
    EXPECT_GE(ticks_while_open, 3);
    EXPECT_EQ(catcher.reports.size(), 1U);
}

TEST(AnsiStringTest, NumbersBecomeTheirShortestDecimal)
{
    EXPECT_EQ(("HW_FANS: " + AnsiString(0)).str(), "HW_FANS: 0");
    EXPECT_EQ(("Step Counter: " + AnsiString(255)).str(), "Step Counter: 255");
    EXPECT_EQ(AnsiString(-7).str(), "-7");
}

}  // namespace
