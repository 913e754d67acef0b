// The tests' driver in the browser. The test runner (tests/web/run_test.py)
// sends real key and mouse input and takes screenshots over the DevTools
// protocol; each request suspends the program (Asyncify) until the runner
// replies, and meanwhile the page handles the input and the timers' ticks as
// the program's own event loop does. The driver also waits, as the original
// platform does inside a call, in an open report box and in Run.
#include <emscripten/emscripten.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/src/web/handle.h"
#include "platform/testing.h"
#include "tests/support/driver.h"

extern "C" {
void web_driver_call(const char* request);
void web_driver_sleep(int milliseconds);
int web_driver_reply_length();
void web_driver_reply_copy(char* buffer, int size);
void web_driver_page_point(int element, int x, int y, int* out);
void web_driver_page_area(int element, int* out);
char* web_driver_form_frame(int element, int* out);
void web_driver_flush();
void web_driver_thumb(int element, int* out, int* travel);
int web_driver_shown_position(int element);
int web_driver_every_start(driver::Every::Clock* clock, int milliseconds);
void web_driver_every_stop(int interval);
char* web_driver_open_report();
void web_driver_close_report();
}

namespace driver {

namespace {

// Whether the program is suspended: it cannot be suspended twice, so what
// waits meanwhile (a report box opened by the input being sent) returns at once,
// and the request that suspended it waits for that box when it resumes.
bool suspended = false;

void sleep_for(int milliseconds)
{
    suspended = true;
    web_driver_sleep(milliseconds);
    suspended = false;
}

std::string call_runner(const std::string& request)
{
    suspended = true;
    web_driver_call(request.c_str());
    suspended = false;
    const int length = web_driver_reply_length();
    std::string reply(static_cast<std::size_t>(length) + 1, '\0');
    web_driver_reply_copy(reply.data(), length + 1);
    reply.resize(static_cast<std::size_t>(length));
    return reply;
}

std::string take(char* text)
{
    std::string copy = text ? text : "";
    std::free(text);
    return copy;
}

bool report_box_open()
{
    return !take(web_driver_open_report()).empty();
}

// Waits, handling what arrives, until done holds; a page wait of the layer's.
void wait_on_page(const std::function<bool()>& done)
{
    if (suspended) return;
    sleep_for(0);
    while (!done()) sleep_for(1);
}

// Lets the page run for that long. A report box that opened meanwhile (from
// input, or a timer's tick) holds the program until it is closed, as the
// platform's modal box holds the call that opened it.
void pause(int milliseconds)
{
    sleep_for(milliseconds);
    while (report_box_open()) sleep_for(1);
}

const char* key_name(Key key)
{
    switch (key) {
        case Key::Left:
            return "Left";
        case Key::Right:
            return "Right";
        case Key::Up:
            return "Up";
        case Key::Down:
            return "Down";
        case Key::PageUp:
            return "PageUp";
        case Key::PageDown:
            return "PageDown";
        case Key::Home:
            return "Home";
        case Key::End:
            return "End";
        case Key::Tab:
            return "Tab";
        case Key::Space:
            return "space";
        case Key::Return:
            return "Return";
    }
    return "";
}

}  // namespace

int with_application(int&, char**, const std::function<int()>& body)
{
    TApplication* application = new TApplication;
    Application = application;
    platform_testing::SetPageWait(&wait_on_page);
    const int result = body();
    platform_testing::SetPageWait(nullptr);
    Application = nullptr;
    delete application;
    std::fflush(stdout);
    // A program that was suspended has no caller left to return to: it ends here,
    // and the runner takes the code from its end.
    emscripten_force_exit(result);
}

void show(TForm& form)
{
    form.Show();
    pause(0);
}

bool wait_for(const std::function<bool()>& condition, int milliseconds)
{
    const double deadline = emscripten_get_now() + milliseconds;
    while (!condition()) {
        if (emscripten_get_now() > deadline) return condition();
        pause(1);
    }
    return true;
}

void wait(int milliseconds)
{
    pause(milliseconds);
}

void press(Key key, bool shift)
{
    call_runner(std::string("{\"do\": \"key\", \"key\": \"") + key_name(key) +
                "\", \"shift\": " + (shift ? "true" : "false") + "}");
    pause(0);
}

void focus(TWinControl& control)
{
    web_focus(control.Handle().element);
}

bool has_focus(const TWinControl& control)
{
    return web_focused() == control.Handle().element;
}

void click(const TControl& control, int x, int y)
{
    web_driver_flush();
    int point[2];
    web_driver_page_point(control.Handle().element, x, y, point);
    call_runner("{\"do\": \"click\", \"x\": " + std::to_string(point[0]) +
                ", \"y\": " + std::to_string(point[1]) + "}");
    pause(0);
}

void hold(const TControl& control, int x, int y, int milliseconds)
{
    web_driver_flush();
    int at[2];
    web_driver_page_point(control.Handle().element, x, y, at);
    call_runner("{\"do\": \"hold\", \"x\": " + std::to_string(at[0]) + ", \"y\": " + std::to_string(at[1]) +
                ", \"milliseconds\": " + std::to_string(milliseconds) + "}");
    pause(0);
}

void drag(const TControl& control, int from_x, int from_y, int to_x, int to_y)
{
    web_driver_flush();
    int from[2], to[2];
    web_driver_page_point(control.Handle().element, from_x, from_y, from);
    web_driver_page_point(control.Handle().element, to_x, to_y, to);
    call_runner("{\"do\": \"drag\", \"from\": [" + std::to_string(from[0]) + ", " + std::to_string(from[1]) +
                "], \"to\": [" + std::to_string(to[0]) + ", " + std::to_string(to[1]) + "]}");
    pause(0);
}

void wheel(const TWinControl& control, int notches)
{
    web_driver_flush();
    int at[2];
    web_driver_page_point(control.Handle().element, control.Width() / 2, control.Height() / 2, at);
    call_runner("{\"do\": \"wheel\", \"x\": " + std::to_string(at[0]) + ", \"y\": " + std::to_string(at[1]) +
                ", \"notches\": " + std::to_string(notches) + "}");
    pause(0);
}

Box thumb(const TTrackBar& bar)
{
    web_driver_flush();
    int place[4], ends[2];
    web_driver_thumb(bar.Handle().element, place, ends);
    return {place[0], place[1], place[2], place[3]};
}

Travel travel(const TTrackBar& bar)
{
    web_driver_flush();
    int place[4], ends[2];
    web_driver_thumb(bar.Handle().element, place, ends);
    return {ends[0], ends[1]};
}

int shown_position(const TTrackBar& bar)
{
    web_driver_flush();
    return web_driver_shown_position(bar.Handle().element);
}

Image grab(const TWinControl& control)
{
    web_driver_flush();
    int area[4];
    web_driver_page_area(control.Handle().element, area);
    const std::string pixels = call_runner(
        "{\"do\": \"grab\", \"x\": " + std::to_string(area[0]) + ", \"y\": " + std::to_string(area[1]) +
        ", \"width\": " + std::to_string(area[2]) + ", \"height\": " + std::to_string(area[3]) + "}");
    // Six hexadecimal digits a pixel, row by row.
    Image image;
    image.width = area[2];
    image.height = area[3];
    for (std::size_t at = 0; at + 6 <= pixels.size(); at += 6)
        image.pixels.push_back(
            static_cast<std::uint32_t>(std::strtoul(pixels.substr(at, 6).c_str(), nullptr, 16)));
    if (image.pixels.size() != static_cast<std::size_t>(image.width * image.height)) {
        ADD_FAILURE() << "the screenshot has " << image.pixels.size() << " pixels";
        image.pixels.resize(static_cast<std::size_t>(image.width * image.height));
    }
    return image;
}

std::vector<Accessible> accessible_tree(const TForm& form)
{
    web_driver_flush();
    // A line a member: role, name and state, apart by tabs.
    const std::string lines =
        call_runner("{\"do\": \"accessible\", \"element\": " + std::to_string(form.Handle().element) + "}");
    std::vector<Accessible> found;
    for (std::size_t at = 0; at < lines.size();) {
        const std::size_t end = lines.find('\n', at);
        const std::string line = lines.substr(at, end - at);
        const std::size_t first = line.find('\t'), second = line.find('\t', first + 1);
        found.push_back(
            {line.substr(0, first), line.substr(first + 1, second - first - 1), line.substr(second + 1)});
        at = end == std::string::npos ? lines.size() : end + 1;
    }
    return found;
}

Frame frame_of(const TForm& form)
{
    web_driver_flush();
    int size[2];
    std::string caption = take(web_driver_form_frame(form.Handle().element, size));
    return {caption, size[0], size[1]};
}

struct Every::Clock {
    std::function<void()> action;
    int interval = 0;
};

Every::Every(int milliseconds, std::function<void()> action) : clock_(std::make_unique<Clock>())
{
    clock_->action = std::move(action);
    clock_->interval = web_driver_every_start(clock_.get(), milliseconds);
}

Every::~Every()
{
    web_driver_every_stop(clock_->interval);
}

bool ReportCatcher::read_open_box(Report& report)
{
    const std::string box = take(web_driver_open_report());
    if (box.empty()) return false;
    const std::size_t title_end = box.find('\n');
    const std::size_t text_end = box.find('\n', title_end + 1);
    const std::size_t icon_end = box.find('\n', text_end + 1);
    report.title = box.substr(0, title_end);
    report.text = box.substr(title_end + 1, text_end - title_end - 1);
    report.stop_icon = box.substr(text_end + 1, icon_end - text_end - 1) == "1";
    report.buttons = std::atoi(box.substr(icon_end + 1).c_str());
    return true;
}

void ReportCatcher::close_open_box()
{
    web_driver_close_report();
}

}  // namespace driver

extern "C" EMSCRIPTEN_KEEPALIVE void varnolt_driver_every(driver::Every::Clock* clock)
{
    clock->action();
}
