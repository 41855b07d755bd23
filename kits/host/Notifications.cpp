#include "host/Notifications.h"

#include <mutex>
#include <string>

#include <gio/gio.h>

#include <Errors.h>

#include "host/SessionBus.h"

namespace BPrivate {

namespace {

const char* const kServer = "org.freedesktop.Notifications";
const char* const kServerPath = "/org/freedesktop/Notifications";
const int kCallTimeout = 1000;

std::mutex sLock;
GDBusConnection* sConnection = NULL;


// A connection of our own, made again when the bus has gone since.
GDBusConnection*
connection()
{
	if (sConnection != NULL && !g_dbus_connection_is_closed(sConnection))
		return sConnection;
	close_blocking_session_bus(sConnection);
	// Without a bus there is nobody to notify; the reason is not needed.
	sConnection = open_blocking_session_bus(NULL);
	return sConnection;
}


GVariant*
call(GDBusConnection* bus, const char* destination, const char* path,
	const char* interface, const char* method, GVariant* arguments,
	const char* replyType)
{
	return g_dbus_connection_call_sync(bus, destination, path, interface,
		method, arguments, G_VARIANT_TYPE(replyType),
		G_DBUS_CALL_FLAGS_NO_AUTO_START, kCallTimeout, NULL, NULL);
}

} // namespace


status_t
show_desktop_notification(const char* application, const char* summary,
	const char* body)
{
	if (application == NULL || summary == NULL || body == NULL)
		return B_BAD_VALUE;
	std::lock_guard<std::mutex> guard(sLock);
	GDBusConnection* bus = connection();
	if (bus == NULL)
		return B_NAME_NOT_FOUND;

	// Asked first, so that no server is started for us.
	GVariant* owned = call(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
		"org.freedesktop.DBus", "NameHasOwner", g_variant_new("(s)", kServer),
		"(b)");
	if (owned == NULL)
		return B_NAME_NOT_FOUND;
	gboolean hasOwner = FALSE;
	g_variant_get(owned, "(b)", &hasOwner);
	g_variant_unref(owned);
	if (!hasOwner)
		return B_NAME_NOT_FOUND;

	// Servers that take markup in the body would read '<' and '&' in a
	// disc's title as markup.
	gchar* text = g_markup_escape_text(body, -1);
	GVariant* reply = call(bus, kServer, kServerPath, kServer, "Notify",
		g_variant_new("(susssasa{sv}i)", application, 0u, "media-optical",
			summary, text, NULL, NULL, -1),
		"(u)");
	g_free(text);
	if (reply == NULL)
		return B_ERROR;
	g_variant_unref(reply);
	return B_OK;
}

} // namespace BPrivate
