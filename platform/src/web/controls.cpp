// The controls in the browser: each is an element of the page, placed at its
// bounds within its parent; the layer keeps the state and the page shows it with
// its next frame. The operator's input on the elements comes back through
// input.cpp, what a screen reader reads goes through accessibility.cpp.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "backend.h"
#include "handle.h"
#include "input.h"

// ---------------------------------------------------------------------------

namespace {

// The controls whose captions changed since the worker last sent the page a
// message, each once, with their elements. A running controller's step
// counter changes with every tick, and the page shows it at most once a
// frame: each caption goes to the worker as the message goes, not at each
// change.
struct DueCaption {
    int element;
    const TControl* control;
};
std::vector<DueCaption>& due_captions()
{
    static std::vector<DueCaption> due;
    return due;
}

}  // namespace

void backend::ReleaseControl(ControlHandle* handle)
{
    std::erase_if(due_captions(), [handle](const DueCaption& due) { return due.element == handle->element; });
    delete handle;
}

void backend::ShowParent(TControl& control, TWinControl* before)
{
    const TWinControl* parent = control.Parent();
    web_element_set_parent(element_of(control), parent ? element_of(*parent) : 0);
    if (dynamic_cast<TImage*>(&control)) {
        tell_places_in(before);
        tell_places_in(parent);
    }
}

void backend::ShowBounds(TControl& control)
{
    put<PageProperty::Bounds>(element_of(control), control.Left(), control.Top(), control.Width(),
                              control.Height());
}

void backend::ShowVisible(TControl& control)
{
    put<PageProperty::Visible>(element_of(control), control.Visible());
    if (auto* image = dynamic_cast<TImage*>(&control); image && control.Parent()) tell_place(*image);
}

void backend::ShowCaption(TControl& control)
{
    auto& due = due_captions();
    if (due.empty()) web_captions_due();
    const int element = element_of(control);
    if (std::none_of(due.begin(), due.end(), [element](const DueCaption& d) { return d.element == element; }))
        due.push_back({element, &control});
}

// The worker takes the changed captions into the message it is sending.
extern "C" EMSCRIPTEN_KEEPALIVE void varnolt_send_due_captions()
{
    for (const DueCaption& due : std::exchange(due_captions(), {}))
        put_text<PageProperty::Text>(due.element, due.control->Caption().c_str());
}

void backend::ShowName(TControl& control)
{
    web_element_set_name(element_of(control), control.Name().c_str());
}

void backend::MoveFocus(TWinControl& control)
{
    web_focus(element_of(control));
}

// The page shows every change with its next frame, the form's own surface with
// the rest: nothing is left to mark or to paint.
void backend::InvalidateSurface(TWinControl&) {}
void backend::UpdateSurface(TWinControl&) {}

ControlHandle* backend::MakeGroupBox(TGroupBox& box)
{
    return new ControlHandle(ElementKind::GroupBox, box);
}

// ---------------------------------------------------------------------------

ControlHandle* backend::MakeTrackBar(TTrackBar& bar)
{
    return new ControlHandle(ElementKind::TrackBar, bar);
}

namespace {
void show_track_bar(const TTrackBar& bar)
{
    const TickPlace ticks = bar.TickStyle() == tsNone          ? TickPlace::NoTicks
                            : bar.TickMarks() == tmBottomRight ? TickPlace::TicksBelow
                            : bar.TickMarks() == tmTopLeft     ? TickPlace::TicksAbove
                                                               : TickPlace::TicksBoth;
    put<PageProperty::Range>(element_of(bar), bar.Min(), bar.Max(), bar.Frequency(),
                             bar.Orientation() == trVertical, static_cast<int>(ticks), bar.SliderVisible());
}
}  // namespace

void backend::ShowRange(TTrackBar& bar)
{
    show_track_bar(bar);
}
// The position, which the operator's every key and wheel notch moves, goes on
// its own.
void backend::ShowPosition(TTrackBar& bar)
{
    put<PageProperty::Position>(element_of(bar), bar.Position());
}
void backend::ShowLook(TTrackBar& bar)
{
    show_track_bar(bar);
}

// ---------------------------------------------------------------------------

ControlHandle* backend::MakeImage(TImage& image)
{
    return new ControlHandle(ElementKind::Image, image);
}

namespace {

// Each distinct picture is made into the page's form once.
int page_picture(const BitmapPixels& shown)
{
    static std::map<std::pair<std::vector<std::uint32_t>, int>, int> made;
    const auto key = std::make_pair(shown.pixels, shown.width);
    const auto found = made.find(key);
    if (found != made.end()) return found->second;
    // The page takes its pixels as red, green, blue and alpha bytes.
    std::vector<std::uint8_t> rgba;
    rgba.reserve(shown.pixels.size() * 4);
    for (const std::uint32_t pixel : shown.pixels)
        for (const int shift : {16, 8, 0, 24}) rgba.push_back(static_cast<std::uint8_t>(pixel >> shift));
    const int picture = web_picture_make(rgba.data(), shown.width, shown.height);
    made.emplace(key, picture);
    return picture;
}

}  // namespace

void backend::ShowPicture(TImage& image, BitmapPixels shown)
{
    put<PageProperty::Picture>(element_of(image), shown.pixels.empty() ? -1 : page_picture(shown));
}

// ---------------------------------------------------------------------------

ControlHandle* backend::MakeLabel(TLabel& label)
{
    return new ControlHandle(ElementKind::Label, label);
}

ControlHandle* backend::MakeCheckBox(TCheckBox& box)
{
    return new ControlHandle(ElementKind::CheckBox, box);
}

void backend::ShowChecked(TCheckBox& box)
{
    put<PageProperty::Checked>(element_of(box), box.Checked());
}

ControlHandle* backend::MakeButton(TButton& button)
{
    return new ControlHandle(ElementKind::Button, button);
}

// The names and numbers the page shares with the layer, as JSON: each table an
// object of names and their numbers.
extern "C" EMSCRIPTEN_KEEPALIVE const char* varnolt_page_names()
{
    static const std::string names = [] {
        std::string json = "{";
        int number = 0;
        const auto table = [&](const char* name) {
            if (json.back() == ',') json.back() = '}';
            json += std::string(json.size() > 1 ? "," : "") + "\"" + name + "\":{";
            number = 0;
        };
        const auto add = [&](const char* name) {
            json += "\"" + std::string(name) + "\":" + std::to_string(number++) + ",";
        };
        // A call's or a property's fields, as the page names them: "left, top".
        const auto fields = [&](const char* name, const char* names) {
            json += "\"" + std::string(name) + "\":\"" + names + "\",";
        };
#define VARNOLT_NAME(name, ...) add(#name);
#define VARNOLT_FIELDS(name, ...) fields(#name, #__VA_ARGS__);
        table("ElementKind");
        VARNOLT_ELEMENT_KINDS(VARNOLT_NAME)
        table("OperatorKey");
        VARNOLT_OPERATOR_KEYS(VARNOLT_NAME)
        table("TickPlace");
        VARNOLT_TICK_PLACES(VARNOLT_NAME)
        table("PageCall");
        VARNOLT_PAGE_CALLS(VARNOLT_NAME)
        table("PageProperty");
        VARNOLT_PAGE_PROPERTIES(VARNOLT_NAME)
        table("PageInput");
        VARNOLT_PAGE_INPUTS(VARNOLT_NAME)
        table("KeyModifier");
        VARNOLT_KEY_MODIFIERS(VARNOLT_NAME)
        table("PlaceState");
        VARNOLT_PLACE_STATES(VARNOLT_NAME)
        table("PageCallFields");
        VARNOLT_PAGE_CALLS(VARNOLT_FIELDS)
        table("PagePropertyFields");
        VARNOLT_PAGE_PROPERTIES(VARNOLT_FIELDS)
        table("PageInputFields");
        VARNOLT_PAGE_INPUTS(VARNOLT_FIELDS)
#undef VARNOLT_FIELDS
#undef VARNOLT_NAME
        json.back() = '}';
        // By element kind, the keys that may move the focus.
        json += ",\"KeysMovingFocus\":{";
        for (int kind = 0; kind < ELEMENT_KIND_COUNT; ++kind) {
            json += std::string(kind ? "," : "") + "\"" + std::to_string(kind) + "\":[";
            bool first = true;
            for (int key = 0; key < OPERATOR_KEY_COUNT; ++key) {
                if (!PlatformInput::KeyMayMoveFocus(static_cast<ElementKind>(kind),
                                                    static_cast<OperatorKey>(key)))
                    continue;
                json += std::string(first ? "" : ",") + std::to_string(key);
                first = false;
            }
            json += "]";
        }
        json += "}";
#define VARNOLT_CONSTANT(name, value) json += ",\"" #name "\":" + std::to_string(name);
        VARNOLT_PAGE_CONSTANTS(VARNOLT_CONSTANT)
#undef VARNOLT_CONSTANT
        return json + ",\"PLATFORM_MODIFIERS\":" + std::to_string(PLATFORM_MODIFIERS) + "}";
    }();
    return names.c_str();
}
