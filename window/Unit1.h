// The operator's window: the sensor sliders, the fan lamps, the operating
// controls and the two readouts, bound to the regulation tables.
#pragma once

#include <cstdint>

#include "platform/forms.h"

// The control pointers are null until the constructor has loaded the layout, so nothing may use
// them earlier. The form's destructor does not delete them itself. They are public because the
// member tables and the free display functions reach them from outside the class.
class TForm1 : public TForm {
public:
    TGroupBox* GroupBox1 = nullptr;
    TTrackBar* temp0 = nullptr;
    TTrackBar* temp1 = nullptr;
    TTrackBar* temp2 = nullptr;
    TTrackBar* temp3 = nullptr;
    TTrackBar* temp4 = nullptr;
    TTrackBar* temp5 = nullptr;
    TTrackBar* temp6 = nullptr;
    TTrackBar* temp7 = nullptr;
    TGroupBox* GroupBox2 = nullptr;
    TImage* ledOff0 = nullptr;
    TImage* ledOff1 = nullptr;
    TImage* ledOff2 = nullptr;
    TImage* ledOff3 = nullptr;
    TImage* ledOff4 = nullptr;
    TImage* ledOff5 = nullptr;
    TImage* ledOff6 = nullptr;
    TImage* ledOff7 = nullptr;
    // Shown or hidden at each PWM step from the mask, whereas the ledOff images follow the fans'
    // enabled flags when the controls are bound.
    TImage* led0 = nullptr;
    TImage* led1 = nullptr;
    TImage* led2 = nullptr;
    TImage* led3 = nullptr;
    TImage* led4 = nullptr;
    TImage* led5 = nullptr;
    TImage* led6 = nullptr;
    TImage* led7 = nullptr;
    TTimer* Timer1 = nullptr;
    TGroupBox* GroupBox3 = nullptr;
    TCheckBox* CheckBox1 = nullptr;
    TTrackBar* TrackBar1 = nullptr;
    TButton* step_knapp = nullptr;
    TLabel* Label3 = nullptr;
    TGroupBox* GroupBox4 = nullptr;
    TLabel* Label1 = nullptr;
    TLabel* Label2 = nullptr;

    void Timer1Timer(TObject* Sender);
    // The slider's position becomes the timer interval in milliseconds, so a higher position means
    // slower steps: 200 gives one every 200 ms.
    void TrackBar1Change(TObject* Sender);
    void temp0Change(TObject* Sender);
    void temp1Change(TObject* Sender);
    void temp2Change(TObject* Sender);
    void temp3Change(TObject* Sender);
    void temp4Change(TObject* Sender);
    void temp5Change(TObject* Sender);
    void temp6Change(TObject* Sender);
    void temp7Change(TObject* Sender);
    void step_knappClick(TObject* Sender);
    void CheckBox1Click(TObject* Sender);

    explicit TForm1(TComponent* Owner);
    ~TForm1() override;

    void show_step_counter();

    // The indexed controls, in index order 0 to 7.
    TTrackBar* temp(int i) const;
    // The index is not checked; a value outside 0 to 7 reads past the member table.
    TImage* ledOff(int i) const;
    TImage* led(int i) const;

private:
    FormPublication Published();
};

extern TForm1* Form1;

void bind_controls_to_tables();
// Repaints the form before returning, while show_fan_mask only sets a caption.
void show_fan_lamps(std::uint8_t mask);
void show_fan_mask(std::uint8_t mask);
