#include "host/SessionBus.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <gio/gio.h>

namespace BPrivate {

std::string
session_bus_address()
{
	const char* address = getenv("DBUS_SESSION_BUS_ADDRESS");
	if (address != NULL && address[0] != '\0')
		return address;
	const char* runtime = getenv("XDG_RUNTIME_DIR");
	if (runtime == NULL || runtime[0] == '\0')
		return "";
	std::string path = std::string(runtime) + "/bus";
	struct stat info;
	if (stat(path.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode))
		return "";
	gchar* escaped = g_dbus_address_escape_value(path.c_str());
	std::string result = std::string("unix:path=") + escaped;
	g_free(escaped);
	return result;
}

}	// namespace BPrivate
