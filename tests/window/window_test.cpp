// The operator's window on the offscreen platform, driven by real key and mouse
// input, with its readouts, lamps and the regulation tables read back.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QBackingStore>
#include <QCheckBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QTest>
#include <QWheelEvent>
#include <algorithm>
#include <array>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "platform/testing.h"
#include "regulation/regulation.h"
#include "tests/support/reports.h"
#include "window/Unit1.h"

namespace {

using Duties = std::array<int, FAN_COUNT>;

Duties duties()
{
    Duties result{};
    for (int i = 0; i < FAN_COUNT; ++i) result[static_cast<std::size_t>(i)] = fans[i].duty;
    return result;
}

// The lamp pictures' pixel maps, top row first, columns 0 to 16 (what a 17 x 17
// lamp image shows of them); '-' is the transparent olive.
const char* const UNLIT_VISIBLE[16] = {
    "-----KKKKK-------", "---KKWWWSSKK-----", "--KWSGKKKGSSK----", "-KWSKKKKKKKSSK---",
    "-KSKKKKKKKKKSK---", "KWGKKKSSMKKKGSK-G", "KWKKKSMMMMKKKSK-G", "KWKKKMMMMMKKKGK-G",
    "KSKKKMMMMMKKKGK-G", "KSGKKKMMMKKKGGK-G", "-KSKKKKKKKKKGK---", "-KSSKKKKKKKGGK---",
    "--KSSGKKKGGGK----", "---KKSSGGGKK-----", "-----KKKKK-------", "-----------------",
};
const char* const LIT_VISIBLE[16] = {
    "-----KKKKK-------", "---KKWWWSSKK-----", "--KWSGKKKGSSK----", "-KWSKWRWRWKSSK---",
    "-KSKWKKKKKWKSK---", "KWGWKKWWRKKWGSK-G", "KWKRKWRRMRKRKSK-G", "KWKWKRRRRMKWKGK-G",
    "KSKRKRMRMMKRKGK-G", "KSGWKKRMMKKWGGK-G", "-KSKWKKKKKWKGK---", "-KSSKWRWRWKGGK---",
    "--KSSGKKKGGGK----", "---KKSSGGGKK-----", "-----KKKKK-------", "-----------------",
};

QRgb colour_of(char code, QRgb background)
{
    switch (code) {
        case 'K':
            return qRgb(0, 0, 0);
        case 'M':
            return qRgb(128, 0, 0);
        case 'G':
            return qRgb(127, 127, 127);
        case 'S':
            return qRgb(191, 191, 191);
        case 'R':
            return qRgb(255, 0, 0);
        case 'W':
            return qRgb(255, 255, 255);
        default:
            return background;
    }
}

enum class Lamp { Unlit, Lit, Empty };

class Window : public testing::Test {
protected:
    void SetUp() override
    {
        for (FanRecord& fan : fans) fan = FanRecord{};
        for (SensorRecord& sensor : sensors) sensor = SensorRecord{};
        step_counter = 0;
        Application->CreateForm(Form1);
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->objectName() == "Form1") window = top;
        }
        ASSERT_NE(window, nullptr);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }

    void TearDown() override
    {
        platform_testing::SetTimerStartsFail(false);
        delete Form1;
        Form1 = nullptr;
    }

    template <class W = QWidget>
    W* widget(const char* name) const
    {
        auto* found = window->findChild<W*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    void press_keys(const char* control, Qt::Key key, int times = 1)
    {
        QWidget* target = widget(control);
        for (int i = 0; i < times; ++i) QTest::keyClick(target, key);
    }

    void click(const char* control) { QTest::mouseClick(widget(control), Qt::LeftButton); }

    void tick() { Form1->Timer1->Timer(); }

    std::string counter_text() const { return Form1->Label1->Caption().str(); }
    std::string mask_text() const { return Form1->Label2->Caption().str(); }

    int lit_mask() const
    {
        int mask = 0;
        for (int i = 0; i < FAN_COUNT; ++i) mask |= Form1->led(i)->Visible() ? 1 << i : 0;
        return mask;
    }

    // What a lamp place shows, read from the pixels of its group box.
    Lamp lamp_seen(int fan)
    {
        const QImage box = widget("GroupBox2")->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRgb background = box.pixel(45, 24 + 32 * fan);
        const int top = 24 + 32 * fan;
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
                if (box.pixel(8 + x, top + y) != background) return static_cast<Lamp>(-1);
            }
        }
        return Lamp::Empty;
    }

    QWidget* window = nullptr;
};

// ---------------------------------------------------------------------------
// Layout

struct Placement {
    const char* name;
    const char* parent;
    int left, top, width, height;
    const char* caption;  // nullptr: none to check
    int tab_order;        // -1: not a focus stop
    int width_slack = 0;  // a label's width is its caption's in the font at hand
};

TEST_F(Window, EveryComponentStandsWhereTheLayoutPutsIt)
{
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
    for (int i = 0; i < 8; ++i) {
        expected.push_back(
            {Form1->temp(i)->Name().c_str(), "GroupBox1", 16, 24 + 32 * i, 153, 33, nullptr, i});
        expected.push_back(
            {Form1->ledOff(i)->Name().c_str(), "GroupBox2", 8, 24 + 32 * i, 17, 17, nullptr, -1});
        expected.push_back({Form1->led(i)->Name().c_str(), "GroupBox2", 8, 24 + 32 * i, 17, 17, nullptr, -1});
    }
    for (const Placement& p : expected) {
        SCOPED_TRACE(p.name);
        auto* control = dynamic_cast<TControl*>(Form1->FindComponent(p.name));
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->Parent()->Name().str(), p.parent);
        EXPECT_EQ(control->Left(), p.left);
        EXPECT_EQ(control->Top(), p.top);
        EXPECT_NEAR(control->Width(), p.width, p.width_slack);
        EXPECT_EQ(control->Height(), p.height);
        if (p.caption) {
            EXPECT_EQ(control->Caption().str(), p.caption);
        }
        auto* focusable = dynamic_cast<TWinControl*>(control);
        if (p.tab_order >= 0) {
            EXPECT_EQ(focusable->TabOrder(), p.tab_order);
        }
    }
}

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

    // Later siblings are drawn over earlier ones: each lit lamp over its unlit one.
    std::vector<std::string> lamps;
    for (QObject* child : widget("GroupBox2")->children())
        if (child->isWidgetType()) lamps.push_back(child->objectName().toStdString());
    EXPECT_EQ(std::vector<std::string>(expected.begin() + 10, expected.begin() + 26), lamps);
}

struct SliderSettings {
    const char* name;
    int max, frequency, position;
};

TEST_F(Window, SlidersKeepTheirStoredSettings)
{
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

TEST_F(Window, WindowHasItsCaptionFontAndSize)
{
    EXPECT_EQ(window->windowTitle().toStdString(), "Simulator - Varnolt - vt 2002");
    const QFontInfo font(widget("Label1")->font());
    EXPECT_EQ(font.family().toStdString(), "Liberation Serif");
    EXPECT_EQ(font.pixelSize(), 13);
    EXPECT_TRUE(font.bold());
    EXPECT_EQ(Form1->Left(), 247);
    EXPECT_EQ(Form1->Top(), 261);
    EXPECT_EQ(Form1->Width(), 631);
    EXPECT_EQ(Form1->Height(), 347);
    EXPECT_EQ(window->frameGeometry().size(), QSize(631, 347)) << "the whole window, frame included";
}

TEST_F(Window, ReadoutsTakeTheWidthOfTheirTextInTheCurrentFont)
{
    const auto width_of = [&](const char* text) { return widget("Label1")->fontMetrics().horizontalAdvance(text); };
    Form1->Label1->SetCaption("Step Counter: 7");
    EXPECT_EQ(Form1->Label1->Width(), width_of("Step Counter: 7"));
    Form1->SetFont("Times New Roman", -26, true);
    Form1->Label1->SetCaption("Step Counter: 8");
    Form1->Label1->SetCaption("Step Counter: 7");  // a text measured before in the old font
    EXPECT_EQ(Form1->Label1->Width(), width_of("Step Counter: 7"));
    EXPECT_GT(Form1->Label1->Width(), 150) << "measured in the new font";
}

// ---------------------------------------------------------------------------
// Focus, keys and presses, as on the original platform

const std::vector<std::string> FOCUS_ORDER = {"temp0", "temp1",     "temp2",     "temp3",
                                              "temp4", "temp5",     "temp6",     "temp7",
                                              "CheckBox1", "TrackBar1", "step_knapp"};

std::string focus_name()
{
    const QWidget* focus = QApplication::focusWidget();
    return focus ? focus->objectName().toStdString() : std::string("(none)");
}

class Focus : public Window {
protected:
    void SetUp() override
    {
        Window::SetUp();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }

    // Where the focus goes on each of eleven presses of Tab (or Shift+Tab).
    std::vector<std::string> tab_walk(Qt::KeyboardModifiers modifiers)
    {
        std::vector<std::string> order;
        for (std::size_t i = 0; i < FOCUS_ORDER.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, modifiers);
            order.push_back(focus_name());
        }
        return order;
    }
};

TEST_F(Focus, TheWindowOpensWithTheFirstSliderFocused)
{
    EXPECT_EQ(focus_name(), "temp0");
}

TEST_F(Focus, TabCyclesThroughTheElevenControlsBothWays)
{
    std::vector<std::string> forward(FOCUS_ORDER.begin() + 1, FOCUS_ORDER.end());
    forward.push_back("temp0");  // from step_knapp Tab wraps to the first slider
    EXPECT_EQ(tab_walk(Qt::NoModifier), forward);

    std::vector<std::string> backward(FOCUS_ORDER.rbegin(), FOCUS_ORDER.rend());  // from temp0 back to step_knapp
    EXPECT_EQ(tab_walk(Qt::ShiftModifier), backward);
}

struct PressPoint {
    const char* what;
    const char* target;  // the widget pressed
    QPoint at;           // in the target's coordinates
};

void PrintTo(const PressPoint& point, std::ostream* out)
{
    *out << point.what;
}

class PressOnNothingFocusable : public Focus, public testing::WithParamInterface<PressPoint> {};

TEST_P(PressOnNothingFocusable, LeavesTheFocusWhereItWas)
{
    widget("temp3")->setFocus();
    ASSERT_EQ(focus_name(), "temp3");
    QWidget* target = std::string(GetParam().target) == "Form1" ? qobject_cast<QScrollArea*>(window)->widget()
                                                                 : widget(GetParam().target);
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, GetParam().at);
    EXPECT_EQ(focus_name(), "temp3");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);  // the next key still reaches the slider
    EXPECT_EQ(Form1->temp3->Position(), 51);
}

INSTANTIATE_TEST_SUITE_P(Window, PressOnNothingFocusable,
                         testing::Values(PressPoint{"form", "Form1", QPoint(210, 10)},
                                         PressPoint{"group box inside", "GroupBox3", QPoint(150, 100)},
                                         PressPoint{"group box frame", "GroupBox1", QPoint(1, 150)},
                                         PressPoint{"label", "Label1", QPoint(5, 5)},
                                         PressPoint{"unlit lamp", "ledOff0", QPoint(8, 8)},
                                         PressPoint{"empty lamp place", "GroupBox2", QPoint(16, 24 + 32 * 2 + 8)}),
                         [](const testing::TestParamInfo<PressPoint>& row) {
                             std::string name = row.param.what;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

TEST_F(Focus, APressAnywhereWithinTheCheckBoxTicksIt)
{
    auto* box = widget<QCheckBox>("CheckBox1");
    for (const QPoint at : {QPoint(180, 8), QPoint(150, 1), QPoint(2, 15)}) {
        SCOPED_TRACE(testing::Message() << at.x() << ", " << at.y());
        const bool before = box->isChecked();
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, at);
        EXPECT_NE(box->isChecked(), before);
        EXPECT_EQ(Form1->Timer1->Enabled(), box->isChecked());
    }
    EXPECT_EQ(focus_name(), "CheckBox1");
}

struct SliderKey {
    const char* name;
    Qt::Key key;
    int from, to;  // positions of temp3 (1 ... 100, line 1, page 2)
};

void PrintTo(const SliderKey& key, std::ostream* out)
{
    *out << key.name;
}

class SliderKeys : public Focus, public testing::WithParamInterface<SliderKey> {};

TEST_P(SliderKeys, MoveAsThePlatformsTrackbarMoves)
{
    Form1->temp3->SetPosition(GetParam().from);
    widget("temp3")->setFocus();
    QTest::keyClick(widget("temp3"), GetParam().key);
    EXPECT_EQ(Form1->temp3->Position(), GetParam().to);
    EXPECT_EQ(sensors[3].temp, GetParam().to) << "the change handler ran";
}

INSTANTIATE_TEST_SUITE_P(Window, SliderKeys,
                         testing::Values(SliderKey{"Left", Qt::Key_Left, 50, 49},
                                         SliderKey{"Up", Qt::Key_Up, 50, 49},
                                         SliderKey{"Right", Qt::Key_Right, 50, 51},
                                         SliderKey{"Down", Qt::Key_Down, 50, 51},
                                         SliderKey{"PageUp", Qt::Key_PageUp, 50, 48},
                                         SliderKey{"PageDown", Qt::Key_PageDown, 50, 52},
                                         SliderKey{"Home", Qt::Key_Home, 50, 1},
                                         SliderKey{"End", Qt::Key_End, 50, 100},
                                         SliderKey{"Up_at_Min", Qt::Key_Up, 1, 1},
                                         SliderKey{"PageDown_near_Max", Qt::Key_PageDown, 99, 100}),
                         [](const testing::TestParamInfo<SliderKey>& row) { return std::string(row.param.name); });

TEST_F(Focus, AWheelNotchAwayFromTheOperatorMovesTowardMin)
{
    QWidget* slider = widget("temp3");
    auto notch = [&](int direction) {
        const QPointF at(slider->width() / 2.0, slider->height() / 2.0);
        QWheelEvent wheel(at, slider->mapToGlobal(at), QPoint(), QPoint(0, 120 * direction), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(slider, &wheel);
    };
    notch(+1);
    EXPECT_EQ(Form1->temp3->Position(), 48);
    notch(-1);
    notch(-1);
    EXPECT_EQ(Form1->temp3->Position(), 52);
}

// ---------------------------------------------------------------------------
// What a screen reader is told

QString accessible_text(QObject* object, QAccessible::Text kind = QAccessible::Name)
{
    return QAccessible::queryAccessibleInterface(object)->text(kind);
}

TEST_F(Window, EverySliderHasANameOfItsOwnFromTheWindowsWords)
{
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(accessible_text(widget(("temp" + std::to_string(i)).c_str())).toStdString(),
                  "Temperaturgivare " + std::to_string(i));
    EXPECT_EQ(accessible_text(widget("TrackBar1")).toStdString(), "Hastighet:") << "named by the label above it";
    EXPECT_EQ(accessible_text(widget("CheckBox1")).toStdString(), "Kontinuerlig drift");
    EXPECT_EQ(accessible_text(widget("step_knapp")).toStdString(), "Stega manuellt");
}

TEST_F(Window, EachFittedFanIsOneLampPlaceThatTellsWhetherItIsLit)
{
    auto places = [&] {
        std::vector<std::string> seen;
        QAccessibleInterface* group = QAccessible::queryAccessibleInterface(widget("GroupBox2"));
        for (int i = 0; i < group->childCount(); ++i) {
            QAccessibleInterface* place = group->child(i);
            EXPECT_EQ(group->indexOfChild(place), i);
            seen.push_back(place->text(QAccessible::Name).toStdString() + " " +
                           place->text(QAccessible::Description).toStdString() +
                           (place->state().checked ? " checked" : ""));
        }
        return seen;
    };
    EXPECT_EQ(places(), (std::vector<std::string>{"Fläktar 0 off", "Fläktar 1 off", "Fläktar 4 off", "Fläktar 5 off",
                                                  "Fläktar 6 off", "Fläktar 7 off"}));
    show_fan_lamps(0b10000011);
    EXPECT_EQ(places(), (std::vector<std::string>{"Fläktar 0 on checked", "Fläktar 1 on checked", "Fläktar 4 off",
                                                  "Fläktar 5 off", "Fläktar 6 off", "Fläktar 7 on checked"}));
}

// ---------------------------------------------------------------------------
// Start state

TEST_F(Window, StartsBoundToTheBuiltInConfigurationWithNothingComputed)
{
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(sensors[i].temp, 50);
        EXPECT_EQ(fans[i].duty, 0);
        const bool fan_fitted = i != 2 && i != 3;
        const bool sensor_fitted = i != 4 && i != 7;
        EXPECT_EQ(Form1->ledOff(i)->Visible(), fan_fitted);
        EXPECT_FALSE(Form1->led(i)->Visible());
        EXPECT_EQ(Form1->temp(i)->SliderVisible(), sensor_fitted);
        EXPECT_EQ(lamp_seen(i), fan_fitted ? Lamp::Unlit : Lamp::Empty);
    }
    EXPECT_EQ(step_counter, 0);
    EXPECT_FALSE(Form1->Timer1->Enabled());
    EXPECT_FALSE(Form1->Timer1->Running());
    EXPECT_EQ(Form1->Timer1->Interval(), 100U);
    EXPECT_EQ(Form1->TrackBar1->Position(), 200);
    EXPECT_FALSE(Form1->CheckBox1->Checked());
    EXPECT_EQ(counter_text(), "Step Counter:");
    EXPECT_EQ(mask_text(), "HW_FANS:");
}

TEST_F(Window, ThumblessSliderDrawsTrackAndTicksOnly)
{
    const QImage without_thumb = widget("temp4")->grab().toImage();
    Form1->temp4->SetSliderVisible(true);
    const QImage with_thumb = widget("temp4")->grab().toImage();
    // The two differ only in a thumb-wide band around the position.
    int first = with_thumb.width(), last = -1;
    for (int y = 0; y < with_thumb.height(); ++y) {
        for (int x = 0; x < with_thumb.width(); ++x) {
            if (with_thumb.pixel(x, y) == without_thumb.pixel(x, y)) continue;
            first = std::min(first, x);
            last = std::max(last, x);
        }
    }
    ASSERT_GE(last, first) << "the thumb is drawn when visible";
    EXPECT_LE(last - first, 20);
    // Track and ticks are there without the thumb.
    int ink = 0;
    const QRgb background = without_thumb.pixel(0, 0);
    for (int y = 0; y < without_thumb.height(); ++y) {
        for (int x = 0; x < without_thumb.width(); ++x) ink += without_thumb.pixel(x, y) != background;
    }
    EXPECT_GT(ink, 100);
}

TEST_F(Window, LitLampCoversItsUnlitLampExactly)
{
    show_fan_lamps(0b00001101);  // fans 0, 2 and 3: a mask lights any lamp it names
    EXPECT_EQ(lamp_seen(0), Lamp::Lit);
    EXPECT_EQ(lamp_seen(1), Lamp::Unlit);
    EXPECT_EQ(lamp_seen(2), Lamp::Lit);
    EXPECT_EQ(lit_mask(), 0b00001101);
}

// ---------------------------------------------------------------------------
// Operator actions

TEST_F(Window, TypicalRunShowsEveryStepOfAPeriod)
{
    press_keys("temp3", Qt::Key_Right, 20);
    EXPECT_EQ(sensors[3].temp, 70);
    EXPECT_EQ(duties(), (Duties{679, 127, 0, 0, 127, 114, 127, 509}));
    EXPECT_EQ(counter_text(), "Step Counter:") << "a slider changes no readout";

    click("CheckBox1");
    EXPECT_TRUE(Form1->Timer1->Running());
    EXPECT_EQ(Form1->Timer1->Interval(), 100U);

    for (int c = 0; c < PWM_PERIOD; ++c) {
        const int mask = c <= 113 ? 243 : c <= 126 ? 211 : 129;
        tick();
        ASSERT_EQ(mask_text(), "HW_FANS: " + std::to_string(mask)) << "at " << c;
        ASSERT_EQ(lit_mask(), mask) << "at " << c;
        ASSERT_EQ(counter_text(), "Step Counter: " + std::to_string((c + 1) % PWM_PERIOD));
    }
    EXPECT_EQ(step_counter, 0);
}

TEST_F(Window, FirstPressAfterStartShowsNothingOn)
{
    click("step_knapp");
    EXPECT_EQ(counter_text(), "Step Counter: 0");
    EXPECT_EQ(mask_text(), "HW_FANS: 0");
    EXPECT_EQ(lit_mask(), 0);
    EXPECT_EQ(step_counter, 1);
}

struct StepCase {
    const char* name;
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

TEST_P(Steps, ReadoutsOfATickAndOfAPress)
{
    const StepCase& c = GetParam();
    click("CheckBox1");  // every slider at 50: fans 0 and 7 stay on all period
    click("CheckBox1");
    step_counter = static_cast<std::uint16_t>(c.counter_before);
    if (c.tick) {
        tick();
    } else {
        QTest::keyClick(widget("step_knapp"), Qt::Key_Space);
    }
    EXPECT_EQ(counter_text(), c.counter_shown);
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
    QTest::keyClick(widget("step_knapp"), Qt::Key_Return);
    EXPECT_EQ(step_counter, 1);
}

TEST_F(Window, TickingTheBoxComputesTheDutiesThenStartsTheTimer)
{
    EXPECT_EQ(duties(), (Duties{0, 0, 0, 0, 0, 0, 0, 0}));
    QTest::keyClick(widget("CheckBox1"), Qt::Key_Space);
    EXPECT_EQ(duties(), (Duties{679, 127, 0, 0, 127, 0, 127, 509}));
    EXPECT_TRUE(Form1->Timer1->Running());
    tick();
    EXPECT_EQ(mask_text(), "HW_FANS: 211");
    EXPECT_EQ(lit_mask(), 211);
    EXPECT_EQ(counter_text(), "Step Counter: 1");
}

TEST_F(Window, ClearingTheBoxStopsTheTimerAndStillRecomputes)
{
    click("CheckBox1");
    for (FanRecord& fan : fans) fan.duty = 0;
    click("CheckBox1");
    EXPECT_FALSE(Form1->Timer1->Enabled());
    EXPECT_FALSE(Form1->Timer1->Running());
    EXPECT_EQ(duties(), (Duties{679, 127, 0, 0, 127, 0, 127, 509}));
}

TEST_F(Window, SpeedSliderSetsTheInterval)
{
    press_keys("TrackBar1", Qt::Key_End);
    EXPECT_EQ(Form1->Timer1->Interval(), 500U);
    EXPECT_FALSE(Form1->Timer1->Running()) << "a change while stopped is only stored";

    click("CheckBox1");
    const unsigned long starts = Form1->Timer1->Starts();
    press_keys("TrackBar1", Qt::Key_Home);
    EXPECT_EQ(Form1->Timer1->Interval(), 1U);
    EXPECT_EQ(Form1->Timer1->Starts(), starts + 1) << "a new interval restarts the period";

    press_keys("TrackBar1", Qt::Key_Home);  // already at its end: the position stays
    press_keys("TrackBar1", Qt::Key_Left);
    EXPECT_EQ(Form1->Timer1->Starts(), starts + 1) << "an unchanged interval leaves the period running";
    EXPECT_TRUE(Form1->Timer1->Running());
}

TEST_F(Window, ThumblessSlidersStoreTheirTemperatureAndChangeNoDuty)
{
    click("CheckBox1");
    const Duties before = duties();
    press_keys("temp4", Qt::Key_Right, 3);
    QTest::mouseClick(widget("temp7"), Qt::LeftButton, {},
                      QPoint(5, 10));  // on the track, left of the middle
    EXPECT_EQ(sensors[4].temp, 53);
    EXPECT_EQ(sensors[7].temp, 48);
    EXPECT_EQ(duties(), before);
}

TEST_F(Window, LampsChangeOnlyAtAStep)
{
    click("CheckBox1");
    tick();
    ASSERT_EQ(lit_mask(), 211);
    press_keys("temp6", Qt::Key_Home);  // sensor 6 alone drives fan 7
    EXPECT_EQ(fans[7].duty, 0);
    EXPECT_EQ(lit_mask(), 211) << "the lamps keep the last step's mask";
    EXPECT_EQ(lamp_seen(7), Lamp::Lit);
    tick();
    EXPECT_EQ(lit_mask(), 83);
    EXPECT_EQ(lamp_seen(7), Lamp::Unlit);
}

// ---------------------------------------------------------------------------
// Painting

// Counts the paint events each watched widget receives.
class PaintCounter : public QObject {
public:
    void watch(QWidget* widget)
    {
        widget->installEventFilter(this);
        counts[widget] = 0;
    }
    int operator[](QWidget* widget) const { return counts.at(widget); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) ++counts[static_cast<QWidget*>(watched)];
        return false;
    }

private:
    std::map<QWidget*, int> counts;
};

TEST_F(Window, AStepPaintsTheFormSurfaceAtOnceAndTheGroupBoxesWithinAFrame)
{
    click("CheckBox1");
    click("CheckBox1");  // duties computed, timer stopped: the test's ticks are the only steps
    QTest::qWait(50);    // the first paints are over
    QBackingStore* store = window->backingStore();
    auto* pixels = dynamic_cast<QImage*>(store->paintDevice());
    ASSERT_NE(pixels, nullptr);
    // Damage the whole window's pixels behind the painting's back.
    store->beginPaint(QRegion(pixels->rect()));
    QPainter(pixels).fillRect(pixels->rect(), Qt::red);
    store->endPaint();
    PaintCounter paints;
    for (const char* name : {"GroupBox2", "led0", "Label1"}) paints.watch(widget(name));
    const QColor form_colour = static_cast<QScrollArea*>(window)->widget()->palette().color(QPalette::Window);
    const QPoint lamp_centre = widget("led0")->mapTo(window, QPoint(8, 8));

    tick();  // lamp 0 lights: mask 211
    EXPECT_EQ(QColor(pixels->pixel(8, 8)), form_colour) << "the form's own surface is painted before the step returns";
    EXPECT_EQ(QColor(pixels->pixel(610, 160)), form_colour) << "also right of the lamps";
    EXPECT_EQ(QColor(pixels->pixel(lamp_centre)), QColor(Qt::red)) << "windowed children paint later";
    EXPECT_EQ(paints[widget("GroupBox2")] + paints[widget("led0")] + paints[widget("Label1")], 0);

    EXPECT_TRUE(QTest::qWaitFor([&] { return paints[widget("led0")] > 0 && paints[widget("Label1")] > 0; }, 1000));
    EXPECT_NE(QColor(pixels->pixel(lamp_centre)), QColor(Qt::red)) << "the lit lamp reached the window's pixels";
    EXPECT_EQ(lamp_seen(0), Lamp::Lit);
}

TEST_F(Window, StepsFasterThanTheScreenArePaintedTogether)
{
    QWidget* counter = widget("Label1");
    QTest::qWait(50);
    PaintCounter paints;
    paints.watch(counter);
    const int steps = 100;
    for (int i = 0; i < steps; ++i) {
        QCoreApplication::processEvents();
        tick();
    }
    const int before_last = paints[counter];
    EXPECT_TRUE(QTest::qWaitFor([&] { return paints[counter] > before_last; }, 1000))
        << "the last step reaches the screen";
    EXPECT_LT(paints[counter], steps / 2) << "the counter changed at every step";
    EXPECT_EQ(counter_text(), "Step Counter: 100");
}

// ---------------------------------------------------------------------------
// Failures

TEST_F(Window, TimerThatCannotStartIsReportedAndRetriedLater)
{
    ReportCatcher catcher;
    platform_testing::SetTimerStartsFail(true);
    click("CheckBox1");
    ASSERT_EQ(catcher.reports.size(), 1U);
    EXPECT_EQ(catcher.reports[0].text, "Not enough timers available.");
    EXPECT_EQ(catcher.reports[0].title, Application->Title().str());
    EXPECT_TRUE(catcher.reports[0].stop_icon);
    EXPECT_EQ(catcher.reports[0].buttons, 1);
    EXPECT_TRUE(Form1->CheckBox1->Checked());
    EXPECT_FALSE(Form1->Timer1->Running());
    EXPECT_EQ(fans[0].duty, 679) << "the duties were recomputed before the failure";

    platform_testing::SetTimerStartsFail(false);
    press_keys("TrackBar1", Qt::Key_Right);
    EXPECT_TRUE(Form1->Timer1->Running()) << "a new interval tries again";
}

}  // namespace
