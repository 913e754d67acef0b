// The names and numbers that the layer and the browser's page (page.js) share,
// defined once: the page reads them from the program at start-up. Private to
// the layer.
#pragma once

// The kinds of element the page makes for the controls.
#define VARNOLT_ELEMENT_KINDS(X) X(Form) X(GroupBox) X(TrackBar) X(Image) X(Label) X(CheckBox) X(Button)
// What the operator does on a track bar that the layer carries out.
#define VARNOLT_SCROLL_ACTIONS(X) \
    X(LineUp) X(LineDown) X(PageUp) X(PageDown) X(Top) X(Bottom) X(WheelUp) X(WheelDown)
// Where a track bar shows its ticks.
#define VARNOLT_TICK_PLACES(X) X(NoTicks) X(TicksBelow) X(TicksAbove) X(TicksBoth)

#define VARNOLT_ENUMERATOR(name) name,
enum class ElementKind { VARNOLT_ELEMENT_KINDS(VARNOLT_ENUMERATOR) };
enum class ScrollAction { VARNOLT_SCROLL_ACTIONS(VARNOLT_ENUMERATOR) };
enum class TickPlace { VARNOLT_TICK_PLACES(VARNOLT_ENUMERATOR) };
#undef VARNOLT_ENUMERATOR

// The width of a track bar's thumb in pixels, which its travel leaves at each end.
constexpr int THUMB_WIDTH = 11;
