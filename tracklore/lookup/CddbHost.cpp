#include "CddbHost.h"

#include <ctype.h>
#include <string.h>


namespace {

const uint16 kHttpPort = 80;
const uint16 kHttpsPort = 443;


// The server's name goes into the connection and the request; a name that
// could end or redirect the URL, or carry a port of its own, is not a host
// name.
bool
is_host_name(const char* start, size_t length)
{
	if (length == 0)
		return false;
	for (size_t i = 0; i < length; i++) {
		unsigned char c = (unsigned char)start[i];
		if (c <= ' ' || c == 0x7f || c == '/' || c == '?' || c == '#'
			|| c == '@' || c == ':' || c == '\\') {
			return false;
		}
	}
	return true;
}


bool
parse_port(const char* start, size_t length, uint16* port)
{
	if (length == 0 || length > 5)
		return false;
	uint32 value = 0;
	for (size_t i = 0; i < length; i++) {
		if (!isdigit((unsigned char)start[i]))
			return false;
		value = value * 10 + (start[i] - '0');
	}
	if (value < 1 || value > 65535)
		return false;
	*port = (uint16)value;
	return true;
}

} // namespace


BString
cddb_server::Authority() const
{
	BString authority(host);
	if (port != (secure ? kHttpsPort : kHttpPort))
		authority << ":" << (int)port;
	return authority;
}


BString
cddb_server::Url() const
{
	BString url(secure ? "https://" : "http://");
	url << Authority();
	return url;
}


bool
parse_cddb_host(const char* text, cddb_server* server)
{
	if (text == NULL)
		return false;
	cddb_server parsed;
	parsed.secure = false;
	parsed.port = kHttpPort;
	const char* rest = text;
	bool scheme = false;
	if (strncasecmp(text, "https://", 8) == 0) {
		parsed.secure = true;
		parsed.port = kHttpsPort;
		rest = text + 8;
		scheme = true;
	} else if (strncasecmp(text, "http://", 7) == 0) {
		rest = text + 7;
		scheme = true;
	}

	size_t length = strlen(rest);
	// A pasted address often ends in "/": that is no path yet.
	if (scheme && length > 0 && rest[length - 1] == '/')
		length--;
	const char* colon = (const char*)memchr(rest, ':', length);
	size_t hostLength = colon != NULL ? (size_t)(colon - rest) : length;
	if (!is_host_name(rest, hostLength))
		return false;
	if (colon != NULL
		&& (!scheme
			|| !parse_port(colon + 1, length - hostLength - 1, &parsed.port))) {
		return false;
	}
	parsed.host.SetTo(rest, (int32)hostLength);
	*server = parsed;
	return true;
}
