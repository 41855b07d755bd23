#ifndef SETTINGS_KEYS_H
#define SETTINGS_KEYS_H

#include <Rect.h>
#include <String.h>
#include <SupportDefs.h>
#include <TypeConstants.h>

// The names of the settings store's fields. What each one holds, what a
// reader gets while it is missing, and which values it takes are in the
// one table below (SettingsKeys.cpp), which the store, tlsettings and the
// settings window read.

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
// failed.
const char* const kNotifyKey = "notify";
// BRect: the windows' frames, kept from one run to the next.
const char* const kConsoleFrameKey = "console_window";
const char* const kConfigFrameKey = "config_window";

// The values of kFirewallTypeKey, tested bit by bit.
enum {
	kSocksFirewall = 1,
	kHttpProxyFirewall = 2
};

// What is wrong with a value given as text for a key, or NULL when it may
// be stored. A check may put the text into the form that the key's type is
// read in (a port above 32767 becomes its 16-bit value).
typedef const char* (*settings_value_check)(BString* text);

// One key of the program. Values are written as tlsettings takes them:
// "true" or "false", a decimal number, four numbers "left,top,right,bottom".
struct SettingsKey {
	const char* name;
	type_code type;
	// What the store answers while the key is missing.
	const char* missing;
	// What the settings window shows while the key is missing; NULL when
	// it shows `missing`.
	const char* offered;
	// NULL when every value of the type is taken.
	settings_value_check check;
};

extern const SettingsKey kSettingsKeys[];
extern const int32 kSettingsKeyCount;

// The key's row, or NULL for a key that is not the program's.
const SettingsKey* find_settings_key(const char* name);

// The text the settings window shows for a missing key, "" for a key that
// is not the program's.
const char* settings_offered_text(const char* name);

// The type of a type word ("string", "bool", "int32", "int16", "rect"),
// 0 for any other word; and the word of a type, NULL for another type.
type_code settings_type(const char* word);
const char* settings_type_word(type_code type);

// Values in their text form, the whole text; false when it is no value of
// the type.
bool parse_settings_bool(const char* text, bool* value);
bool
parse_settings_integer(const char* text, int64 low, int64 high, int64* value);
bool parse_settings_rect(const char* text, BRect* rect);

#endif
