// The window as a screen reader on Windows walks it, through the platform's
// accessibility (MSAA): the form's object, then depth first the objects of its
// windows and the simple elements they answer for. For the tests.
#pragma once

#include "platform/src/win32/handle.h"  // windows.h first

#include <ole2.h>
#include <oleacc.h>

#include <string>
#include <vector>

#include "platform/forms.h"

namespace msaa {

constexpr IID ACCESSIBLE_ID = {0x618736e0, 0x3c3d, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

// What the screen reader reads of one object or element.
struct Seen {
    LONG role = 0;
    std::string name, value, description;
    LONG state = 0;
    int depth = 0;
};

inline std::string read(BSTR text)
{
    if (!text) return {};
    std::string utf8 = from_wide(std::wstring(text, SysStringLen(text)));
    SysFreeString(text);
    return utf8;
}

inline VARIANT child_id(LONG id)
{
    VARIANT child;
    VariantInit(&child);
    child.vt = VT_I4;
    child.lVal = id;
    return child;
}

inline Seen seen(IAccessible& object, LONG id, int depth)
{
    const VARIANT child = child_id(id);
    Seen what;
    what.depth = depth;
    VARIANT role, state;
    if (object.get_accRole(child, &role) == S_OK && role.vt == VT_I4) what.role = role.lVal;
    if (object.get_accState(child, &state) == S_OK && state.vt == VT_I4) what.state = state.lVal;
    BSTR text = nullptr;
    if (object.get_accName(child, &text) == S_OK) what.name = read(text);
    text = nullptr;
    if (object.get_accValue(child, &text) == S_OK) what.value = read(text);
    text = nullptr;
    if (object.get_accDescription(child, &text) == S_OK) what.description = read(text);
    return what;
}

inline IAccessible* object_of(HWND window)
{
    void* object = nullptr;
    if (FAILED(AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), ACCESSIBLE_ID, &object)))
        return nullptr;
    return static_cast<IAccessible*>(object);
}

// Everything below the object, depth first, as a screen reader walks it.
inline void walk(IAccessible& object, int depth, std::vector<Seen>& found)
{
    LONG count = 0;
    object.get_accChildCount(&count);
    std::vector<VARIANT> children(static_cast<std::size_t>(count));
    LONG obtained = 0;
    if (count == 0 || FAILED(AccessibleChildren(&object, 0, count, children.data(), &obtained))) return;
    for (LONG i = 0; i < obtained; ++i) {
        VARIANT& child = children[static_cast<std::size_t>(i)];
        if (child.vt == VT_DISPATCH && child.pdispVal) {
            IAccessible* member = nullptr;
            if (SUCCEEDED(child.pdispVal->QueryInterface(ACCESSIBLE_ID, reinterpret_cast<void**>(&member)))) {
                found.push_back(seen(*member, CHILDID_SELF, depth));
                walk(*member, depth + 1, found);
                member->Release();
            }
        } else if (child.vt == VT_I4) {
            found.push_back(seen(object, child.lVal, depth));
        }
        VariantClear(&child);
    }
}

inline std::vector<Seen> tree_of(HWND window)
{
    std::vector<Seen> found;
    IAccessible* root = object_of(window);
    if (!root) return found;
    found.push_back(seen(*root, CHILDID_SELF, 0));
    walk(*root, 1, found);
    root->Release();
    return found;
}

inline std::vector<Seen> tree_of(const TForm& form)
{
    return tree_of(form.Handle().hwnd);
}

}  // namespace msaa
