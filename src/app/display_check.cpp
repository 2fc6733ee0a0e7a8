/*
 * Tests for a display by connecting to its server and closing again at once. QT_QPA_PLATFORM
 * decides which servers are tried; when it names no known platform, X11 is tried first, then
 * Wayland.
 */
#include "app/display_check.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace tavy {

namespace {

std::string_view env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

bool x11Available() {
    if (env("DISPLAY").empty()) return false;
    // xcb_connect never returns null: a failed connection is still an object that must be
    // disconnected.
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const bool ok = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return ok;
}

bool waylandAvailable() {
    const std::string_view display = env("WAYLAND_DISPLAY");
    if (display.empty()) return false;
    std::string path(display);
    // A relative name is a socket in the runtime folder: wayland-0 under /run/user/1000 becomes
    // /run/user/1000/wayland-0.
    if (path.front() != '/') {
        if (env("XDG_RUNTIME_DIR").empty()) return false;
        path = std::string(env("XDG_RUNTIME_DIR")) + "/" + path;
    }
    sockaddr_un address{};
    // Equality is refused too, since the copy below includes the terminating NUL.
    if (path.size() >= sizeof address.sun_path) return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

} // namespace

bool displayAvailable() {
    const std::string_view platform = env("QT_QPA_PLATFORM");
    // Matched by prefix because Qt allows options after the name, as in vnc:size=800x600.
    for (std::string_view headless : {"offscreen", "minimal", "vnc", "linuxfb", "eglfs"})
        if (platform.starts_with(headless)) return true;
    if (platform.starts_with("wayland")) return waylandAvailable();
    if (platform.starts_with("xcb")) return x11Available();
    return x11Available() || waylandAvailable();
}

std::string noDisplayMessage() {
    return "tavy: 画面に接続できません（DISPLAY または WAYLAND_DISPLAY "
           "のディスプレイが開けません）";
}

} // namespace tavy
