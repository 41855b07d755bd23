// Reads and changes Tracklore's settings from a shell, through the same
// settings store the program uses (so the firewall password goes where the
// store keeps it: the session's Secret Service when there is one).
//
//   tlsettings list
//   tlsettings get KEY
//   tlsettings set KEY string|bool|int32|int16|rect VALUE
//
// A VALUE of "-" is read from standard input (one line), so that a password
// needs not stand on a command line. The password is never printed.
// What cannot be stored as given (a value longer than 4095 bytes or holding
// a NUL byte, a number out of its type's range, a frame that is not four
// finite numbers, an empty key or one longer than 255 bytes, a program key
// with another type than its own) is refused with status 2, and a value is
// reported stored only once it reads back as given.

#include <errno.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <cmath>
#include <string>

#include <Rect.h>
#include <String.h>

#include "Settings.h"
#include "SettingsFile.h"
#include "SettingsKeys.h"
#include "host/GLibThreadSanitizer.h"

namespace {

int
usage(const char* program)
{
	fprintf(stderr,
		"usage: %s list\n"
		"       %s get KEY\n"
		"       %s set KEY string|bool|int32|int16|rect VALUE|-\n",
		program, program, program);
	return 2;
}


BString
value_text(Settings* settings, const char* key, type_code type)
{
	BString text;
	if (strcmp(key, kFirewallPasswordKey) == 0) {
		text = settings->GetString(key).Length() > 0 ? "(set)" : "(empty)";
		return text;
	}
	switch (type) {
		case B_STRING_TYPE:
			text << "\"" << settings->GetString(key) << "\"";
			break;
		case B_BOOL_TYPE:
			text = settings->GetBool(key) ? "true" : "false";
			break;
		case B_INT32_TYPE:
			text << settings->GetInt32(key);
			break;
		case B_INT16_TYPE:
			text << (int32)settings->GetInt16(key);
			break;
		case B_RECT_TYPE: {
			BRect rect = settings->GetRect(key);
			char buffer[128];
			snprintf(buffer, sizeof(buffer), "%g,%g,%g,%g", rect.left, rect.top,
				rect.right, rect.bottom);
			text = buffer;
			break;
		}
		default:
			text = "(a value of another type)";
			break;
	}
	return text;
}


// The longest value taken: what a line of the program's own text buffers
// holds. A longer one is refused rather than cut.
const size_t kMaxValueLength = 4095;
// The longest key a message field can be named by.
const size_t kMaxKeyLength = 255;


// The program's keys and the one type each of them is read as; another
// type under one of them would read as missing.
const struct {
	const char* key;
	const char* type;
} kKeyTypes[] = {
	{kEnabledKey, "bool"},
	{kCddbHostKey, "string"},
	{kUseFirewallKey, "bool"},
	{kFirewallTypeKey, "int32"},
	{kFirewallHostKey, "string"},
	{kFirewallPortKey, "int16"},
	{kUseFirewallAuthKey, "bool"},
	{kFirewallUserKey, "string"},
	{kFirewallPasswordKey, "string"},
	{kFileNameFormatKey, "string"},
	{kConsoleFrameKey, "rect"},
	{kConfigFrameKey, "rect"},
};


// The type the program reads the key as, or NULL for a key of its own.
const char*
key_type(const char* key)
{
	for (const auto& known : kKeyTypes) {
		if (strcmp(known.key, key) == 0)
			return known.type;
	}
	return NULL;
}


// Why a key cannot be stored, or NULL.
const char*
key_problem(const char* key)
{
	if (key[0] == '\0')
		return "an empty key";
	if (strlen(key) > kMaxKeyLength)
		return "a key longer than 255 bytes";
	return NULL;
}


// The value given, or the first line of standard input for "-"; false with
// the reason in `problem` when it cannot be taken whole.
bool
read_value(const char* argument, BString* value, const char** problem)
{
	std::string text;
	if (strcmp(argument, "-") != 0)
		text = argument;
	else {
		int c;
		while ((c = getchar()) != EOF && c != '\n')
			text.push_back((char)c);
		if (c == EOF && ferror(stdin)) {
			*problem = "standard input cannot be read";
			return false;
		}
		if (!text.empty() && text.back() == '\r')
			text.pop_back();
		if (text.find('\0') != std::string::npos) {
			*problem = "the value holds a NUL byte";
			return false;
		}
	}
	if (text.size() > kMaxValueLength) {
		*problem = "the value is longer than 4095 bytes";
		return false;
	}
	*value = text.c_str();
	return true;
}


// A decimal number within [low, high], the whole text.
bool
parse_integer(const char* text, long long low, long long high,
	long long* number)
{
	errno = 0;
	char* end = NULL;
	*number = strtoll(text, &end, 10);
	return end != text && *end == '\0' && errno == 0 && *number >= low
		&& *number <= high;
}


// Four finite numbers separated by commas, the whole text.
bool
parse_rect(const char* text, BRect* rect)
{
	float values[4];
	const char* position = text;
	for (int i = 0; i < 4; i++) {
		char* end = NULL;
		errno = 0;
		values[i] = strtof(position, &end);
		if (end == position || errno != 0 || !std::isfinite(values[i]))
			return false;
		position = end;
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


// Stores the value and reads it back: true only when the store now holds
// exactly what was asked for.
bool
set_value(Settings* settings, const char* key, const char* type,
	const char* text)
{
	if (strcmp(type, "string") == 0) {
		settings->SetString(key, text);
		return settings->HasString(key) && settings->GetString(key) == text;
	}
	if (strcmp(type, "bool") == 0) {
		if (strcmp(text, "true") != 0 && strcmp(text, "false") != 0)
			return false;
		bool value = strcmp(text, "true") == 0;
		settings->SetBool(key, value);
		return settings->HasBool(key) && settings->GetBool(key) == value;
	}
	long long number;
	if (strcmp(type, "int32") == 0) {
		if (!parse_integer(text, INT32_MIN, INT32_MAX, &number))
			return false;
		settings->SetInt32(key, (int32)number);
		return settings->HasInt32(key) && settings->GetInt32(key) == number;
	}
	if (strcmp(type, "int16") == 0) {
		if (!parse_integer(text, INT16_MIN, INT16_MAX, &number))
			return false;
		settings->SetInt16(key, (int16)number);
		return settings->HasInt16(key) && settings->GetInt16(key) == number;
	}
	if (strcmp(type, "rect") == 0) {
		BRect rect;
		if (!parse_rect(text, &rect))
			return false;
		settings->SetRect(key, rect);
		return settings->HasRect(key) && settings->GetRect(key) == rect;
	}
	return false;
}


// What went wrong with the settings file, for the user.
void
print_report(const char* program)
{
	BString report = Settings::TakeReport();
	if (report.Length() > 0)
		fprintf(stderr, "%s: %s\n", program, report.String());
}

} // namespace


int
main(int argc, char** argv)
{
	if (argc < 2)
		return usage(argv[0]);

	Settings::Initialize(kSettingsFolder, kSettingsFile);
	Settings* settings = Settings::get_settings();
	if (settings == NULL) {
		fprintf(stderr, "%s: the settings cannot be read\n", argv[0]);
		return 1;
	}
	print_report(argv[0]);

	if (strcmp(argv[1], "list") == 0 && argc == 2) {
		char* name;
		type_code type;
		for (int32 i = 0;
			 settings->GetInfo(B_ANY_TYPE, i, &name, &type) == B_OK; i++) {
			printf("%s = %s\n", name,
				value_text(settings, name, type).String());
		}
		return 0;
	}

	if (strcmp(argv[1], "get") == 0 && argc == 3) {
		type_code type;
		if (settings->GetInfo(argv[2], &type) != B_OK) {
			fprintf(stderr, "%s: no setting \"%s\"\n", argv[0], argv[2]);
			return 1;
		}
		printf("%s\n", value_text(settings, argv[2], type).String());
		return 0;
	}

	if (strcmp(argv[1], "set") == 0 && argc == 5) {
		const char* key = argv[2];
		if (const char* problem = key_problem(key)) {
			fprintf(stderr, "%s: %s cannot be stored\n", argv[0], problem);
			return 2;
		}
		const char* type = key_type(key);
		if (type != NULL && strcmp(type, argv[3]) != 0) {
			fprintf(stderr, "%s: \"%s\" holds a %s value\n", argv[0], key,
				type);
			return 2;
		}
		BString value;
		const char* problem = NULL;
		if (!read_value(argv[4], &value, &problem)) {
			fprintf(stderr, "%s: \"%s\" not stored: %s\n", argv[0], key,
				problem);
			return 2;
		}
		if (!set_value(settings, key, argv[3], value.String())) {
			fprintf(stderr, "%s: \"%s\" is not a %s value\n", argv[0],
				strcmp(key, kFirewallPasswordKey) == 0 ? "(the password)"
													   : value.String(),
				argv[3]);
			print_report(argv[0]);
			return 2;
		}
		Settings::Save();
		if (Settings::get_settings() != NULL) {
			print_report(argv[0]);
			fprintf(stderr, "%s: the settings file could not be written\n",
				argv[0]);
			return 1;
		}
		return 0;
	}

	return usage(argv[0]);
}
