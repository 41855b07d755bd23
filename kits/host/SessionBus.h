#ifndef HOST_SESSION_BUS_H
#define HOST_SESSION_BUS_H

#include <functional>
#include <string>

#include <gio/gio.h>

namespace BPrivate {

// The session bus's address as the desktop gives it: DBUS_SESSION_BUS_ADDRESS,
// else the user's $XDG_RUNTIME_DIR/bus; empty when there is neither, so that
// no bus daemon is started behind the user's back.
std::string session_bus_address();

// A connection of the kits' own to that bus: the shared one ends the process
// when the bus goes, and keeps the address it first saw. NULL when there is
// no bus, with *error set (when error is not NULL) if GIO gave a reason.
GDBusConnection* open_session_bus(GError** error);

// A connection for blocking calls from a thread that runs no main loop.
// GIO hands its later work for a connection (the news that it closed) to
// the main context that was the thread's default when it was opened; on
// such a thread nobody runs that context, and the connection would never
// be freed. This one gets a context of its own, run when it is closed.
GDBusConnection* open_blocking_session_bus(GError** error);
// Closes such a connection and drops the caller's reference to it.
void close_blocking_session_bus(GDBusConnection* connection);

// One thread of the host's that runs GIO's main loop for the D-Bus objects
// of the kits; everything that touches them runs there.
class SessionBusThread {
public:
	static SessionBusThread& Default();

	// Runs `work` on the thread, later.
	void Post(std::function<void()> work);
	// Runs `work` on the thread and waits for it; runs it at once when
	// called on the thread itself.
	void Run(std::function<void()> work);
	bool IsCurrent() const;

	struct Data;

private:
	SessionBusThread();
	Data* fData;
};

} // namespace BPrivate

#endif
