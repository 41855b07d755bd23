#ifndef SETTINGS_KEYS_H
#define SETTINGS_KEYS_H

// The names of the settings store's fields, with the type each one holds.

// bool: lookups are on.
const char* const kEnabledKey = "enabled";
// string: the CDDB server: a host name, or "http://HOST[:PORT]" or
// "https://HOST[:PORT]".
const char* const kCddbHostKey = "cddb_host";
// string: the user's e-mail address, local@domain, which the greeting to
// the server carries; empty: the user's and the machine's names.
const char* const kCddbEmailKey = "cddb_email";
// bool: connect through the firewall below.
const char* const kUseFirewallKey = "use_firewall";
// int32: kSocksFirewall or kHttpProxyFirewall.
const char* const kFirewallTypeKey = "firewall_type";
// string and int16: the SOCKS 5 server or HTTP proxy.
const char* const kFirewallHostKey = "firewall_host";
const char* const kFirewallPortKey = "firewall_port";
// bool: offer the user name and password below to the SOCKS 5 server.
const char* const kUseFirewallAuthKey = "use_firewall_authentication";
const char* const kFirewallUserKey = "firewall_user";
// string: the one credential; kept in the session's secret store when
// there is one.
const char* const kFirewallPasswordKey = "firewall_pass";
// string: the track files' name format ("%t" when empty).
const char* const kFileNameFormatKey = "filename_format";
// bool: a desktop notification tells when a disc was named or its lookup
// failed; true when missing.
const char* const kNotifyKey = "notify";
// BRect: the windows' frames, kept from one run to the next.
const char* const kConsoleFrameKey = "console_window";
const char* const kConfigFrameKey = "config_window";

// The values of kFirewallTypeKey, tested bit by bit.
enum {
	kSocksFirewall = 1,
	kHttpProxyFirewall = 2
};

#endif
