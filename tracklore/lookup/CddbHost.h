#ifndef CDDB_HOST_H
#define CDDB_HOST_H

#include <String.h>
#include <SupportDefs.h>

// The CDDB server that the setting names: "HOST" (plain HTTP on port 80),
// "http://HOST[:PORT]" or "https://HOST[:PORT]" (TLS, port 443 by default),
// with at most a "/" after it.
struct cddb_server {
	BString host;
	uint16 port;
	bool secure;

	// The host with ":PORT" when the port is not the scheme's own, as the
	// Host header and a CONNECT request name the server.
	BString Authority() const;
	// "http://HOST:PORT" or "https://HOST:PORT", as the settings take it
	// back; the port only when it is not the scheme's own.
	BString Url() const;
};

// False for a text that is none of those forms: a scheme with nothing
// after it, a path, a user part, a port that is no number from 1 to 65535,
// blanks or control characters.
bool parse_cddb_host(const char* text, cddb_server* server);

#endif
