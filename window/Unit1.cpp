/*
 * Connects the window's controls to the regulation tables in both directions. Construction loads
 * the layout, fills the tables with defaults, then sets visibility from the tables' flags and
 * temperatures from the sliders' positions. Afterwards a slider change updates its sensor and
 * recomputes the duties, while a timer tick or button press runs pwm_step with show_step as the
 * display callback. The free functions reach the controls through Form1, so it must be set before
 * they run.
 */
#include "window/Unit1.h"

#include <string>

#include "regulation/regulation.h"

TForm1* Form1 = nullptr;

namespace {

using Member = TTrackBar* TForm1::*;
using ImageMember = TImage* TForm1::*;

// The place in each of these tables is the sensor or fan index, so the order must stay 0 to 7.
// Entries name members, not objects: the pointer is read from the form at each use.
constexpr Member TEMP[SENSOR_COUNT] = {&TForm1::temp0, &TForm1::temp1, &TForm1::temp2, &TForm1::temp3,
                                       &TForm1::temp4, &TForm1::temp5, &TForm1::temp6, &TForm1::temp7};
constexpr ImageMember LED_OFF[FAN_COUNT] = {&TForm1::ledOff0, &TForm1::ledOff1, &TForm1::ledOff2,
                                            &TForm1::ledOff3, &TForm1::ledOff4, &TForm1::ledOff5,
                                            &TForm1::ledOff6, &TForm1::ledOff7};
constexpr ImageMember LED[FAN_COUNT] = {&TForm1::led0, &TForm1::led1, &TForm1::led2, &TForm1::led3,
                                        &TForm1::led4, &TForm1::led5, &TForm1::led6, &TForm1::led7};
using Handler = void (TForm1::*)(TObject*);
constexpr Handler TEMP_CHANGE[SENSOR_COUNT] = {
    &TForm1::temp0Change, &TForm1::temp1Change, &TForm1::temp2Change, &TForm1::temp3Change,
    &TForm1::temp4Change, &TForm1::temp5Change, &TForm1::temp6Change, &TForm1::temp7Change};

bool is_enabled(std::uint16_t flags)
{
    return (flags & ENABLED) != 0;
}

// What each PWM step shows: the lamps first, then the mask readout.
void show_step(std::uint8_t mask)
{
    show_fan_lamps(mask);
    show_fan_mask(mask);
}

// A temperature slider's change: the sensor takes the slider's position, and the
// duties follow.
void take_temperature(int sensor, const TTrackBar& slider)
{
    sensors[sensor].temp = static_cast<std::uint16_t>(slider.Position());
    recompute_fan_duties();
}

}  // namespace

TForm1::TForm1(TComponent* Owner) : TForm(Owner)
{
    LoadLayout("TForm1", Published());
    load_default_configuration();
    // Comes last because it reads positions from the loaded sliders and flags from the filled
    // tables. It goes through Form1, which must therefore already point to this object while the
    // constructor runs.
    bind_controls_to_tables();
}

TForm1::~TForm1() = default;

FormPublication TForm1::Published()
{
    FormPublication published;
    published.Field("GroupBox1", GroupBox1)
        .Field("GroupBox2", GroupBox2)
        .Field("GroupBox3", GroupBox3)
        .Field("GroupBox4", GroupBox4)
        .Field("Timer1", Timer1)
        .Field("CheckBox1", CheckBox1)
        .Field("TrackBar1", TrackBar1)
        .Field("step_knapp", step_knapp)
        .Field("Label1", Label1)
        .Field("Label2", Label2)
        .Field("Label3", Label3);
    for (int i = 0; i < SENSOR_COUNT; ++i) {
        const std::string index = std::to_string(i);
        published.Field(("temp" + index).c_str(), this->*TEMP[i]);
        // The lambda keeps its own copy of the handler, since i is gone when an event arrives.
        published.Method(("temp" + index + "Change").c_str(),
                         [this, handler = TEMP_CHANGE[i]](TObject* sender) { (this->*handler)(sender); });
    }
    for (int i = 0; i < FAN_COUNT; ++i) {
        const std::string index = std::to_string(i);
        published.Field(("ledOff" + index).c_str(), this->*LED_OFF[i]);
        published.Field(("led" + index).c_str(), this->*LED[i]);
    }
    published.Method("Timer1Timer", [this](TObject* sender) { Timer1Timer(sender); })
        .Method("TrackBar1Change", [this](TObject* sender) { TrackBar1Change(sender); })
        .Method("step_knappClick", [this](TObject* sender) { step_knappClick(sender); })
        .Method("CheckBox1Click", [this](TObject* sender) { CheckBox1Click(sender); });
    return published;
}

TTrackBar* TForm1::temp(int i) const
{
    return this->*TEMP[i];
}
TImage* TForm1::ledOff(int i) const
{
    return this->*LED_OFF[i];
}
TImage* TForm1::led(int i) const
{
    return this->*LED[i];
}

void bind_controls_to_tables()
{
    // One loop indexes both tables, so SENSOR_COUNT must not be below FAN_COUNT. A disabled sensor
    // still receives its slider's position.
    for (int i = 0; i < FAN_COUNT; ++i) {
        Form1->ledOff(i)->SetVisible(is_enabled(fans[i].flags));
        Form1->temp(i)->SetSliderVisible(is_enabled(sensors[i].flags));
        sensors[i].temp = static_cast<std::uint16_t>(Form1->temp(i)->Position());
    }
}

void show_fan_lamps(std::uint8_t mask)
{
    // Bit i lights fan i: mask 243 is 11110011 in binary, so lamps 2 and 3 stay dark.
    for (int i = 0; i < FAN_COUNT; ++i) Form1->led(i)->SetVisible((mask >> i & 1) != 0);
    Form1->Invalidate();
    // Paints the lamps now instead of leaving them to a later paint message.
    Form1->Update();
}

void show_fan_mask(std::uint8_t mask)
{
    Form1->Label2->SetCaption("HW_FANS: " + AnsiString(mask));
}

void TForm1::show_step_counter()
{
    Label1->SetCaption("Step Counter: " + AnsiString(step_counter));
}

void TForm1::Timer1Timer(TObject*)
{
    pwm_step(show_step);
    show_step_counter();
}

void TForm1::TrackBar1Change(TObject*)
{
    Timer1->SetInterval(static_cast<unsigned>(TrackBar1->Position()));
}

void TForm1::temp0Change(TObject*)
{
    take_temperature(0, *temp0);
}
void TForm1::temp1Change(TObject*)
{
    take_temperature(1, *temp1);
}
void TForm1::temp2Change(TObject*)
{
    take_temperature(2, *temp2);
}
void TForm1::temp3Change(TObject*)
{
    take_temperature(3, *temp3);
}
void TForm1::temp4Change(TObject*)
{
    take_temperature(4, *temp4);
}
void TForm1::temp5Change(TObject*)
{
    take_temperature(5, *temp5);
}
void TForm1::temp6Change(TObject*)
{
    take_temperature(6, *temp6);
}
void TForm1::temp7Change(TObject*)
{
    take_temperature(7, *temp7);
}

void TForm1::step_knappClick(TObject*)
{
    // Shown before stepping, unlike in Timer1Timer: from counter 0, three presses show 0, 1 and 2.
    // The first press after a run therefore repeats the count the last tick left.
    show_step_counter();
    pwm_step(show_step);
}

void TForm1::CheckBox1Click(TObject*)
{
    // Done before the timer starts, so that the first tick uses duties matching the current
    // temperatures.
    recompute_fan_duties();
    Timer1->SetEnabled(CheckBox1->Checked());
}
