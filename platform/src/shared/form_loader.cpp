// Builds a form from its description: creates the components in stored order,
// sets their properties in stored order, fills the form's published members and
// attaches its handlers by name.
#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include "accessible_tree.h"
#include "backend.h"
#include "form_description.h"
#include "form_look.h"
#include "platform/forms.h"

namespace {

// Builds one form in one pass. The first thing that does not fit raises an Exception, and what was
// set or created up to then stays with the form. It holds references to the form and its
// publication, so both must outlive it.
class Loader {
public:
    Loader(TForm& form, const FormPublication& published) : form_(form), published_(published) {}

    void Load(const FormObject& root, const std::string& class_name)
    {
        if (root.class_name != class_name)
            Fail(root.line, "the layout is of class " + root.class_name + ", not " + class_name);
        form_.SetName(root.name);
        // Before the children, because it ends by setting the form's font, in which labels that
        // size themselves are measured as they are created.
        ApplyFormProperties(root);
        for (const FormObject& child : root.children) Create(child, &form_);
        CheckEveryFieldFilled();
    }

    // The density the layout was made at, in pixels per inch.
    int pixels_per_inch = 96;

private:
    [[noreturn]] static void Fail(int line, const std::string& what)
    {
        throw Exception("form description line " + std::to_string(line) + ": " + what);
    }

    static int Integer(const FormProperty& property)
    {
        // The integer field stays 0 for the other kinds, so without this check a text given for
        // Width could pass as 0.
        if (property.value.kind != FormValue::Kind::Integer)
            Fail(property.line, property.name + " takes a number");
        return static_cast<int>(property.value.integer);
    }

    static int Natural(const FormProperty& property)
    {
        const int value = Integer(property);
        if (value < 0) Fail(property.line, property.name + " takes a number of 0 or more");
        return value;
    }

    // The reference points into the parsed description, which LoadLayoutText keeps until the load
    // is over.
    static const std::string& Text(const FormProperty& property)
    {
        if (property.value.kind != FormValue::Kind::String)
            Fail(property.line, property.name + " takes a text");
        return property.value.text;
    }

    static const std::string& Identifier(const FormProperty& property)
    {
        if (property.value.kind != FormValue::Kind::Identifier)
            Fail(property.line, property.name + " takes a name");
        return property.value.text;
    }

    static bool Boolean(const FormProperty& property)
    {
        // True and False are bare names in the description, so a quoted 'True' is refused as a
        // text, and "true" is refused for its case.
        const std::string& value = Identifier(property);
        if (value == "True") return true;
        if (value == "False") return false;
        Fail(property.line, property.name + " takes True or False, not " + value);
    }

    // Values match by exact spelling, and one that the caller's map does not list stops the load
    // instead of falling back to a default.
    template <class Enum>
    static Enum Choice(const FormProperty& property, const std::map<std::string, Enum>& choices)
    {
        const std::string& value = Identifier(property);
        const auto found = choices.find(value);
        if (found == choices.end()) Fail(property.line, "unknown value " + value + " of " + property.name);
        return found->second;
    }

    [[noreturn]] static void UnknownProperty(const FormObject& object, const FormProperty& property)
    {
        Fail(property.line, "unknown property " + property.name + " of " + object.class_name);
    }

    void ApplyFormProperties(const FormObject& root)
    {
        // The font comes as separate properties, in whatever order they are stored, so its parts
        // are collected here and set once after the loop. A part the layout omits keeps the value
        // given here.
        std::string font_name = "MS Sans Serif";
        int font_height = -11;
        bool bold = false;
        for (const FormProperty& p : root.properties) {
            // Position, size, visibility and tab order are handled as for every other control;
            // only what ApplyControl declines goes on to the names below.
            if (ApplyControl(form_, p)) {
                continue;
            } else if (p.name == "Caption") {
                form_.SetCaption(Text(p));
            } else if (p.name == "Color") {
                try {
                    form_.SetColor(Identifier(p));
                } catch (const Exception& error) {
                    // The colour's own error knows nothing of the layout, so it is raised again
                    // with the line it came from.
                    Fail(p.line, error.Message().str());
                }
            } else if (p.name == "Font.Name") {
                font_name = Text(p);
            } else if (p.name == "Font.Height") {
                font_height = Integer(p);
            } else if (p.name == "Font.Style") {
                if (p.value.kind != FormValue::Kind::Set) Fail(p.line, "Font.Style takes a set");
                // The set replaces any earlier one, so an empty set means not bold.
                bold = false;
                for (const std::string& style : p.value.items) {
                    if (style != "fsBold") Fail(p.line, "unknown font style " + style);
                    bold = true;
                }
            } else if (p.name == "Font.Charset") {
                // Checked but not kept: either charset leaves the font as it is. Font.Color below
                // is likewise only checked.
                if (Identifier(p) != "ANSI_CHARSET" && Identifier(p) != "DEFAULT_CHARSET")
                    Fail(p.line, "unknown charset " + Identifier(p));
            } else if (p.name == "Font.Color") {
                if (Identifier(p) != "clWindowText") Fail(p.line, "unknown font colour " + Identifier(p));
            } else if (p.name == "PixelsPerInch") {
                pixels_per_inch = Natural(p);
                // Natural lets 0 through, which is no density to scale a layout from.
                if (pixels_per_inch == 0) Fail(p.line, "PixelsPerInch takes a number of 1 or more");
            } else if (p.name == "TextHeight") {
                // The design font's line, which the font's own height already gives.
                Natural(p);
            } else {
                UnknownProperty(root, p);
            }
        }
        form_.SetFont(font_name, font_height, bold);
    }

    // The form owns every component, even one that stands in a group box. ControlsIn relies on
    // this, as it searches the form's components and tells them apart by parent. A new class needs
    // a line here and, for properties of its own, a branch in Apply.
    TComponent* Make(const FormObject& object)
    {
        const std::string& c = object.class_name;
        if (c == "TGroupBox") return new TGroupBox(&form_);
        if (c == "TTrackBar") return new TTrackBar(&form_);
        if (c == "TImage") return new TImage(&form_);
        if (c == "TLabel") return new TLabel(&form_);
        if (c == "TCheckBox") return new TCheckBox(&form_);
        if (c == "TButton") return new TButton(&form_);
        if (c == "TTimer") return new TTimer(&form_);
        Fail(object.line, "unknown class " + c);
    }

    void Create(const FormObject& object, TWinControl* parent)
    {
        // Names are unique across the whole form, not just within one parent, because each one
        // picks a member of the form.
        if (!names_.insert(object.name).second) Fail(object.line, "a second component named " + object.name);
        const FormPublication::FieldSetter* field = published_.FindField(object.name);
        if (!field) Fail(object.line, "the form has no member for component " + object.name);

        TComponent* component = Make(object);
        component->SetName(object.name);
        // The setter refuses a component of another class than the member's, and its false becomes
        // this error.
        if (!(*field)(component))
            Fail(object.line, "member " + object.name + " is not of class " + object.class_name);
        filled_.insert(object.name);

        // The parent is set before the properties, so that a label's Caption finds the form, and
        // with it the font to measure in. A component that is no control gets no parent.
        if (auto* control = dynamic_cast<TControl*>(component)) control->SetParent(parent);
        // Stored order matters: a slider's Position is held within the Min and Max in force when
        // it is read, so a Position that comes before its Max may be cut to the default one.
        for (const FormProperty& property : object.properties) Apply(object, *component, property);

        if (!object.children.empty()) {
            // The test is for a windowed control, not for a group box alone. An image or a label
            // with children fails at the line of its first child.
            auto* container = dynamic_cast<TWinControl*>(component);
            if (!container) Fail(object.children.front().line, object.name + " cannot hold other components");
            for (const FormObject& child : object.children) Create(child, container);
        }
    }

    TNotifyEvent Handler(const FormProperty& property) const
    {
        const std::string& name = Identifier(property);
        // Found by the name's exact spelling among the handlers the form publishes; the caller
        // gets a copy.
        const TNotifyEvent* handler = published_.FindMethod(name);
        if (!handler) Fail(property.line, "the form has no handler " + name);
        return *handler;
    }

    // True means that the property was used up. False is no error yet: the caller tries the
    // properties of the class next.
    bool ApplyControl(TControl& control, const FormProperty& p)
    {
        if (p.name == "Left") {
            control.SetLeft(Integer(p));
        } else if (p.name == "Top") {
            control.SetTop(Integer(p));
        } else if (p.name == "Width") {
            control.SetWidth(Natural(p));
        } else if (p.name == "Height") {
            control.SetHeight(Natural(p));
        } else if (p.name == "Visible") {
            // TabOrder belongs to windowed controls only. On a label or an image it falls through
            // to false and ends as an unknown property.
            control.SetVisible(Boolean(p));
        } else if (auto* win = dynamic_cast<TWinControl*>(&control); win && p.name == "TabOrder") {
            win->SetTabOrder(Natural(p));
        } else {
            return false;
        }
        return true;
    }

    void Apply(const FormObject& object, TComponent& component, const FormProperty& p)
    {
        // Common properties first, then those of the component's class. Each match returns, so
        // whatever falls out of a branch reaches UnknownProperty at the end: a Caption on an image
        // stops the load.
        if (auto* control = dynamic_cast<TControl*>(&component); control && ApplyControl(*control, p)) return;

        if (auto* slider = dynamic_cast<TTrackBar*>(&component)) {
            if (p.name == "Min") return slider->SetMin(Integer(p));
            if (p.name == "Max") return slider->SetMax(Integer(p));
            if (p.name == "Position") return slider->SetPosition(Integer(p));
            if (p.name == "Frequency") return slider->SetFrequency(Natural(p));
            if (p.name == "LineSize") return slider->SetLineSize(Natural(p));
            if (p.name == "PageSize") return slider->SetPageSize(Natural(p));
            if (p.name == "SelStart") return slider->SetSelStart(Integer(p));
            if (p.name == "SelEnd") return slider->SetSelEnd(Integer(p));
            if (p.name == "SliderVisible") return slider->SetSliderVisible(Boolean(p));
            // The enum type is spelled out because a braced list gives the compiler nothing to
            // deduce it from.
            if (p.name == "Orientation")
                return slider->SetOrientation(Choice<TTrackBarOrientation>(
                    p, {{"trHorizontal", trHorizontal}, {"trVertical", trVertical}}));
            if (p.name == "TickMarks")
                return slider->SetTickMarks(Choice<TTickMark>(
                    p, {{"tmBottomRight", tmBottomRight}, {"tmTopLeft", tmTopLeft}, {"tmBoth", tmBoth}}));
            if (p.name == "TickStyle")
                return slider->SetTickStyle(Choice<TTickStyle>(p, {{"tsAuto", tsAuto}, {"tsNone", tsNone}}));
            // The cast to void drops the assignment's result, so that this function, which returns
            // nothing, can leave in one line.
            if (p.name == "OnChange") return void(slider->OnChange = Handler(p));
        } else if (auto* image = dynamic_cast<TImage*>(&component)) {
            if (p.name == "Transparent") return image->SetTransparent(Boolean(p));
            if (p.name == "Picture.Bitmap") {
                try {
                    image->Picture().Bitmap().LoadFromResourceName(Text(p));
                } catch (const Exception& error) {
                    Fail(p.line, error.Message().str());
                }
                // The bitmap was filled in place through Picture(), so the image is told
                // separately that it has a new one.
                return image->PictureChanged();
            }
        } else if (auto* label = dynamic_cast<TLabel*>(&component)) {
            if (p.name == "Caption") return label->SetCaption(Text(p));
            if (p.name == "AutoSize") return label->SetAutoSize(Boolean(p));
        } else if (auto* box = dynamic_cast<TCheckBox*>(&component)) {
            if (p.name == "Caption") return box->SetCaption(Text(p));
            // Checked = True goes through SetChecked and so through Click; the loading mark set by
            // LoadLayoutText is what holds the event back.
            if (p.name == "Checked") return box->SetChecked(Boolean(p));
            if (p.name == "OnClick") return void(box->OnClick = Handler(p));
        } else if (auto* button = dynamic_cast<TButton*>(&component)) {
            if (p.name == "Caption") return button->SetCaption(Text(p));
            if (p.name == "OnClick") return void(button->OnClick = Handler(p));
        } else if (auto* group = dynamic_cast<TGroupBox*>(&component)) {
            if (p.name == "Caption") return group->SetCaption(Text(p));
        } else if (auto* timer = dynamic_cast<TTimer*>(&component)) {
            if (p.name == "Enabled") return timer->SetEnabled(Boolean(p));
            // Natural has refused negatives, so the cast cannot turn -1 into a huge interval.
            if (p.name == "Interval") return timer->SetInterval(static_cast<unsigned>(Natural(p)));
            if (p.name == "OnTimer") return timer->SetOnTimer(Handler(p));
        }
        UnknownProperty(object, p);
    }

    void CheckEveryFieldFilled() const
    {
        for (const std::string& name : published_.FieldNames()) {
            if (!filled_.count(name)) Fail(1, "the layout has no component " + name);
        }
    }

    TForm& form_;
    const FormPublication& published_;
    // Every component name met so far, whereas filled_ takes a name only once its member has
    // accepted the component.
    std::set<std::string> names_;
    std::set<std::string> filled_;
};

// Keyboard focus runs through each parent's controls in tab order, entering a
// control's own children right after it. The controls with a tab order are the
// focus stops; the others (group boxes, the form) only hold them.
void collect_focus_order(const TWinControl& parent, std::vector<TWinControl*>& order)
{
    std::vector<TWinControl*> children;
    for (TControl* control : layer::ControlsIn(parent))
        if (auto* child = dynamic_cast<TWinControl*>(control)) children.push_back(child);
    // Stable, so that controls with equal tab orders stay in creation order, as ControlsIn lists
    // them.
    std::stable_sort(children.begin(), children.end(), [](const TWinControl* a, const TWinControl* b) {
        return a->TabOrder() < b->TabOrder();
    });
    // With a group box at 0 holding sliders at 0 and 1, and a button beside the box at 1, the
    // order is first slider, second slider, button. The box is no stop itself, but its children
    // are still visited.
    for (TWinControl* child : children) {
        if (child->TabStop()) order.push_back(child);
        collect_focus_order(*child, order);
    }
}

// Marks a form as loading for as long as it exists, so that no event fires.
class LoadingScope {
public:
    explicit LoadingScope(TForm& form) : form_(form) { form_.SetLoading(true); }
    // Also runs when the load throws, so a failed layout does not leave the form marked as
    // loading. It clears the mark outright rather than restoring an earlier one, so scopes on one
    // form must not nest.
    ~LoadingScope() { form_.SetLoading(false); }
    LoadingScope(const LoadingScope&) = delete;
    LoadingScope& operator=(const LoadingScope&) = delete;

private:
    TForm& form_;
};

}  // namespace

void TForm::LoadLayoutText(const std::string& text, const std::string& class_name,
                           const FormPublication& published)
{
    // Parsed before the form is touched: text that is not of the format raises its error with the
    // form unchanged.
    const FormObject root = ParseFormDescription(text);
    {
        LoadingScope loading(*this);
        Loader loader(*this, published);
        loader.Load(root, class_name);
        // Both start at the layout's density, since that is what the bounds just read are in.
        // Rescale then gets the density of the form's screen, still under the loading mark.
        look_->designed_density = look_->density = loader.pixels_per_inch;
        Rescale(backend::PixelsPerInch(*this));
    }
    // Captions set during the load named nothing, so all names are given here at once, after the
    // loading mark is gone.
    accessibility::ShowNames(*this);
    backend::FormLoaded(*this);
}

// From the controls as they are now, so that it never holds one that is gone.
std::vector<TWinControl*> TForm::FocusOrder() const
{
    std::vector<TWinControl*> order;
    collect_focus_order(*this, order);
    return order;
}

TWinControl* TForm::FirstFocusStop() const
{
    // FocusOrder also lists hidden stops. Showing checks the parents too, so a visible slider in a
    // hidden group box is passed over. Null when no stop shows.
    for (TWinControl* stop : FocusOrder())
        if (layer::Showing(*stop)) return stop;
    return nullptr;
}

std::vector<TControl*> layer::ControlsIn(const TWinControl& parent)
{
    std::vector<TControl*> children;
    // Climbs by owner, not by parent, to the form, which may be the given parent itself. Without a
    // form the list is empty.
    const TComponent* form = &parent;
    while (form && !dynamic_cast<const TForm*>(form)) form = form->Owner();
    if (!form) return children;
    for (int i = 0; i < form->ComponentCount(); ++i) {
        auto* control = dynamic_cast<TControl*>(form->Components(i));
        // The form's list is flat and holds nested controls and components that are no controls as
        // well. The cast drops the latter, and the comparison keeps direct children only, not
        // those deeper down.
        if (control && control->Parent() == &parent) children.push_back(control);
    }
    return children;
}
