// A long random run of operator input on the real window, through the tests'
// driver as the platform delivers it: key presses, wheel turns, drags and
// track clicks on every slider (the thumb-less ones too), clicks and keys on
// the box and the button, and steps of the real timer at short intervals. After
// every event the window (lamps, both readouts, timer state and interval, what
// each slider shows) and the controller's tables are compared with a model of
// what the operator should see, kept here on its own: the duties in extended
// precision as the firmware computes them, the slider and timer rules
// as the operator knows them.
//
//   VARNOLT_OPERATOR_SEED    repeats a run (every run prints its seed)
//   VARNOLT_OPERATOR_EVENTS  how many events (100000 unless set)
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <limits>
#include <random>
#include <sstream>
#include <string>

#include "platform/testing.h"
#include "regulation/regulation.h"
#include "tests/support/driver.h"
#include "window/Unit1.h"

namespace {

using driver::Key;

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
// precision. A wider long double truncates every demand of these ranges to the
// same duty; a narrower one does not.
constexpr long double FIRMWARE_SCALE = static_cast<long double>(2.55);
static_assert(std::numeric_limits<long double>::digits >= 64, "the model needs x87 extended precision");

// A slider as the operator knows it: keys move by one line or one page or to an
// end (Left, Up and Page Up toward Min), a wheel notch moves by three lines but
// never more than a page (a notch away from the operator toward Min), a press in
// the thumb's row beside it moves a page toward the press where it lies within
// the channel's ends and does nothing beyond them, and every other action of the
// operator notifies, whether the position moved or not.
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
        // The timer's clock ticks only where the run waits for it (await_tick):
        // a tick that fell among the input would land before or after it as the
        // machine is busy.
        platform_testing::SetClocksHeld(true);
        Application->CreateForm(Form1);
        driver::show(*Form1);
        for (int i = 0; i < SENSOR_COUNT; ++i) {
            model.temps[static_cast<std::size_t>(i)] = SliderModel{1, 100, 50};
            model.config[static_cast<std::size_t>(i)] = sensors[i];
        }
        for (int i = 0; i < FAN_COUNT; ++i)
            model.fan_enabled[static_cast<std::size_t>(i)] = fans[i].flags & 1;
    }

    void TearDown() override
    {
        platform_testing::SetClocksHeld(false);
        delete Form1;
        Form1 = nullptr;
    }

    std::mt19937_64 random;
    OperatorModel model;
    std::deque<std::string> recent;  // the last events, for the report of a mismatch

    int pick(int below) { return std::uniform_int_distribution<int>(0, below - 1)(random); }

    void note(const std::string& event)
    {
        recent.push_back(event);
        if (recent.size() > 12) recent.pop_front();
    }

    // A drag of the thumb (hidden or not) from its centre to x: the thumb's
    // centre lands on the position nearest the pointer along its travel, within
    // a pixel of rounding either way.
    void drag_thumb(TTrackBar& slider, SliderModel& slider_model, const std::string& name)
    {
        const driver::Box thumb = driver::thumb(slider);
        const driver::Travel travel = driver::travel(slider);
        const int x = pick(slider.Width() + 40) - 20;
        note(name + " drag to " + std::to_string(x));
        driver::drag(slider, thumb.centre_x(), thumb.centre_y(), x, thumb.centre_y());
        const double per_pixel =
            static_cast<double>(slider_model.max - slider_model.min) / (travel.at_max - travel.at_min);
        const double exact =
            std::clamp(slider_model.min + (x - travel.at_min) * per_pixel,
                       static_cast<double>(slider_model.min), static_cast<double>(slider_model.max));
        const int landed = slider.Position();
        if (std::abs(landed - exact) <= 0.5 + per_pixel) {
            slider_model.position = landed;
        } else {
            ADD_FAILURE() << name << " dragged to x " << x << " (travel " << travel.at_min << " to "
                          << travel.at_max << ") landed on " << landed << ", not near " << exact;
            slider_model.move_to(static_cast<int>(std::lround(exact)));
        }
    }

    // One operator action on a slider, which has the focus; returns whether the
    // slider notified.
    bool act_on_slider(TTrackBar& slider, SliderModel& slider_model, const std::string& name)
    {
        driver::focus(slider);
        switch (pick(4)) {
            case 0:
            case 1: {
                static constexpr Key KEYS[] = {Key::Left,   Key::Right,    Key::Up,   Key::Down,
                                               Key::PageUp, Key::PageDown, Key::Home, Key::End};
                static constexpr const char* NAMES[] = {"Left",   "Right",    "Up",   "Down",
                                                        "PageUp", "PageDown", "Home", "End"};
                const int k = pick(8);
                note(name + " key " + NAMES[k]);
                driver::press(KEYS[k]);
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
                driver::wheel(slider, notches);
                slider_model.move_to(slider_model.position -
                                     notches * std::min(3 * slider_model.line, slider_model.page));
                return true;
            }
            default: {
                if (pick(2) == 0) {
                    drag_thumb(slider, slider_model, name);
                    return true;
                }
                // The channel runs between the thumb's farthest places.
                const driver::Box thumb = driver::thumb(slider);
                const driver::Travel travel = driver::travel(slider);
                const int channel_left = travel.at_min - thumb.width / 2;
                const int channel_right = travel.at_max - thumb.width / 2 + thumb.width;
                const int x = pick(slider.Width());
                if (x >= thumb.left && x < thumb.left + thumb.width) return false;
                note(name + " track click at " + std::to_string(x) + " beside the thumb at " +
                     std::to_string(thumb.left) + " to " + std::to_string(thumb.left + thumb.width) +
                     ", channel " + std::to_string(channel_left) + " to " + std::to_string(channel_right));
                driver::click(slider, x, thumb.centre_y());
                if (x < channel_left || x >= channel_right) return false;
                slider_model.move_to(slider_model.position +
                                     (x < thumb.left ? -slider_model.page : slider_model.page));
                return true;
            }
        }
    }

    void act_on_temperature()
    {
        const int sensor = pick(SENSOR_COUNT);
        if (act_on_slider(*Form1->temp(sensor), model.temps[static_cast<std::size_t>(sensor)],
                          "temp" + std::to_string(sensor)))
            model.temperature_changed();
    }

    void act_on_speed()
    {
        if (pick(3) == 0) {
            // Back to the fastest setting, so that the timer's steps stay short to wait for.
            note("TrackBar1 key Home");
            driver::focus(*Form1->TrackBar1);
            driver::press(Key::Home);
            model.speed.move_to(model.speed.min);
            model.speed_changed();
            return;
        }
        if (act_on_slider(*Form1->TrackBar1, model.speed, "TrackBar1")) model.speed_changed();
    }

    void toggle_box()
    {
        if (pick(2) == 0) {
            note("CheckBox1 click");
            driver::click(*Form1->CheckBox1, 6, Form1->CheckBox1->Height() / 2);
        } else {
            note("CheckBox1 space");
            driver::focus(*Form1->CheckBox1);
            driver::press(Key::Space);
        }
        model.checked = !model.checked;
        model.recompute();
    }

    void press_button()
    {
        switch (pick(3)) {
            case 0:
                note("step_knapp click");
                driver::click(*Form1->step_knapp);
                break;
            case 1:
                note("step_knapp space");
                driver::focus(*Form1->step_knapp);
                driver::press(Key::Space);
                break;
            default:
                note("step_knapp enter");
                driver::focus(*Form1->step_knapp);
                driver::press(Key::Return);
                break;
        }
        model.show_counter();
        model.step();
    }

    // Lets the real timer's clock run until it has stepped, and holds it again.
    // Each step it took (a busy machine can let more than one through) is a
    // step of the model.
    void await_tick()
    {
        note("tick at " + std::to_string(model.interval) + " ms");
        const int before = step_counter;
        restart_timer(false);
        driver::wait_for([&] { return step_counter != before; });
        restart_timer(true);
        for (int steps = (step_counter - before + PWM_PERIOD) % PWM_PERIOD; steps > 0; --steps) model.step();
        model.show_counter();
    }

    static void restart_timer(bool held)
    {
        platform_testing::SetClocksHeld(held);
        Form1->Timer1->SetEnabled(false);
        Form1->Timer1->SetEnabled(true);
    }

    std::string mismatch(long event, const std::string& what) const
    {
        std::ostringstream out;
        out << what << " after event " << event << "; the last events:";
        for (const std::string& line : recent) out << "\n  " << line;
        return out.str();
    }

    static bool slider_shows(const TTrackBar& slider, int position)
    {
        return slider.Position() == position && driver::shown_position(slider) == position;
    }

    // Everything the operator sees, and the tables, against the model.
    bool matches(long event)
    {
        int lamps = 0;
        for (int i = 0; i < FAN_COUNT; ++i) lamps |= Form1->led(i)->Visible() ? 1 << i : 0;
        std::array<long, FAN_COUNT> duties{};
        for (int i = 0; i < FAN_COUNT; ++i) duties[static_cast<std::size_t>(i)] = fans[i].duty;
        bool temps_match = true;
        for (int i = 0; i < SENSOR_COUNT; ++i) {
            const int expected = model.temps[static_cast<std::size_t>(i)].position;
            temps_match =
                temps_match && sensors[i].temp == expected && slider_shows(*Form1->temp(i), expected);
        }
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
            {slider_shows(*Form1->TrackBar1, model.speed.position), "speed slider"},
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
                              << "\nspeed " << Form1->TrackBar1->Position() << " shown "
                              << driver::shown_position(*Form1->TrackBar1) << " model "
                              << model.speed.position << "\nduties " << listed(duties) << " model "
                              << listed(model.duties) << "\ntemperatures "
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
    std::printf("random operator: %ld timer waits among them\n", ticks);
}

}  // namespace
