#ifndef HOST_SESSION_BUS_H
#define HOST_SESSION_BUS_H

#include <string>

namespace BPrivate {

// The address of the desktop session's bus: DBUS_SESSION_BUS_ADDRESS, else
// the user's bus socket in XDG_RUNTIME_DIR; empty when there is none (none
// is ever started on demand).
std::string session_bus_address();

}	// namespace BPrivate

#endif
