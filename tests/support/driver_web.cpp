// The tests' driver in the browser, in the worker the test program runs in.
// It asks the test page (tests/web/driver_page.js) what the page shows, and
// through it the test runner (tests/web/run_test.py), which sends real key
// and mouse input and takes screenshots over the DevTools protocol. Each
// question blocks the worker until the answer comes, and meanwhile the worker
// handles the page's input and the timers' ticks as the program's own event
// loop does (driver.js). The driver also waits, as the original platform does
// inside a call, in an open report box and in Run.
#include <emscripten/emscripten.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/src/web/handle.h"
#include "platform/testing.h"
#include "tests/support/driver.h"

extern "C" {
void web_driver_ask(const char* question);
void web_driver_sleep(int milliseconds);
int web_driver_reply_length();
void web_driver_reply_copy(char* buffer, int size);
int web_driver_every_start(driver::Every::Clock* clock, int milliseconds);
void web_driver_every_stop(int interval);
char* web_driver_open_report();
int web_driver_report_pending();
void web_driver_close_report();
}

namespace driver {

namespace {

// Whether the driver is waiting, handling what arrives. What waits inside
// that (a report box opened by the input being handled) returns at once, so
// that the page's input is handled in the order it came, and the wait that
// runs waits for that box when it ends.
bool waiting = false;

void sleep_for(int milliseconds)
{
    waiting = true;
    web_driver_sleep(milliseconds);
    waiting = false;
}

// The page's answer to a question (a JSON object), once it has put in all the
// program has changed.
std::string ask(const std::string& question)
{
    waiting = true;
    web_driver_ask(question.c_str());
    waiting = false;
    const int length = web_driver_reply_length();
    std::string reply(static_cast<std::size_t>(length) + 1, '\0');
    web_driver_reply_copy(reply.data(), length + 1);
    reply.resize(static_cast<std::size_t>(length));
    return reply;
}

std::string ask_about(const char* what, const TControl& control)
{
    return ask(std::string("{\"ask\": \"") + what +
               "\", \"element\": " + std::to_string(control.Handle().element) + "}");
}

// The runner's reply to a request (a JSON object).
std::string call_runner(const std::string& request)
{
    return ask("{\"ask\": \"runner\", \"request\": " + request + "}");
}

// The numbers of an answer, apart by spaces.
std::vector<int> numbers(const std::string& answer, std::size_t count)
{
    std::istringstream in(answer);
    std::vector<int> found(count);
    for (int& number : found) in >> number;
    if (!in) ADD_FAILURE() << "the page answered \"" << answer << "\"";
    return found;
}

// Where a point of the control (of its client area, for a form) is on the page.
std::vector<int> page_point(const TControl& control, int x, int y)
{
    return numbers(ask("{\"ask\": \"point\", \"element\": " + std::to_string(control.Handle().element) +
                       ", \"x\": " + std::to_string(x) + ", \"y\": " + std::to_string(y) + "}"),
                   2);
}

std::string take(char* text)
{
    std::string copy = text ? text : "";
    std::free(text);
    return copy;
}

bool report_box_open()
{
    return web_driver_report_pending() != 0;
}

// Waits, handling what arrives, until done holds; a page wait of the layer's.
void wait_on_page(const std::function<bool()>& done)
{
    if (waiting) return;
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
    return result;
}

// The form is shown once the page shows it, with the focus where the page put it.
void show(TForm& form)
{
    form.Show();
    ask("{\"ask\": \"flush\"}");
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

void press(Key key, Held held)
{
    const auto flag = [](bool on) { return on ? "true" : "false"; };
    call_runner(std::string("{\"do\": \"key\", \"key\": \"") + key_name(key) + "\", \"shift\": " +
                flag(held.shift) + ", \"ctrl\": " + flag(held.ctrl) + ", \"alt\": " + flag(held.alt) + "}");
    pause(0);
}

void hold_key(Key key, int repeats)
{
    call_runner(std::string("{\"do\": \"hold key\", \"key\": \"") + key_name(key) +
                "\", \"repeats\": " + std::to_string(repeats) + "}");
    pause(0);
}

void focus(TWinControl& control)
{
    web_focus(control.Handle().element);
}

bool has_focus(const TWinControl& control)
{
    // The element the page last told the program has the focus.
    return EM_ASM_INT({ return Program.focused; }) == control.Handle().element;
}

void click(const TControl& control, int x, int y)
{
    const std::vector<int> point = page_point(control, x, y);
    call_runner("{\"do\": \"click\", \"x\": " + std::to_string(point[0]) +
                ", \"y\": " + std::to_string(point[1]) + "}");
    pause(0);
}

void hold(const TControl& control, int x, int y, int milliseconds)
{
    const std::vector<int> at = page_point(control, x, y);
    call_runner("{\"do\": \"hold\", \"x\": " + std::to_string(at[0]) + ", \"y\": " + std::to_string(at[1]) +
                ", \"milliseconds\": " + std::to_string(milliseconds) + "}");
    pause(0);
}

void drag(const TControl& control, int from_x, int from_y, int to_x, int to_y)
{
    const std::vector<int> from = page_point(control, from_x, from_y);
    const std::vector<int> to = page_point(control, to_x, to_y);
    call_runner("{\"do\": \"drag\", \"from\": [" + std::to_string(from[0]) + ", " + std::to_string(from[1]) +
                "], \"to\": [" + std::to_string(to[0]) + ", " + std::to_string(to[1]) + "]}");
    pause(0);
}

void turn_wheel(const TWinControl& control, int parts, int events)
{
    const std::vector<int> at = page_point(control, control.Width() / 2, control.Height() / 2);
    call_runner("{\"do\": \"wheel\", \"x\": " + std::to_string(at[0]) + ", \"y\": " + std::to_string(at[1]) +
                ", \"parts\": " + std::to_string(parts) + ", \"events\": " + std::to_string(events) + "}");
    pause(0);
}

Box thumb(const TTrackBar& bar)
{
    const std::vector<int> place = numbers(ask_about("thumb", bar), 6);
    return {place[0], place[1], place[2], place[3]};
}

Travel travel(const TTrackBar& bar)
{
    const std::vector<int> place = numbers(ask_about("thumb", bar), 6);
    return {place[4], place[5]};
}

int shown_position(const TTrackBar& bar)
{
    return numbers(ask_about("shown", bar), 1)[0];
}

Image grab(const TWinControl& control)
{
    const std::vector<int> area = numbers(ask_about("area", control), 4);
    const std::string pixels = call_runner(
        "{\"do\": \"grab\", \"x\": " + std::to_string(area[0]) + ", \"y\": " + std::to_string(area[1]) +
        ", \"width\": " + std::to_string(area[2]) + ", \"height\": " + std::to_string(area[3]) + "}");
    // Six hexadecimal digits a pixel, row by row.
    std::vector<std::uint32_t> read;
    for (std::size_t at = 0; at + 6 <= pixels.size(); at += 6)
        read.push_back(static_cast<std::uint32_t>(std::strtoul(pixels.substr(at, 6).c_str(), nullptr, 16)));
    const auto expected = static_cast<std::size_t>(area[2] * area[3]);
    if (read.size() != expected) {
        ADD_FAILURE() << "the screenshot has " << read.size() << " pixels";
        read.resize(expected);
    }
    return {area[2], area[3], std::move(read)};
}

void paint_over(const TForm& form, std::uint32_t colour)
{
    const std::vector<int> area = numbers(ask_about("area", form), 4);
    call_runner("{\"do\": \"paint over\", \"x\": " + std::to_string(area[0]) +
                ", \"y\": " + std::to_string(area[1]) + ", \"width\": " + std::to_string(area[2]) +
                ", \"height\": " + std::to_string(area[3]) + ", \"colour\": " + std::to_string(colour) + "}");
    pause(0);
}

const bool label_naming_a_control_is_text = false;

std::vector<Accessible> accessible_tree(const TForm& form)
{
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
    // The outer width and height, then the caption bar's text.
    const std::string answer = ask_about("frame", form);
    const std::vector<int> size = numbers(answer, 2);
    const std::size_t caption = answer.find(' ', answer.find(' ') + 1);
    return {caption == std::string::npos ? "" : answer.substr(caption + 1), size[0], size[1]};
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
