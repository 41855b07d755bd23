#ifndef HOST_NOTIFICATIONS_H
#define HOST_NOTIFICATIONS_H

#include <SupportDefs.h>

namespace BPrivate {

// Shows a desktop notification through the freedesktop.org notification
// server on the session bus (org.freedesktop.Notifications), when one runs
// there; none is started. The body is plain text (escaped for servers that
// read markup). Waits a second at most for the bus. B_NAME_NOT_FOUND
// without a bus or a server.
[[nodiscard]] status_t show_desktop_notification(const char* application,
	const char* summary, const char* body);

} // namespace BPrivate

#endif
