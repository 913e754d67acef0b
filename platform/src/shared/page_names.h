// The names and numbers that the layer and the browser's page (page.js) share,
// defined once: the page reads them from the program at start-up. Private to
// the layer.
#pragma once

// The kinds of element the page makes for the controls.
#define VARNOLT_ELEMENT_KINDS(X) X(Form) X(GroupBox) X(TrackBar) X(Image) X(Label) X(CheckBox) X(Button)
// The keys whose meaning the layer decides on a control that has the focus,
// which each backend names from the platform's in one table of its own.
#define VARNOLT_OPERATOR_KEYS(X) X(Left) X(Right) X(Up) X(Down) X(PageUp) X(PageDown) X(Home) X(End) X(Enter)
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
// What the page tells the program: whether it is hidden, that it wants what
// changed at once (Now, even if nothing has), the operator's input on an
// element, where the focus now is, and a report closed.
#define VARNOLT_PAGE_INPUTS(X) \
    X(Hidden)                  \
    X(Now)                     \
    X(Key)                     \
    X(Wheel)                   \
    X(ChannelPressed)          \
    X(ChannelMoved) X(ChannelReleased) X(Scrolled) X(Toggled) X(Clicked) X(TabKey) X(Focused) X(ReportClosed)

#define VARNOLT_ENUMERATOR(name, ...) name,
enum class ElementKind { VARNOLT_ELEMENT_KINDS(VARNOLT_ENUMERATOR) };
enum class PageProperty { VARNOLT_PAGE_PROPERTIES(VARNOLT_ENUMERATOR) };
enum class OperatorKey { VARNOLT_OPERATOR_KEYS(VARNOLT_ENUMERATOR) };
enum class TickPlace { VARNOLT_TICK_PLACES(VARNOLT_ENUMERATOR) };
#undef VARNOLT_ENUMERATOR

// The width of a track bar's thumb in pixels, which its travel leaves at each end.
constexpr int THUMB_WIDTH = 11;

// The frame around a form's client area on the page: a 4-pixel border and a
// 19-pixel caption bar, as the original platform's classic windows have.
constexpr int FRAME_BORDER = 4;
constexpr int CAPTION_HEIGHT = 19;

// The page draws a frame at most this often, and the program sends it what
// changed as often. Headless software rendering costs some 5 ms of a core each
// frame; 25 frames a second keep the readouts and lamps live to the eye at
// about an eighth of a core.
constexpr int PAGE_FRAME_MILLISECONDS = 40;
