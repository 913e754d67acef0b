#include "accessibility.h"

#include <ole2.h>
#include <oleacc.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "accessible_tree.h"
#include "platform/forms.h"
#include "surface.h"
#include "window_procedure.h"

namespace {

// The interface ids, spelled out: with oleacc's import library linked before
// the platform's uuid library, IID_IAccessible resolves to an import stub whose
// bytes match no request.
constexpr IID UNKNOWN_ID = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr IID DISPATCH_ID = {0x00020400, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr IID ACCESSIBLE_ID = {0x618736e0, 0x3c3d, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

bool asked = false;  // a screen reader has asked for an object

BSTR text(const std::string& utf8)
{
    return SysAllocString(to_wide(utf8).c_str());
}

VARIANT number(LONG value)
{
    VARIANT variant;
    VariantInit(&variant);
    variant.vt = VT_I4;
    variant.lVal = value;
    return variant;
}

// The accessible object of a window of ours, as IDispatch.
IDispatch* object_of_window(HWND hwnd, LONG object_id = OBJID_CLIENT)
{
    void* object = nullptr;
    if (FAILED(AccessibleObjectFromWindow(hwnd, static_cast<DWORD>(object_id), DISPATCH_ID, &object)))
        return nullptr;
    return static_cast<IDispatch*>(object);
}

LONG role_of(const TControl& control)
{
    if (dynamic_cast<const TForm*>(&control)) return ROLE_SYSTEM_CLIENT;
    if (dynamic_cast<const TGroupBox*>(&control)) return ROLE_SYSTEM_GROUPING;
    if (dynamic_cast<const TTrackBar*>(&control)) return ROLE_SYSTEM_SLIDER;
    if (dynamic_cast<const TCheckBox*>(&control)) return ROLE_SYSTEM_CHECKBUTTON;
    if (dynamic_cast<const TButton*>(&control)) return ROLE_SYSTEM_PUSHBUTTON;
    if (dynamic_cast<const TLabel*>(&control)) return ROLE_SYSTEM_STATICTEXT;
    return ROLE_SYSTEM_GRAPHIC;
}

LONG state_of(const TControl& control)
{
    LONG state = 0;
    const HWND hwnd = control.Handle().hwnd;
    if (hwnd) {
        if (!IsWindowVisible(hwnd)) state |= STATE_SYSTEM_INVISIBLE;
        const auto* focusable = dynamic_cast<const TWinControl*>(&control);
        if (focusable && focusable->TabStop()) state |= STATE_SYSTEM_FOCUSABLE;
        if (GetFocus() == hwnd) state |= STATE_SYSTEM_FOCUSED;
    } else if (!control.Visible()) {
        state |= STATE_SYSTEM_INVISIBLE;
    }
    if (const auto* box = dynamic_cast<const TCheckBox*>(&control); box && box->Checked())
        state |= STATE_SYSTEM_CHECKED;
    if (const auto* image = dynamic_cast<const TImage*>(&control)) {
        // A place shows while any of its images does, the first one hidden or not.
        const accessibility::ImagePlace place = accessibility::PlaceOf(*image);
        state = place.shown ? 0 : STATE_SYSTEM_INVISIBLE;
        if (place.on) state |= STATE_SYSTEM_CHECKED;
    }
    if (dynamic_cast<const TLabel*>(&control)) state |= STATE_SYSTEM_READONLY;
    return state;
}

// Where the control stands on the screen.
RECT screen_bounds_of(const TControl& control)
{
    RECT bounds{};
    if (const HWND hwnd = control.Handle().hwnd) {
        GetWindowRect(hwnd, &bounds);
        return bounds;
    }
    if (!control.Parent()) return bounds;
    const OwnSurfaceHandle* parent = surface_of(*control.Parent());
    if (!parent) return bounds;
    bounds = drawn_bounds(control);
    OffsetRect(&bounds, -parent->scrolled.x, -parent->scrolled.y);
    MapWindowPoints(parent->hwnd, HWND_DESKTOP, reinterpret_cast<POINT*>(&bounds), 2);
    return bounds;
}

// The accessible object of a window of the layer. Child ids 1 ... n are the
// members of the window (its windowed controls, its labels and image places),
// in their order; the windowed ones are objects of their own as well. The
// object holds only the window's handle, so a screen reader that keeps it
// after the window has gone is told so. Like every COM object it is deleted by
// its own Release, never through its interface, whose destructor is therefore
// not virtual.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
class AccessibleWindow final : public IAccessible {
public:
    explicit AccessibleWindow(HWND hwnd) : hwnd_(hwnd) {}
    AccessibleWindow(const AccessibleWindow&) = delete;
    AccessibleWindow& operator=(const AccessibleWindow&) = delete;

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override
    {
        if (!object) return E_POINTER;
        if (IsEqualIID(id, UNKNOWN_ID) || IsEqualIID(id, DISPATCH_ID) || IsEqualIID(id, ACCESSIBLE_ID)) {
            *object = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }

    // IDispatch: screen readers call the interface itself.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override
    {
        if (!count) return E_POINTER;
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                     UINT*) override
    {
        return E_NOTIMPL;
    }

    // IAccessible
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override
    {
        if (!parent) return E_POINTER;
        *parent = nullptr;
        const TWinControl* self = control();
        if (!self) return CO_E_OBJNOTCONNECTED;
        // A form's client area lies in its window, a control's in its parent's client area.
        *parent = self->Parent() ? object_of_window(GetParent(hwnd_)) : object_of_window(hwnd_, OBJID_WINDOW);
        return *parent ? S_OK : S_FALSE;
    }

    HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override
    {
        if (!count) return E_POINTER;
        const TWinControl* self = control();
        if (!self) return CO_E_OBJNOTCONNECTED;
        *count = static_cast<LONG>(accessibility::MembersOf(*self).size());
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override
    {
        if (!object) return E_POINTER;
        *object = nullptr;
        const TControl* target = nullptr;
        if (const HRESULT found = resolve(child, target); found != S_OK) return found;
        if (target == control()) return E_INVALIDARG;
        // A windowed member is an object of its own; the others are simple elements.
        if (!target->Handle().hwnd) return S_FALSE;
        *object = object_of_window(target->Handle().hwnd);
        return *object ? S_OK : S_FALSE;
    }

    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override
    {
        return answer_text(child, name,
                           [](const TControl& target) -> Text { return accessibility::NameOf(target); });
    }

    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override
    {
        return answer_text(
            child, value,
            [](const TControl& target) -> Text {
                const auto* slider = dynamic_cast<const TTrackBar*>(&target);
                if (!slider) return std::nullopt;
                return std::to_string(slider->Position());
            },
            DISP_E_MEMBERNOTFOUND);
    }

    // An image place tells whether it is lit, as it does on every backend.
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override
    {
        return answer_text(child, description, [](const TControl& target) -> Text {
            const auto* image = dynamic_cast<const TImage*>(&target);
            if (!image) return std::nullopt;
            return accessibility::StateOf(accessibility::PlaceOf(*image));
        });
    }

    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override
    {
        return answer_number(child, role, &role_of);
    }

    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override
    {
        return answer_number(child, state, &state_of);
    }

    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT, BSTR* help) override { return nothing(help); }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT, LONG* topic) override
    {
        if (topic) *topic = 0;
        return nothing(file);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT, BSTR* shortcut) override
    {
        return nothing(shortcut);
    }

    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override
    {
        if (!focus) return E_POINTER;
        VariantInit(focus);
        const TWinControl* self = control();
        if (!self) return CO_E_OBJNOTCONNECTED;
        const HWND focused = GetFocus();
        if (focused == hwnd_) {
            *focus = number(CHILDID_SELF);
            return S_OK;
        }
        for (const TControl* member : accessibility::MembersOf(*self)) {
            const HWND hwnd = member->Handle().hwnd;
            if (hwnd && focused && (hwnd == focused || IsChild(hwnd, focused))) {
                focus->vt = VT_DISPATCH;
                focus->pdispVal = object_of_window(hwnd);
                return focus->pdispVal ? S_OK : S_FALSE;
            }
        }
        return S_FALSE;
    }

    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override
    {
        if (!selection) return E_POINTER;
        VariantInit(selection);
        return S_FALSE;
    }

    // The check box and the button do what a press does.
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override
    {
        return answer_text(child, action, [](const TControl& target) -> Text {
            if (const auto* box = dynamic_cast<const TCheckBox*>(&target))
                return box->Checked() ? "Uncheck" : "Check";
            if (dynamic_cast<const TButton*>(&target)) return "Press";
            return std::nullopt;
        });
    }

    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override
    {
        const TControl* target = nullptr;
        if (const HRESULT found = resolve(child, target); found != S_OK) return found;
        if (!dynamic_cast<const TCheckBox*>(target) && !dynamic_cast<const TButton*>(target))
            return DISP_E_MEMBERNOTFOUND;
        // Pressed once the screen reader's call has returned, as by the operator.
        PostMessageW(target->Handle().hwnd, BM_CLICK, 0, 0);
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE accSelect(LONG, VARIANT) override { return DISP_E_MEMBERNOTFOUND; }

    HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height,
                                          VARIANT child) override
    {
        if (!left || !top || !width || !height) return E_POINTER;
        const TControl* target = nullptr;
        if (const HRESULT found = resolve(child, target); found != S_OK) return found;
        const RECT bounds = screen_bounds_of(*target);
        *left = bounds.left;
        *top = bounds.top;
        *width = bounds.right - bounds.left;
        *height = bounds.bottom - bounds.top;
        return S_OK;
    }

    // Among the members: the first and last of the window's own, and the
    // previous and next of a simple element.
    HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* end) override
    {
        if (!end) return E_POINTER;
        VariantInit(end);
        const TWinControl* self = control();
        if (!self) return CO_E_OBJNOTCONNECTED;
        if (start.vt != VT_I4) return E_INVALIDARG;
        const LONG count = static_cast<LONG>(accessibility::MembersOf(*self).size());
        LONG next = 0;
        if (start.lVal == CHILDID_SELF) {
            if (direction == NAVDIR_FIRSTCHILD) next = 1;
            if (direction == NAVDIR_LASTCHILD) next = count;
        } else if (direction == NAVDIR_NEXT || direction == NAVDIR_DOWN || direction == NAVDIR_RIGHT) {
            next = start.lVal + 1;
        } else if (direction == NAVDIR_PREVIOUS || direction == NAVDIR_UP || direction == NAVDIR_LEFT) {
            next = start.lVal - 1;
        }
        if (next < 1 || next > count) return S_FALSE;
        return as_child(next, *end);
    }

    HRESULT STDMETHODCALLTYPE accHitTest(LONG left, LONG top, VARIANT* child) override
    {
        if (!child) return E_POINTER;
        VariantInit(child);
        const TWinControl* self = control();
        if (!self) return CO_E_OBJNOTCONNECTED;
        const POINT at{left, top};
        RECT own;
        GetWindowRect(hwnd_, &own);
        if (!PtInRect(&own, at)) return S_FALSE;
        const std::vector<const TControl*> members = accessibility::MembersOf(*self);
        for (std::size_t i = members.size(); i-- > 0;) {  // the last created lies on top
            const RECT bounds = screen_bounds_of(*members[i]);
            if (members[i]->Visible() && PtInRect(&bounds, at))
                return as_child(static_cast<LONG>(i + 1), *child);
        }
        *child = number(CHILDID_SELF);
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

private:
    TWinControl* control() const { return layer_control_of(hwnd_); }

    // The control a child id names: the window's own for CHILDID_SELF.
    HRESULT resolve(const VARIANT& child, const TControl*& target) const
    {
        const TWinControl* self = control();
        if (!self) return CO_E_OBJNOTCONNECTED;
        if (child.vt != VT_I4) return E_INVALIDARG;
        if (child.lVal == CHILDID_SELF) {
            target = self;
            return S_OK;
        }
        const std::vector<const TControl*> members = accessibility::MembersOf(*self);
        if (child.lVal < 1 || child.lVal > static_cast<LONG>(members.size())) return E_INVALIDARG;
        target = members[static_cast<std::size_t>(child.lVal - 1)];
        return S_OK;
    }

    // A member as a screen reader takes it: an object of its own if it is a
    // window, otherwise its child id.
    HRESULT as_child(LONG id, VARIANT& result) const
    {
        const std::vector<const TControl*> members = accessibility::MembersOf(*control());
        if (const HWND hwnd = members[static_cast<std::size_t>(id - 1)]->Handle().hwnd) {
            result.vt = VT_DISPATCH;
            result.pdispVal = object_of_window(hwnd);
            if (result.pdispVal) return S_OK;
        }
        result = number(id);
        return S_OK;
    }

    using Text = std::optional<std::string>;

    // A text property of the child; missing is the answer when it has none.
    template <class TextOf>
    HRESULT answer_text(const VARIANT& child, BSTR* answer, TextOf text_of, HRESULT missing = S_FALSE) const
    {
        if (!answer) return E_POINTER;
        *answer = nullptr;
        const TControl* target = nullptr;
        if (const HRESULT found = resolve(child, target); found != S_OK) return found;
        const Text answered = text_of(*target);
        if (!answered) return missing;
        *answer = text(*answered);
        return S_OK;
    }

    HRESULT answer_number(const VARIANT& child, VARIANT* answer, LONG (*number_of)(const TControl&)) const
    {
        if (!answer) return E_POINTER;
        VariantInit(answer);
        const TControl* target = nullptr;
        if (const HRESULT found = resolve(child, target); found != S_OK) return found;
        *answer = number(number_of(*target));
        return S_OK;
    }

    static HRESULT nothing(BSTR* answer)
    {
        if (!answer) return E_POINTER;
        *answer = nullptr;
        return S_FALSE;
    }

    HWND hwnd_;
    ULONG references_ = 1;
};
#pragma GCC diagnostic pop

// ---------------------------------------------------------------------------
// Announcements, at most once a frame

struct Announcement {
    HWND hwnd;                // the window that answers for the change
    const TControl* element;  // a simple element of that window, or null for the window itself
    DWORD event;
};
std::vector<Announcement> due;

void announce_due()
{
    for (const Announcement& change : std::exchange(due, {})) {
        const TWinControl* window = layer_control_of(change.hwnd);
        if (!window) continue;
        LONG child = CHILDID_SELF;
        if (change.element) {
            // The element's id is its place among the members now; one that has
            // gone, or no longer shows, is not announced.
            const std::vector<const TControl*> members = accessibility::MembersOf(*window);
            const auto found = std::find(members.begin(), members.end(), change.element);
            if (found == members.end()) continue;
            child = static_cast<LONG>(found - members.begin() + 1);
        }
        NotifyWinEvent(change.event, change.hwnd, OBJID_CLIENT, child);
    }
}

}  // namespace

LRESULT answer_object_request(HWND hwnd, WPARAM flags, LPARAM object_id)
{
    if (static_cast<LONG>(static_cast<DWORD>(object_id)) != OBJID_CLIENT || !layer_control_of(hwnd)) return 0;
    asked = true;
    auto* object = new AccessibleWindow(hwnd);
    const LRESULT result = LresultFromObject(ACCESSIBLE_ID, flags, object);
    object->Release();
    return result;
}

void announce(const TControl& control, DWORD event)
{
    if (!asked) return;
    const TControl* element = nullptr;
    HWND hwnd = control.Handle().hwnd;
    if (!hwnd) {
        if (!control.Parent()) return;
        hwnd = control.Parent()->Handle().hwnd;
        element = &control;
        if (const auto* image = dynamic_cast<const TImage*>(&control)) {
            element = accessibility::PlaceOf(*image).first;
            event = EVENT_OBJECT_STATECHANGE;
        }
    }
    for (const Announcement& waiting : due)
        if (waiting.hwnd == hwnd && waiting.element == element && waiting.event == event) return;
    due.push_back({hwnd, element, event});
    with_next_frame(&announce_due);
}
