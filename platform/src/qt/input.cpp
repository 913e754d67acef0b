// The operator's keys on Qt, named for the layer (PlatformInput) before Qt's
// own handling sees them. The rest of the input comes through the widgets'
// event handlers (widgets.cpp) and Qt's signals (controls.cpp).
#include <QKeyEvent>
#include <utility>

#include "handle.h"
#include "input.h"
#include "widgets.h"

// Qt's keys and modifiers by the layer's names: the backend's one table of them.
bool hand_key_to_layer(QWidget* widget, QEvent* event)
{
    static constexpr std::pair<int, OperatorKey> keys[] = {
        {Qt::Key_Left, OperatorKey::Left},     {Qt::Key_Right, OperatorKey::Right},
        {Qt::Key_Up, OperatorKey::Up},         {Qt::Key_Down, OperatorKey::Down},
        {Qt::Key_PageUp, OperatorKey::PageUp}, {Qt::Key_PageDown, OperatorKey::PageDown},
        {Qt::Key_Home, OperatorKey::Home},     {Qt::Key_End, OperatorKey::End},
        {Qt::Key_Return, OperatorKey::Enter},  {Qt::Key_Enter, OperatorKey::Enter},
        {Qt::Key_Tab, OperatorKey::Tab},       {Qt::Key_Backtab, OperatorKey::Tab},  // Qt's Shift+Tab
    };
    static constexpr std::pair<Qt::KeyboardModifier, KeyModifier> modifiers[] = {
        {Qt::ShiftModifier, KeyModifier::Shift},
        {Qt::ControlModifier, KeyModifier::Ctrl},
        {Qt::AltModifier, KeyModifier::Alt},
        {Qt::MetaModifier, KeyModifier::Meta},
    };
    if (event->type() != QEvent::KeyPress) return false;
    const auto* pressed = static_cast<const QKeyEvent*>(event);
    auto* control = dynamic_cast<TWinControl*>(control_of(widget));
    if (!control) return false;
    KeyModifiers held = 0;
    for (const auto& [qt_modifier, modifier] : modifiers)
        if (pressed->modifiers() & qt_modifier) held |= modifier_bit(modifier);
    for (const auto& [qt_key, key] : keys)
        if (qt_key == pressed->key())
            return PlatformInput::KeyPressed(*control, key, held, pressed->isAutoRepeat());
    return false;
}
