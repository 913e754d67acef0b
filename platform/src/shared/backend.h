// What a backend of the layer (Qt 6 on Linux, Win32 on Windows, the browser) does for the
// sources that both share. The shared sources hold the components and their
// ownership, the form description reader and loader, event dispatch, the
// timer's rules and the standard report's rules; each backend implements these
// few platform calls and the rest of the public headers. Private to the layer.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "bitmap_file.h"
#include "platform/controls.h"

class TForm;

namespace backend {

// The bytes of the program's resource of that name (a plain name such as
// "TFORM1" or "lamp_on.bmp"); false when the program has none.
bool ReadResource(const std::string& name, std::string& bytes);

// The bytes of a picture resource named in a layout. Raises Exception when the
// name is no plain resource name or the program has no such resource. Shared.
std::string ReadPictureResource(const AnsiString& name);

// Shows what an image is to show of its picture from now on: pixels of
// BitmapPixels, those that let what lies beneath show with alpha 0, or none.
void ShowPicture(TImage& image, BitmapPixels shown);

// The application object is made, or goes: the platform's own start-up for it
// (its icon, its default title from the executable's name) and shutdown.
void ApplicationCreated();
void ApplicationDestroyed();

// The platform's modal error box: the stop icon, one OK button, the caption
// title and the text as given. closed is called once the user has closed it: a
// platform whose box runs a message loop of its own calls it before returning;
// one whose page cannot wait (the browser) returns at once and calls it later.
void ShowErrorBox(const std::string& title, const std::string& text, std::function<void()> closed);

// A form's layout has been loaded: focus_order is every control of it that is a
// focus stop, in the order Tab moves through them (the first has the focus when
// the form opens).
void FormLoaded(TForm& form, const std::vector<TWinControl*>& focus_order);

// The controls whose parent is parent, in creation order: the components of
// the form that holds it. Shared.
std::vector<TControl*> ControlsIn(const TWinControl& parent);

// Where an arrow key moves the focus from a control that does not use the
// arrows itself (a check box, a button): the previous (Left, Up) or next (Right,
// Down) shown focus stop of the same parent in tab order, wrapping within that
// parent. Shared.
TWinControl* ArrowKeyTarget(const TWinControl& from, bool forward);

// The platform's periodic timer behind a TTimer: opened on the first start and
// kept until the TTimer goes. open returns false when the platform has no timer
// to give; a ready clock calls owner.Timer() once each period while armed, ticks
// that fall due while the thread is busy merged into one.
bool ClockOpen(TTimer::Clock& clock, TTimer& owner);
void ClockArm(TTimer::Clock& clock, unsigned milliseconds);
void ClockDisarm(TTimer::Clock& clock);
bool ClockArmed(const TTimer::Clock& clock);

}  // namespace backend
