/*
 * Writes a shown window's icon name into its X11 properties through xcb, once as UTF-8 and once as
 * Latin-1 for the classic property.
 */
#include "x11_names.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

#include <QGuiApplication>
#include <QWidget>

namespace {

// Waits for the server's reply, so each call costs a round trip. No reply gives XCB_ATOM_NONE. The
// reply is the caller's to free.
xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return result;
}

}  // namespace

void set_x11_icon_name(QWidget* window, const std::string& name)
{
    if (QGuiApplication::platformName() != "xcb" || !window || !window->isVisible()) return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection) return;
    const auto id = static_cast<xcb_window_t>(window->winId());
    const auto length = static_cast<std::uint32_t>(name.size());
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, atom(connection, "_NET_WM_ICON_NAME"),
                        atom(connection, "UTF8_STRING"), 8, length, name.data());
    // The STRING type holds Latin-1, so characters outside it survive only in the UTF-8 property.
    const QByteArray latin1 = QString::fromStdString(name).toLatin1();
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_ICON_NAME, XCB_ATOM_STRING, 8,
                        static_cast<std::uint32_t>(latin1.size()), latin1.constData());
    // xcb queues requests; without the flush the new name could sit unsent.
    xcb_flush(connection);
}
