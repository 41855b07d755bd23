#ifndef FIREWALL_H
#define FIREWALL_H

#include <String.h>

class BNetEndpoint;

// Connects the caller's unconnected stream endpoint to host:port through the
// SOCKS 5 server at firewallHost:firewallPort, offering user-name/password
// authentication when user is neither null nor empty. Answers 0 when the
// endpoint carries the connection to the destination, -1 on any failure;
// the endpoint's time-out bounds the whole handshake. Prints nothing. When
// the server's reply refused (no acceptable method, the user name or
// password, the connection), reason receives why, worded to follow the
// SOCKS server's name in a console line ("refused the connection to
// cddb.example.org:80: Connection refused"); it never holds the password.
// Every other failure (no connection, a close, a time-out, a reply that
// makes no sense, names too long for the protocol) leaves reason alone.
// firewallPort is taken as the 16 bits it was stored in, so ports above
// 32767 work.
int connect_through_firewall(BNetEndpoint* endpoint, const char* firewallHost,
	short firewallPort, const char* user, const char* password,
	const char* host, unsigned short port, BString* reason = NULL);

// The text for a REP code of a SOCKS 5 connect reply other than 0.
const char* socks_refusal_text(int code);

#endif
