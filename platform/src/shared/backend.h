// What a backend of the layer (Qt 6 on Linux, Win32 on Windows, the browser)
// does: the platform calls below, one line each, grouped by kind of control.
// Every member of the layer's classes is defined in the shared sources, which
// keep the state and the rules and call these for what only the platform can
// do: make the native object, show a state it is told, measure text, paint,
// move the focus, run the clock and the message loop, show the error box and
// read the program's resources. The operator's input comes back through
// PlatformInput (input.h). Private to the layer.
//
// Besides the calls below, a backend defines:
// - struct ControlHandle, in its handle.h: what stands behind a control (the
//   layer holds it by pointer and hands it back to these calls); handle.h
//   opens with what the backend provides and what it leaves to the platform;
// - struct TTimer::Clock, made and released by MakeClock and ReleaseClock,
//   which only the backend can do, since only it knows the clock's members;
// - platform_testing::ProcessMessages (platform/testing.h), and on the page
//   platform_testing::SetPageWait;
// - the process entry: a main() that makes Application, calls the program's
//   WinMain and removes Application after it (on Win32 the platform's run time
//   calls WinMain, and Application is made before it);
// - one file per job, the same names in every backend: controls.cpp (the
//   controls' calls below), forms.cpp (forms, the application, the error box
//   and resources), input.cpp (the platform's input named for PlatformInput),
//   timer.cpp (the clock), accessibility.cpp (what a screen reader reads),
//   main.cpp (the entry).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "bitmap_file.h"
#include "form_look.h"
#include "platform/controls.h"

class TForm;

namespace backend {

// ---- Every control
void ReleaseControl(ControlHandle* handle);               // the control is gone
void ShowParent(TControl& control, TWinControl* before);  // Parent() is new; before was the last
void ShowBounds(TControl& control);                       // Left() ... Height() are new
void ShowVisible(TControl& control);                      // Visible() is new
void ShowCaption(TControl& control);                      // Caption() is new
void ShowName(TControl& control);                         // Name() is new
void ShowAccessibleName(const TControl& control, const std::string& name);  // what a screen reader reads
void MoveFocus(TWinControl& control);                                       // the keyboard focus goes to it
void InvalidateSurface(TWinControl& control);                               // as TWinControl::Invalidate
void UpdateSurface(TWinControl& control);                                   // as TWinControl::Update
int TextWidth(const TForm* form, const std::string& text);  // in the form's font, or the default
int LineHeight(const TForm* form);                          // likewise
int CellHeight(const Font& font);                           // of a line in that font

// ---- Group box
ControlHandle* MakeGroupBox(TGroupBox& box);

// ---- Track bar
ControlHandle* MakeTrackBar(TTrackBar& bar);
void ShowRange(TTrackBar& bar);     // Min(), Max(), Frequency(), LineSize(), PageSize()
void ShowPosition(TTrackBar& bar);  // Position()
void ShowLook(TTrackBar& bar);      // Orientation(), TickMarks(), TickStyle(), SliderVisible()

// ---- Image
ControlHandle* MakeImage(TImage& image);
// What it shows of its picture from now on: pixels of BitmapPixels, those that
// let what lies beneath show with alpha 0, or none.
void ShowPicture(TImage& image, BitmapPixels shown);

// ---- Label
ControlHandle* MakeLabel(TLabel& label);
// The label's text is the name of that control (nullptr: of none), which a
// screen reader reads with the control: a platform whose reader would read the
// text again where it stands leaves the label out.
void ShowNamesControl(const TLabel& label, const TControl* control);

// ---- Check box
ControlHandle* MakeCheckBox(TCheckBox& box);
void ShowChecked(TCheckBox& box);  // Checked()

// ---- Button
ControlHandle* MakeButton(TButton& button);

// ---- Form
ControlHandle* MakeForm(TForm& form);
void ShowLook(TForm& form);          // the colour and font of FormLook()
void FormLoaded(TForm& form);        // its layout is in place, with FocusOrder()
void ShowForm(TForm& form);          // opens it, the focus on FirstFocusStop() if none has it
void CloseForm(TForm& form);         // closes it as the operator would
int ClientWidth(const TForm& form);  // of the area inside the frame and the scroll bars
int ClientHeight(const TForm& form);
// The density of the screen the form's window is on, in pixels per inch: 96
// where the platform lays windows out in device-independent pixels of its own.
int PixelsPerInch(const TForm& form);
FrameExtent FormFrame(const TForm& form, int pixels_per_inch);  // the frame's at that density

// ---- Application
std::string ProgramPath();  // the executable's path, as the platform gives it
void ApplicationCreated();  // the platform's start-up and shutdown for the application object
void ApplicationDestroyed();
void ShowTitle(const std::string& title);
void RunMessageLoop();  // until EndMessageLoop, or hands the program to the worker's loop
void EndMessageLoop();  // once the handler that calls it has returned
// The platform's modal error box: the stop icon, one OK button, the caption
// title and the text as given. closed is called once the user has closed it: a
// platform whose box runs a message loop of its own calls it before returning;
// one whose page cannot wait (the browser) returns at once and calls it later.
void ShowErrorBox(const std::string& title, const std::string& text, std::function<void()> closed);

// ---- Resources
// The bytes of the program's resource of that name (a plain name such as
// "TFORM1" or "lamp_on.bmp"); false when the program has none.
bool ReadResource(const std::string& name, std::string& bytes);

// ---- Clock: the platform's periodic timer behind a TTimer, opened on the first
// start and kept until the TTimer goes. ClockOpen returns false when the
// platform has no timer to give; an armed clock calls Timer() of its owner once
// each period, ticks that fall due while the thread is busy merged into one,
// and none once disarmed. TTimer keeps whether it is armed: it disarms only an
// armed clock, and every armed clock before it is released.
TTimer::Clock* MakeClock(TTimer& owner);
void ReleaseClock(TTimer::Clock* clock);
bool ClockOpen(TTimer::Clock& clock);
void ClockArm(TTimer::Clock& clock, unsigned milliseconds);
void ClockDisarm(TTimer::Clock& clock);

}  // namespace backend

// What the shared sources offer the backends.
namespace layer {

// The controls whose parent is parent, in creation order: the components of
// the form that holds it.
std::vector<TControl*> ControlsIn(const TWinControl& parent);

// The form that holds the control, if any.
const TForm* FormOf(const TControl& control);

// Whether the control and every parent of it are shown.
bool Showing(const TControl& control);

// The bytes of a picture resource named in a layout. Raises Exception when the
// name is no plain resource name or the program has no such resource.
std::string ReadPictureResource(const AnsiString& name);

}  // namespace layer
