// The operator's input from the page, which the worker hands on as each
// input's values in the order of its fields (VARNOLT_PAGE_INPUTS): each input
// is read here by its fields' names and goes to the layer's rules.

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <optional>

#include "handle.h"
#include "input.h"
#include "page_names.h"
#include "platform/forms.h"

namespace {

namespace page_input {

#define VARNOLT_INPUT_FIELDS(name, ...)       \
    struct name {                             \
        __VA_OPT__(std::int32_t __VA_ARGS__;) \
    };
VARNOLT_PAGE_INPUTS(VARNOLT_INPUT_FIELDS)
#undef VARNOLT_INPUT_FIELDS

// The control of an element, which the worker gives as its address; none if
// it is not of that class.
template <class Control>
Control* control(std::int32_t address)
{
    return dynamic_cast<Control*>(reinterpret_cast<TControl*>(static_cast<std::uintptr_t>(address)));
}

// The worker's own: it holds back what waits for the frame while hidden, and
// answers Now with what changed.
void take(const Hidden&) {}
void take(const Now&) {}
void take(const Focused&) {}

void take(const Key& in)
{
    if (auto* on = control<TWinControl>(in.element))
        PlatformInput::KeyPressed(*on, static_cast<OperatorKey>(in.key),
                                  static_cast<KeyModifiers>(in.modifiers), in.repeat != 0);
}
// The wheel, in the layer's parts of a notch.
void take(const Wheel& in)
{
    if (auto* bar = control<TTrackBar>(in.element))
        PlatformInput::WheelTurned(*bar, in.vertical, in.horizontal);
}
void take(const ChannelPressed& in)
{
    if (auto* bar = control<TTrackBar>(in.element)) PlatformInput::ChannelPressed(*bar, in.under);
}
void take(const ChannelMoved& in)
{
    if (auto* bar = control<TTrackBar>(in.element))
        PlatformInput::ChannelMoved(*bar, in.in_row ? std::optional(in.under) : std::nullopt);
}
void take(const ChannelReleased& in)
{
    if (auto* bar = control<TTrackBar>(in.element)) PlatformInput::ChannelReleased(*bar);
}
// The thumb dragged, or the value set by an assistive technology.
void take(const TrackBarMoved& in)
{
    if (auto* bar = control<TTrackBar>(in.element)) PlatformInput::TrackBarMoved(*bar, in.position);
}
void take(const Toggled& in)
{
    if (auto* box = control<TCheckBox>(in.element)) PlatformInput::Toggled(*box, in.checked != 0);
}
void take(const Clicked& in)
{
    if (auto* button = control<TButton>(in.element)) PlatformInput::Clicked(*button);
}
void take(const ReportClosed&)
{
    report_closed_by_operator();
}

}  // namespace page_input

// Each input's values read into its fields, and taken.
template <class Input>
void take_values(const std::int32_t* values)
{
    Input input;
    std::memcpy(&input, values, sizeof input);
    page_input::take(input);
}

// Where the worker puts an input's values, in the order of its fields: room
// for the input of the most fields.
#define VARNOLT_FIELD_COUNT(name, ...) field_count(#__VA_ARGS__),
constexpr int PAGE_INPUT_FIELDS[] = {VARNOLT_PAGE_INPUTS(VARNOLT_FIELD_COUNT)};
#undef VARNOLT_FIELD_COUNT
std::int32_t
    input_values[std::max(1, *std::max_element(std::begin(PAGE_INPUT_FIELDS), std::end(PAGE_INPUT_FIELDS)))];

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE std::int32_t* varnolt_page_input_values()
{
    return input_values;
}

// The page's input number input, its values put in varnolt_page_input_values().
extern "C" EMSCRIPTEN_KEEPALIVE void varnolt_page_input(int input)
{
#define VARNOLT_TAKE(name, ...) &take_values<page_input::name>,
    static constexpr void (*takes[])(const std::int32_t*) = {VARNOLT_PAGE_INPUTS(VARNOLT_TAKE)};
#undef VARNOLT_TAKE
    if (input >= 0 && input < static_cast<int>(std::size(takes))) takes[input](input_values);
}
