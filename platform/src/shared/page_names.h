// The names and numbers that the layer and the browser's page (page.js) share,
// defined once: the page reads them from the program at start-up. Private to
// the layer.
#pragma once

// The kinds of element the page makes for the controls.
#define VARNOLT_ELEMENT_KINDS(X) X(Form) X(GroupBox) X(TrackBar) X(Image) X(Label) X(CheckBox) X(Button)
// The keys whose meaning the layer decides on a control that has the focus
// (Tab also on a form that holds no focus), which each backend names from the
// platform's in one table of its own.
#define VARNOLT_OPERATOR_KEYS(X) \
    X(Left) X(Right) X(Up) X(Down) X(PageUp) X(PageDown) X(Home) X(End) X(Enter) X(Tab)
// The keys held with a key, each a bit of its own in this order (Shift is 1).
#define VARNOLT_KEY_MODIFIERS(X) X(Shift) X(Ctrl) X(Alt) X(Meta)
// Where a track bar shows its ticks.
#define VARNOLT_TICK_PLACES(X) X(NoTicks) X(TicksBelow) X(TicksAbove) X(TicksBoth)

// The browser's program runs in a worker and the page shows it. What the
// program asks of the page goes to it as messages of these calls, in order,
// and of the elements' properties as they stand, at most once a frame. The
// page puts in a message that holds calls at once, properties alone with its
// next frame. Each call and property is listed with its fields: the program
// sends their values in this order, and the page reads them by these names.
#define VARNOLT_PAGE_CALLS(X)                  \
    X(Make, element, kind)                     \
    X(Remove, element)                         \
    X(Parent, element, parent)                 \
    X(Name, element, name)                     \
    X(Picture, picture, width, height, pixels) \
    X(ShowForm, element, first_focus)          \
    X(HideForm, element)                       \
    X(Focus, element)                          \
    X(Report, title, text)                     \
    X(End)
// The element properties that wait for the frame.
#define VARNOLT_PAGE_PROPERTIES(X)                        \
    X(Bounds, left, top, width, height)                   \
    X(Visible, visible)                                   \
    X(Text, text)                                         \
    X(AccessibleName, name)                               \
    X(Place, place)                                       \
    X(NamesControl, control)                              \
    X(Checked, checked)                                   \
    X(Range, min, max, frequency, vertical, ticks, thumb) \
    X(Position, position)                                 \
    X(Font, font)                                         \
    X(Color, color)                                       \
    X(Picture, picture)
// What the page tells the program, each with its fields: whether it is hidden,
// that it wants what changed at once (Now, even if nothing has), the
// operator's input on an element (a form's for Tab where no control of it has
// the focus), where the focus now is, and a report closed. The page sends the
// values in this order, and the program reads them by these names; a field
// named element is an element's id, which the program reads as its control.
#define VARNOLT_PAGE_INPUTS(X)              \
    X(Hidden, hidden)                       \
    X(Now)                                  \
    X(Key, element, key, modifiers, repeat) \
    X(Wheel, element, vertical, horizontal) \
    X(ChannelPressed, element, under)       \
    X(ChannelMoved, element, under, in_row) \
    X(ChannelReleased, element)             \
    X(TrackBarMoved, element, position)     \
    X(Toggled, element, checked)            \
    X(Clicked, element)                     \
    X(Focused, element)                     \
    X(ReportClosed)
// What a lamp place tells beside its state: a place another control lies
// over, and one whose lamp shows nothing.
#define VARNOLT_PLACE_STATES(X) X(over) X(empty)

#define VARNOLT_ENUMERATOR(name, ...) name,
enum class ElementKind { VARNOLT_ELEMENT_KINDS(VARNOLT_ENUMERATOR) };
enum class PageProperty { VARNOLT_PAGE_PROPERTIES(VARNOLT_ENUMERATOR) };
enum class OperatorKey { VARNOLT_OPERATOR_KEYS(VARNOLT_ENUMERATOR) };
enum class TickPlace { VARNOLT_TICK_PLACES(VARNOLT_ENUMERATOR) };
enum class PageInput { VARNOLT_PAGE_INPUTS(VARNOLT_ENUMERATOR) };
enum class KeyModifier { VARNOLT_KEY_MODIFIERS(VARNOLT_ENUMERATOR) };
enum class PlaceState { VARNOLT_PLACE_STATES(VARNOLT_ENUMERATOR) };
#undef VARNOLT_ENUMERATOR
#define VARNOLT_COUNT(name, ...) +1
constexpr int ELEMENT_KIND_COUNT = 0 VARNOLT_ELEMENT_KINDS(VARNOLT_COUNT);
constexpr int OPERATOR_KEY_COUNT = 0 VARNOLT_OPERATOR_KEYS(VARNOLT_COUNT);
#undef VARNOLT_COUNT

// The keys held with a key: a set of KeyModifier bits.
using KeyModifiers = unsigned;
constexpr KeyModifiers modifier_bit(KeyModifier modifier)
{
    return 1u << static_cast<unsigned>(modifier);
}

// Keys held with Alt or Meta are the platform's: the window's menu and its
// mnemonics, the desktop's own shortcuts. No control of a form acts on them
// (the page leaves them to the browser); Shift and Ctrl leave a key's meaning
// as it is, Shift turning Tab around.
constexpr KeyModifiers PLATFORM_MODIFIERS = modifier_bit(KeyModifier::Alt) | modifier_bit(KeyModifier::Meta);

// A place state as the page reads it: its name.
#define VARNOLT_NAME_TEXT(name) #name,
constexpr const char* PLACE_STATE_TEXTS[] = {VARNOLT_PLACE_STATES(VARNOLT_NAME_TEXT)};
#undef VARNOLT_NAME_TEXT
constexpr const char* text_of(PlaceState state)
{
    return PLACE_STATE_TEXTS[static_cast<int>(state)];
}

// The numbers the page sizes and times itself by:
// - THUMB_WIDTH: the width of a track bar's thumb in pixels, which its travel
//   leaves at each end;
// - FRAME_BORDER, CAPTION_HEIGHT: the frame around a form's client area, a
//   4-pixel border and a 19-pixel caption bar, as the original platform's
//   classic windows have;
// - WHEEL_NOTCH: a notch of the wheel, in the parts the desktop platforms
//   count it in; the layer's wheel input is in those parts;
// - PAGE_FRAME_MILLISECONDS: the page draws a frame at most this often, and the
//   program sends it what changed as often. Headless software rendering costs
//   some 5 ms of a core each frame; 25 frames a second keep the readouts and
//   lamps live to the eye at about an eighth of a core.
#define VARNOLT_PAGE_CONSTANTS(X) \
    X(THUMB_WIDTH, 11)            \
    X(FRAME_BORDER, 4) X(CAPTION_HEIGHT, 19) X(WHEEL_NOTCH, 120) X(PAGE_FRAME_MILLISECONDS, 40)

#define VARNOLT_CONSTANT(name, value) constexpr int name = value;
VARNOLT_PAGE_CONSTANTS(VARNOLT_CONSTANT)
#undef VARNOLT_CONSTANT

// The number of fields of a call, a property or an input, from its fields'
// list as the tables above write it ("left, top, width, height").
constexpr int field_count(const char* fields)
{
    if (!*fields) return 0;
    int count = 1;
    for (; *fields; ++fields)
        if (*fields == ',') ++count;
    return count;
}
#define VARNOLT_FIELD_COUNT(name, ...) field_count(#__VA_ARGS__),
constexpr int PAGE_PROPERTY_FIELDS[] = {VARNOLT_PAGE_PROPERTIES(VARNOLT_FIELD_COUNT)};
#undef VARNOLT_FIELD_COUNT
