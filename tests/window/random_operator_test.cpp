// A long random run of operator input on the real window: key presses, wheel
// turns, drags and track clicks on every slider (the thumb-less ones too), clicks
// and keys on the box and the button, and steps of the real timer at short
// intervals. After every event the window (lamps, both readouts, timer state and
// interval) and the controller's tables are compared with a model of what the
// operator should see, kept here on its own: the duties in long double as the
// firmware computes them, the slider and timer rules as the operator knows them.
//
//   VARNOLT_OPERATOR_SEED    repeats a run (every run prints its seed)
//   VARNOLT_OPERATOR_EVENTS  how many events (100000 unless set)
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QWheelEvent>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <random>
#include <sstream>
#include <string>

#include "regulation/regulation.h"
#include "window/Unit1.h"

namespace {

template <class Range, class Value = long (*)(long)>
std::string listed(
    const Range& values, Value value = [](long v) { return v; })
{
    std::string text;
    for (const auto& item : values) {
        if (!text.empty()) text += ' ';
        text += std::to_string(value(item));
    }
    return text;
}

unsigned long long from_environment(const char* name, unsigned long long otherwise)
{
    const char* text = std::getenv(name);
    return text && *text ? std::strtoull(text, nullptr, 10) : otherwise;
}

// 2.55 as the firmware has it: the double nearest to it, widened, in x87 extended
// precision.
constexpr long double FIRMWARE_SCALE = static_cast<long double>(2.55);
static_assert(sizeof(long double) > sizeof(double), "the model needs x87 extended precision");

// A slider as the operator knows it: keys move by one line or one page or to an
// end (Left, Up and Page Up toward Min), a wheel notch moves by three lines but
// never more than a page (a notch away from the operator toward Min), and every
// action of the operator notifies, whether the position moved or not.
struct SliderModel {
    int min, max, position;
    int line = 1;
    int page = 2;

    void move_to(int target) { position = std::clamp(target, min, max); }
};

// What the operator sees, and the tables behind it, as they should be.
struct OperatorModel {
    std::array<SliderModel, SENSOR_COUNT> temps;
    SliderModel speed{1, 500, 200};
    unsigned interval = 100;  // the timer's stored interval: the speed slider has not notified yet
    bool checked = false;
    int counter = 0;
    std::array<long, FAN_COUNT> duties{};
    int lamps = 0;
    std::string counter_text = "Step Counter:";
    std::string mask_text = "HW_FANS:";

    // The configuration, as the tables hold it at the start.
    std::array<bool, FAN_COUNT> fan_enabled{};
    std::array<SensorRecord, SENSOR_COUNT> config{};

    bool running() const { return checked; }

    void recompute()
    {
        for (int fan = 0; fan < FAN_COUNT; ++fan) {
            long duty = 0;
            for (int s = 0; s < SENSOR_COUNT; ++s) {
                const SensorRecord& sensor = config[static_cast<std::size_t>(s)];
                const int temp = temps[static_cast<std::size_t>(s)].position;
                if (!(sensor.flags & 1) || temp <= sensor.low) continue;
                const long double demand = static_cast<long double>(sensor.weight[fan]) * FIRMWARE_SCALE *
                                           static_cast<long double>(temp - sensor.low) /
                                           static_cast<long double>(sensor.high - sensor.low);
                duty = std::max(duty, static_cast<long>(demand));
            }
            duties[static_cast<std::size_t>(fan)] = fan_enabled[static_cast<std::size_t>(fan)] ? duty : 0;
        }
    }

    void step()
    {
        int mask = 0;
        for (int fan = 0; fan < FAN_COUNT; ++fan)
            if (fan_enabled[static_cast<std::size_t>(fan)] && duties[static_cast<std::size_t>(fan)] > counter)
                mask |= 1 << fan;
        lamps = mask;
        mask_text = "HW_FANS: " + std::to_string(mask);
        counter = (counter + 1) % PWM_PERIOD;
    }

    void show_counter() { counter_text = "Step Counter: " + std::to_string(counter); }

    void temperature_changed() { recompute(); }

    void speed_changed() { interval = static_cast<unsigned>(speed.position); }
};

class RandomOperator : public testing::Test {
protected:
    void SetUp() override
    {
        Application->CreateForm(Form1);
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == "Form1") window = top;
        ASSERT_NE(window, nullptr);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        for (int i = 0; i < SENSOR_COUNT; ++i) {
            model.temps[static_cast<std::size_t>(i)] = SliderModel{1, 100, 50};
            model.config[static_cast<std::size_t>(i)] = sensors[i];
            temp_widgets[static_cast<std::size_t>(i)] = window->findChild<QSlider*>(QString("temp%1").arg(i));
        }
        for (int i = 0; i < FAN_COUNT; ++i)
            model.fan_enabled[static_cast<std::size_t>(i)] = fans[i].flags & 1;
        speed_widget = window->findChild<QSlider*>("TrackBar1");
        box_widget = window->findChild<QWidget*>("CheckBox1");
        button_widget = window->findChild<QWidget*>("step_knapp");
    }

    void TearDown() override
    {
        delete Form1;
        Form1 = nullptr;
    }

    std::mt19937_64 random;
    OperatorModel model;
    QWidget* window = nullptr;
    std::array<QSlider*, SENSOR_COUNT> temp_widgets{};
    QSlider* speed_widget = nullptr;
    QWidget* box_widget = nullptr;
    QWidget* button_widget = nullptr;
    std::deque<std::string> recent;  // the last events, for the report of a mismatch

    int pick(int below) { return std::uniform_int_distribution<int>(0, below - 1)(random); }

    void note(const std::string& event)
    {
        recent.push_back(event);
        if (recent.size() > 12) recent.pop_front();
    }

    // The geometry the operator sees: where the thumb is and where the track runs.
    static QStyleOptionSlider slider_option(const QSlider* slider)
    {
        QStyleOptionSlider option;
        option.initFrom(slider);
        option.orientation = Qt::Horizontal;
        option.state |= QStyle::State_Horizontal;
        option.minimum = slider->minimum();
        option.maximum = slider->maximum();
        option.sliderPosition = slider->sliderPosition();
        option.sliderValue = slider->value();
        option.singleStep = slider->singleStep();
        option.pageStep = slider->pageStep();
        option.tickPosition = slider->tickPosition();
        option.tickInterval = slider->tickInterval();
        option.upsideDown = false;
        return option;
    }

    // The value a thumb whose left edge stands at x shows.
    static int value_at(const QSlider* slider, int x)
    {
        const QStyleOptionSlider option = slider_option(slider);
        const QRect groove =
            slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, slider);
        const QRect handle =
            slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
        const int span = groove.right() - handle.width() + 1 - groove.x();
        return QStyle::sliderValueFromPosition(slider->minimum(), slider->maximum(), x - groove.x(), span,
                                               false);
    }

    static QRect handle_of(const QSlider* slider)
    {
        const QStyleOptionSlider option = slider_option(slider);
        return slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
    }

    // One operator action on a slider; returns whether the slider notified.
    bool act_on_slider(QSlider* slider, SliderModel& slider_model, const std::string& name)
    {
        switch (pick(4)) {
            case 0:
            case 1: {
                static constexpr Qt::Key KEYS[] = {Qt::Key_Left, Qt::Key_Right,  Qt::Key_Up,
                                                   Qt::Key_Down, Qt::Key_PageUp, Qt::Key_PageDown,
                                                   Qt::Key_Home, Qt::Key_End};
                static constexpr const char* NAMES[] = {"Left",   "Right",    "Up",   "Down",
                                                        "PageUp", "PageDown", "Home", "End"};
                const int k = pick(8);
                note(name + " key " + NAMES[k]);
                QTest::keyClick(slider, KEYS[k]);
                const int p = slider_model.position;
                const int targets[] = {p - slider_model.line, p + slider_model.line, p - slider_model.line,
                                       p + slider_model.line, p - slider_model.page, p + slider_model.page,
                                       slider_model.min,      slider_model.max};
                slider_model.move_to(targets[k]);
                return true;
            }
            case 2: {
                const int notches = pick(2) == 0 ? 1 : -1;
                note(name + " wheel " + std::to_string(notches));
                const QPointF at(slider->width() / 2.0, slider->height() / 2.0);
                QWheelEvent wheel(at, slider->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches),
                                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
                QApplication::sendEvent(slider, &wheel);
                slider_model.move_to(slider_model.position -
                                     notches * std::min(3 * slider_model.line, slider_model.page));
                return true;
            }
            default: {
                const QRect handle = handle_of(slider);
                const int x = pick(slider->width() + 40) - 20;
                const QPoint centre = handle.center();
                if (pick(2) == 0) {
                    // A drag of the thumb (hidden or not) to x.
                    note(name + " drag to " + std::to_string(x));
                    const int dx = x - centre.x();
                    const int expected = value_at(slider, handle.x() + dx);
                    QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, centre);
                    QMouseEvent move(QEvent::MouseMove, QPointF(centre.x() + dx, centre.y()),
                                     slider->mapToGlobal(QPointF(centre.x() + dx, centre.y())), Qt::NoButton,
                                     Qt::LeftButton, Qt::NoModifier);
                    QApplication::sendEvent(slider, &move);
                    QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier,
                                        QPoint(centre.x() + dx, centre.y()));
                    slider_model.move_to(expected);
                    return true;
                }
                // A click on the track beside the thumb pages toward it.
                const int track_x = std::clamp(x, 0, slider->width() - 1);
                if (handle.contains(QPoint(track_x, centre.y()))) return false;
                note(name + " track click at " + std::to_string(track_x));
                const int pressed = value_at(slider, track_x - (centre.x() - handle.x()));
                QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier, QPoint(track_x, centre.y()));
                if (pressed == slider_model.position) return false;
                slider_model.move_to(slider_model.position + (pressed > slider_model.position
                                                                  ? slider_model.page
                                                                  : -slider_model.page));
                return true;
            }
        }
    }

    void act_on_temperature()
    {
        const int sensor = pick(SENSOR_COUNT);
        if (act_on_slider(temp_widgets[static_cast<std::size_t>(sensor)],
                          model.temps[static_cast<std::size_t>(sensor)], "temp" + std::to_string(sensor)))
            model.temperature_changed();
    }

    void act_on_speed()
    {
        if (pick(3) == 0) {
            // Back to the fastest setting, so that the timer's steps stay short to wait for.
            note("TrackBar1 key Home");
            QTest::keyClick(speed_widget, Qt::Key_Home);
            model.speed.move_to(model.speed.min);
            model.speed_changed();
            return;
        }
        if (act_on_slider(speed_widget, model.speed, "TrackBar1")) model.speed_changed();
    }

    void toggle_box()
    {
        if (pick(2) == 0) {
            note("CheckBox1 click");
            QTest::mouseClick(box_widget, Qt::LeftButton, Qt::NoModifier,
                              QPoint(6, box_widget->height() / 2));
        } else {
            note("CheckBox1 space");
            QTest::keyClick(box_widget, Qt::Key_Space);
        }
        model.checked = !model.checked;
        model.recompute();
    }

    void press_button()
    {
        switch (pick(3)) {
            case 0:
                note("step_knapp click");
                QTest::mouseClick(button_widget, Qt::LeftButton);
                break;
            case 1:
                note("step_knapp space");
                QTest::keyClick(button_widget, Qt::Key_Space);
                break;
            default:
                note("step_knapp enter");
                QTest::keyClick(button_widget, Qt::Key_Return);
                break;
        }
        model.show_counter();
        model.step();
    }

    // Lets the real timer step once.
    void await_tick()
    {
        note("tick at " + std::to_string(model.interval) + " ms");
        const int before = step_counter;
        QElapsedTimer waited;
        waited.start();
        while (step_counter == before && waited.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        model.step();
        model.show_counter();
    }

    std::string mismatch(long event, const std::string& what) const
    {
        std::ostringstream out;
        out << what << " after event " << event << "; the last events:";
        for (const std::string& line : recent) out << "\n  " << line;
        return out.str();
    }

    // Everything the operator sees, and the tables, against the model.
    bool matches(long event)
    {
        int lamps = 0;
        for (int i = 0; i < FAN_COUNT; ++i) lamps |= Form1->led(i)->Visible() ? 1 << i : 0;
        std::array<long, FAN_COUNT> duties{};
        for (int i = 0; i < FAN_COUNT; ++i) duties[static_cast<std::size_t>(i)] = fans[i].duty;
        bool temps_match = true;
        for (int i = 0; i < SENSOR_COUNT; ++i)
            temps_match = temps_match &&
                          sensors[i].temp == model.temps[static_cast<std::size_t>(i)].position &&
                          temp_widgets[static_cast<std::size_t>(i)]->value() ==
                              model.temps[static_cast<std::size_t>(i)].position;
        const struct {
            bool ok;
            const char* what;
        } checks[] = {
            {lamps == model.lamps, "lamps"},
            {Form1->Label1->Caption().str() == model.counter_text, "step counter readout"},
            {Form1->Label2->Caption().str() == model.mask_text, "fan mask readout"},
            {Form1->Timer1->Running() == model.running(), "timer running"},
            {Form1->Timer1->Interval() == model.interval, "timer interval"},
            {Form1->CheckBox1->Checked() == model.checked, "box state"},
            {Form1->TrackBar1->Position() == model.speed.position, "speed slider"},
            {step_counter == model.counter, "step counter"},
            {duties == model.duties, "duties"},
            {temps_match, "temperatures"},
        };
        for (const auto& check : checks) {
            if (!check.ok) {
                ADD_FAILURE() << mismatch(event, check.what) << "\nwindow lamps " << lamps << " model "
                              << model.lamps << "; counter " << step_counter << " model " << model.counter
                              << "; readouts '" << Form1->Label1->Caption().str() << "' '"
                              << Form1->Label2->Caption().str() << "'"
                              << "\nduties " << listed(duties) << " model " << listed(model.duties)
                              << "\ntemperatures "
                              << listed(sensors, [](const SensorRecord& s) { return long{s.temp}; })
                              << " model "
                              << listed(model.temps, [](const SliderModel& m) { return long{m.position}; });
                return false;
            }
        }
        return true;
    }
};

TEST_F(RandomOperator, WindowAndTablesFollowTheOperatorModel)
{
    const auto seed = from_environment("VARNOLT_OPERATOR_SEED", std::random_device{}());
    const long events = static_cast<long>(from_environment("VARNOLT_OPERATOR_EVENTS", 100000));
    std::printf("random operator: seed %llu, %ld events (VARNOLT_OPERATOR_SEED repeats it)\n", seed, events);
    std::fflush(stdout);
    RecordProperty("seed", std::to_string(seed));
    random.seed(seed);

    long ticks = 0;
    for (long event = 1; event <= events; ++event) {
        const int kind = pick(100);
        if (kind < 45) {
            act_on_temperature();
        } else if (kind < 55) {
            act_on_speed();
        } else if (kind < 62) {
            toggle_box();
        } else if (kind < 75) {
            press_button();
        } else if (model.running() && model.interval <= 5) {
            await_tick();
            ++ticks;
        } else {
            act_on_speed();
        }
        ASSERT_TRUE(matches(event)) << "seed " << seed;
    }
    std::printf("random operator: %ld timer steps among them\n", ticks);
}

}  // namespace
