/*
 * Describes the settings in a constant table and converts values between text and typed form.
 * Callers reach a row through find_settings_key, and a row's check, where it has one, leans on
 * parse_settings_integer or split_email_address to judge a text. The parsers write their result
 * only after the whole text has passed, so a refused text leaves the caller's variable as it was.
 */
#include "SettingsKeys.h"

#include <errno.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <cmath>

#include "EmailAddress.h"
#include "SettingsDefaults.h"


namespace {

// The settings window offers a port as a number and stores it in 16 bits,
// so that ports above 32767 read as negative numbers.
const char*
check_port(BString* text)
{
	int64 port;
	if (!parse_settings_integer(text->String(), 1, 65535, &port))
		return "a port is a number from 1 to 65535";
	// The stream operator appends, so the old digits have to go first. "40000" ends up as "-25536"
	// (40000 - 65536), and a second run of the check would refuse that text, as it is below 1.
	text->SetTo("");
	*text << (int32)(int16)(uint16)port;
	return NULL;
}


// The values the settings window offers.
const char*
check_firewall_type(BString* text)
{
	int64 type;
	if (!parse_settings_integer(text->String(), kSocksFirewall,
			kHttpProxyFirewall, &type))
		return "the firewall type is 1 (SOCKS 5) or 2 (HTTP proxy)";
	return NULL;
}

// The greeting carries the address; empty sends the user's and the
// machine's names instead.
const char*
check_email(BString* text)
{
	if (text->Length() == 0 || split_email_address(text->String(), NULL, NULL))
		return NULL;
	return "an e-mail address is local@domain, with one '@' and no blanks or "
		   "control characters";
}

} // namespace


// A default need not pass its own row's check: the "0" of a missing firewall type or port is
// outside the range accepted there.
const SettingsKey kSettingsKeys[] = {
	{kEnabledKey, B_BOOL_TYPE, "false", NULL, NULL},
	{kCddbHostKey, B_STRING_TYPE, "", kDefaultCddbHost, NULL},
	{kCddbEmailKey, B_STRING_TYPE, "", NULL, check_email},
	{kUseFirewallKey, B_BOOL_TYPE, "false", NULL, NULL},
	{kFirewallTypeKey, B_INT32_TYPE, "0", NULL, check_firewall_type},
	{kFirewallHostKey, B_STRING_TYPE, "", NULL, NULL},
	{kFirewallPortKey, B_INT16_TYPE, "0", NULL, check_port},
	{kUseFirewallAuthKey, B_BOOL_TYPE, "false", NULL, NULL},
	{kFirewallUserKey, B_STRING_TYPE, "", NULL, NULL},
	{kFirewallPasswordKey, B_STRING_TYPE, "", NULL, NULL},
	{kFileNameFormatKey, B_STRING_TYPE, "", kDefaultFileNameFormat, NULL},
	{kNotifyKey, B_BOOL_TYPE, "true", NULL, NULL},
	{kConsoleFrameKey, B_RECT_TYPE, "0,0,0,0", NULL, NULL},
	{kConfigFrameKey, B_RECT_TYPE, "0,0,0,0", NULL, NULL},
};

const int32 kSettingsKeyCount = sizeof(kSettingsKeys)
	/ sizeof(kSettingsKeys[0]);


const SettingsKey*
find_settings_key(const char* name)
{
	if (name == NULL)
		return NULL;
	for (const SettingsKey& key : kSettingsKeys) {
		if (strcmp(key.name, name) == 0)
			return &key;
	}
	return NULL;
}


const char*
settings_offered_text(const char* name)
{
	const SettingsKey* key = find_settings_key(name);
	if (key == NULL)
		return "";
	// For cddb_host this answers the offered default although its missing text is empty; notify
	// has no offered text and answers "true".
	return key->offered != NULL ? key->offered : key->missing;
}


namespace {

const struct {
	const char* word;
	type_code type;
} kTypeWords[] = {
	{"string", B_STRING_TYPE},
	{"bool", B_BOOL_TYPE},
	{"int32", B_INT32_TYPE},
	{"int16", B_INT16_TYPE},
	{"rect", B_RECT_TYPE},
};

} // namespace


type_code
settings_type(const char* word)
{
	for (const auto& known : kTypeWords) {
		if (strcmp(known.word, word) == 0)
			return known.type;
	}
	return 0;
}


const char*
settings_type_word(type_code type)
{
	for (const auto& known : kTypeWords) {
		if (known.type == type)
			return known.word;
	}
	return NULL;
}


bool
parse_settings_bool(const char* text, bool* value)
{
	if (strcmp(text, "true") != 0 && strcmp(text, "false") != 0)
		return false;
	*value = strcmp(text, "true") == 0;
	return true;
}


bool
parse_settings_integer(const char* text, int64 low, int64 high, int64* value)
{
	// strtoll sets errno on overflow but never clears it, so an older error would otherwise refuse
	// a good number.
	errno = 0;
	char* end = NULL;
	long long number = strtoll(text, &end, 10);
	// end == text catches a text without digits, *end one with a tail such as "80x".
	if (end == text || *end != '\0' || errno != 0 || number < low
		|| number > high)
		return false;
	*value = number;
	return true;
}


bool
parse_settings_rect(const char* text, BRect* rect)
{
	float values[4];
	const char* position = text;
	for (int i = 0; i < 4; i++) {
		char* end = NULL;
		errno = 0;
		values[i] = strtof(position, &end);
		// strtof reads "inf" and "nan" without an error, so isfinite has to turn them away.
		if (end == position || errno != 0 || !std::isfinite(values[i]))
			return false;
		position = end;
		// A comma must follow each of the first three numbers, and after the fourth only the end
		// of the text passes: "1,2,3" and "1,2,3,4," both fail.
		if (i < 3) {
			if (*position != ',')
				return false;
			position++;
		}
	}
	if (*position != '\0')
		return false;
	*rect = BRect(values[0], values[1], values[2], values[3]);
	return true;
}
