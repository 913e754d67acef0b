// The operator's keys on Win32, named for the layer (PlatformInput) before the
// platform's keyboard navigation sees them. The rest of the input comes as the
// platform's notifications, in the window procedure.
#include "message_loop.h"

#include <optional>
#include <utility>

#include "input.h"
#include "platform/forms.h"
#include "window_procedure.h"

namespace {

// The platform's virtual keys by the layer's names: the backend's one table of them.
std::optional<OperatorKey> operator_key(WPARAM virtual_key)
{
    static constexpr std::pair<WPARAM, OperatorKey> keys[] = {
        {VK_LEFT, OperatorKey::Left}, {VK_RIGHT, OperatorKey::Right},  {VK_UP, OperatorKey::Up},
        {VK_DOWN, OperatorKey::Down}, {VK_PRIOR, OperatorKey::PageUp}, {VK_NEXT, OperatorKey::PageDown},
        {VK_HOME, OperatorKey::Home}, {VK_END, OperatorKey::End},      {VK_RETURN, OperatorKey::Enter},
        {VK_TAB, OperatorKey::Tab},
    };
    for (const auto& [platform_key, key] : keys)
        if (platform_key == virtual_key) return key;
    return std::nullopt;
}

// The keys held with the one pressed, as the layer names them.
KeyModifiers held_modifiers()
{
    static constexpr std::pair<int, KeyModifier> modifiers[] = {
        {VK_SHIFT, KeyModifier::Shift}, {VK_CONTROL, KeyModifier::Ctrl}, {VK_MENU, KeyModifier::Alt},
        {VK_LWIN, KeyModifier::Meta},   {VK_RWIN, KeyModifier::Meta},
    };
    KeyModifiers held = 0;
    for (const auto& [virtual_key, modifier] : modifiers)
        if (GetKeyState(virtual_key) < 0) held |= modifier_bit(modifier);
    return held;
}

// A key on a control, and Tab anywhere in a form, goes to the layer, which
// decides what it does, before the platform's keyboard navigation sees it:
// that would move the focus by the arrows only in a dialog, take Enter as the
// window's OK command, and walk its own order of stops. A key held with Alt
// comes as a system key, the window menu's. The platform's trackbar takes its
// other keys itself. Whether the key was taken.
}  // namespace

bool key_taken_by_layer(const MSG& message)
{
    if ((message.message != WM_KEYDOWN && message.message != WM_SYSKEYDOWN) || !message.hwnd) return false;
    const std::optional<OperatorKey> key = operator_key(message.wParam);
    if (!key) return false;
    TWinControl* control = layer_control_of(message.hwnd);
    if (*key == OperatorKey::Tab && !control) control = layer_control_of(GetAncestor(message.hwnd, GA_ROOT));
    if (!control || (*key != OperatorKey::Tab && dynamic_cast<TTrackBar*>(control))) return false;
    const bool repeat = (message.lParam & (1 << 30)) != 0;  // the key was down already
    return PlatformInput::KeyPressed(*control, *key, held_modifiers(), repeat);
}
