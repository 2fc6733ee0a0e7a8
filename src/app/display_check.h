#pragma once
// Whether a display can be opened, asked before the application object exists: without one Qt
// would abort the program.

#include <string>

namespace tavy {

// True when Qt's platform will find a display: an off-screen platform was asked for, or the X
// server of $DISPLAY (or the Wayland compositor of $WAYLAND_DISPLAY) accepts a connection.
bool displayAvailable();

// The one line printed when there is none.
std::string noDisplayMessage();

} // namespace tavy
