// What the layer's and the window's tests do to a shown form, the same on every
// backend: real key and mouse input as the platform delivers it, the pixels on
// the screen, and the standard reports caught and closed. Each backend has its
// own implementation (driver_qt.cpp, driver_win32.cpp, driver_web.cpp, which
// asks the browser through tests/web/run_test.py) of what the platform does;
// driver.cpp holds what is built on it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/forms.h"

namespace driver {

// Runs the body with the platform and the program-wide Application set up as
// the program has them; returns what the body returns.
int with_application(int& argc, char** argv, const std::function<int()>& body);

// Calls the action every so many milliseconds while it lives, from whichever
// message loop runs: the tests', the program's, or a report box's.
class Every {
public:
    Every(int milliseconds, std::function<void()> action);
    ~Every();
    Every(const Every&) = delete;
    Every& operator=(const Every&) = delete;

    struct Clock;

private:
    std::unique_ptr<Clock> clock_;
};

// Shows the form and waits until it is on the screen and active.
void show(TForm& form);

// Handles what is waiting, as the program's loop does, until the condition
// holds or the time is up; whether it holds.
bool wait_for(const std::function<bool()>& condition, int milliseconds = 5000);
// Handles what arrives during that long.
void wait(int milliseconds);

enum class Key { Left, Right, Up, Down, PageUp, PageDown, Home, End, Tab, Space, Return };

// The keys held around a press.
struct Held {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
};

// A press and release of the key, to the control that has the focus, with
// the held keys pressed before it and released after.
void press(Key key, Held held);
void press(Key key, bool shift = false);
void press(Key key, int times);
// The key held down: its press, so many of the keyboard's repeats of it, as a
// held key sends them, and its release.
void hold_key(Key key, int repeats);

// Gives the control the keyboard focus, as the program itself would.
void focus(TWinControl& control);
bool has_focus(const TWinControl& control);

// A press and release of the left button at a point of the control, in its
// own coordinates (a form's: of its client area), or at its centre.
void click(const TControl& control, int x, int y);
void click(const TControl& control);

// A press of the left button at a point of the control, held for so long while
// what arrives is handled, and the release there.
void hold(const TControl& control, int x, int y, int milliseconds);

// A press of the left button at one point of the control, a move to another
// with the button held, and the release there, in the control's coordinates.
void drag(const TControl& control, int from_x, int from_y, int to_x, int to_y);

// A turn of the mouse wheel with the pointer over the control's centre, sent
// as so many events of parts each, in 120ths of a notch as the desktop
// platforms count them (a wheel of fine steps, a touchpad's, sends parts);
// positive parts turn it away from the operator. Where the platform sends the
// wheel to the focused control, give the control the focus first.
void turn_wheel(const TWinControl& control, int parts, int events);
// The same by so many whole notches, one event.
void wheel(const TWinControl& control, int notches);

// What the screen shows of a track bar: where its thumb stands (also when the
// bar leaves the thumb undrawn), in the bar's coordinates; where the thumb's
// centre stands at Min and at Max; and the position the platform's own control
// shows.
struct Box {
    int left, top, width, height;
    int centre_x() const { return left + width / 2; }
    int centre_y() const { return top + height / 2; }
};
Box thumb(const TTrackBar& bar);
struct Travel {
    int at_min, at_max;
};
Travel travel(const TTrackBar& bar);
int shown_position(const TTrackBar& bar);

// A windowed control's pixels as the screen shows them, 0xRRGGBB. A scaled
// screen has more pixels than the layout: pixel() reads the screen's pixel
// under the middle of a pixel of the layout, device_pixel() the screen's own.
struct Image {
    Image() = default;
    Image(int screen_width, int screen_height, std::vector<std::uint32_t> screen_pixels,
          double screen_scale = 1)
        : width(static_cast<int>(screen_width / screen_scale + 0.5)),
          height(static_cast<int>(screen_height / screen_scale + 0.5)),
          scale(screen_scale),
          device_width(screen_width),
          device_height(screen_height),
          pixels(std::move(screen_pixels))
    {
    }
    int width = 0, height = 0;  // in the layout's pixels
    double scale = 1;           // the screen's pixels to one of the layout
    int device_width = 0, device_height = 0;
    std::vector<std::uint32_t> pixels;  // the screen's, row by row
    std::uint32_t device_pixel(int x, int y) const
    {
        return pixels[static_cast<std::size_t>(y * device_width + x)];
    }
    std::uint32_t pixel(int x, int y) const
    {
        return device_pixel(std::min(device_width - 1, static_cast<int>((x + 0.5) * scale)),
                            std::min(device_height - 1, static_cast<int>((y + 0.5) * scale)));
    }
};
Image grab(const TWinControl& control);

// Something outside the program paints the form's window over in one colour,
// as another window laid over it and gone does where the platform keeps no
// copy of what it covered, and the platform asks the form to paint again what
// was painted over. Qt keeps the window's image itself and asks for nothing:
// there the colour goes into that image, where Qt's own painting of any widget
// of the window goes too.
void paint_over(const TForm& form, std::uint32_t colour);

// What the platform shows of the form's window: its caption and its outer
// size, frame included.
struct Frame {
    std::string caption;
    int width, height;
};
Frame frame_of(const TForm& form);

// A member of the form as the platform's accessibility tree presents it to a
// screen reader, the shown ones only: its role ("group", "slider", "check box",
// "button", "text" or "image"), its name with the spaces at its ends left out,
// and for an image place whether it is "on" or "off".
struct Accessible {
    std::string role, name, state;
    friend bool operator==(const Accessible&, const Accessible&) = default;
    friend bool operator<(const Accessible& a, const Accessible& b)
    {
        return std::tie(a.role, a.name, a.state) < std::tie(b.role, b.name, b.state);
    }
};
std::vector<Accessible> accessible_tree(const TForm& form);
// Whether a label whose text names a control is also found as a text of its
// own. The desktops keep it, as their own dialogs do; the page leaves it out,
// since a browser's reader would read it, then the control by it.
extern const bool label_naming_a_control_is_text;

constexpr std::uint32_t rgb(int red, int green, int blue)
{
    return static_cast<std::uint32_t>(red << 16 | green << 8 | blue);
}

// The standard report's box as it opened.
struct Report {
    std::string title;
    std::string text;
    bool stop_icon;
    int buttons;
};

// Records each report box that opens while it lives and closes it with its OK
// button. while_open sees each box as it is found; the box stays open for as
// long as it returns true, and is looked at again a little later.
class ReportCatcher {
public:
    explicit ReportCatcher(std::function<bool(const Report&)> while_open = {});
    ~ReportCatcher();
    ReportCatcher(const ReportCatcher&) = delete;
    ReportCatcher& operator=(const ReportCatcher&) = delete;

    std::vector<Report> reports;

private:
    // The backend's part: reads the report box that is open, if one is, and
    // presses its OK button.
    static bool read_open_box(Report& report);
    static void close_open_box();
    void look();

    std::function<bool(const Report&)> while_open_;
    Every poll_;
};

// The name of the form's control that has the focus, or "(none)".
std::string focused_name(const TForm& form);

}  // namespace driver
