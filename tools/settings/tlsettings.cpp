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
// with another type than its own or a value its key does not take) is
// refused with status 2, and a value is reported stored only once it reads
// back as given. The program's keys, their types and the values they take
// are the key table's (SettingsKeys.h).
//
// Exit statuses: 0 done; 1 no such setting, or the settings file could not
// be read or written; 2 a wrong command or a value refused.

#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include <Rect.h>
#include <String.h>

#include "Settings.h"
#include "SettingsFile.h"
#include "SettingsKeys.h"
#include "host/GLibThreadSanitizer.h"
#include "host/TerminalText.h"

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


// Text from the file or the command line as one line of a terminal: no
// control character reaches it, and a line break cannot start a line that
// looks like another setting.
std::string
one_line(const char* text)
{
	std::string line = host_printable_text(text);
	for (char& c : line) {
		if (c == '\n')
			c = '?';
	}
	return line;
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
			text << "\"" << one_line(settings->GetString(key).String()).c_str()
				 << "\"";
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


// What a text of the type must be, for the message that refuses one.
const char*
type_problem(type_code type)
{
	switch (type) {
		case B_BOOL_TYPE:
			return "is not a bool value: true or false";
		case B_INT32_TYPE:
			return "is not an int32 value: a whole number from -2147483648 to "
				   "2147483647";
		case B_INT16_TYPE:
			return "is not an int16 value: a whole number from -32768 to "
				   "32767";
		case B_RECT_TYPE:
			return "is not a rect value: four numbers, left,top,right,bottom";
		default:
			return "is not a value of its type";
	}
}


enum set_result {
	kStored,
	kNotOfTheType,
	kNotStored
};


// Stores the text as a value of the type and reads it back: kStored only
// when the store now holds exactly what was asked for.
set_result
set_value(Settings* settings, const char* key, type_code type, const char* text)
{
	bool stored = false;
	int64 number;
	switch (type) {
		case B_STRING_TYPE:
			settings->SetString(key, text);
			stored = settings->HasString(key)
				&& settings->GetString(key) == text;
			break;
		case B_BOOL_TYPE: {
			bool value;
			if (!parse_settings_bool(text, &value))
				return kNotOfTheType;
			settings->SetBool(key, value);
			stored = settings->HasBool(key) && settings->GetBool(key) == value;
			break;
		}
		case B_INT32_TYPE:
			if (!parse_settings_integer(text, INT32_MIN, INT32_MAX, &number))
				return kNotOfTheType;
			settings->SetInt32(key, (int32)number);
			stored = settings->HasInt32(key)
				&& settings->GetInt32(key) == number;
			break;
		case B_INT16_TYPE:
			if (!parse_settings_integer(text, INT16_MIN, INT16_MAX, &number))
				return kNotOfTheType;
			settings->SetInt16(key, (int16)number);
			stored = settings->HasInt16(key)
				&& settings->GetInt16(key) == number;
			break;
		case B_RECT_TYPE: {
			BRect rect;
			if (!parse_settings_rect(text, &rect))
				return kNotOfTheType;
			settings->SetRect(key, rect);
			stored = settings->HasRect(key) && settings->GetRect(key) == rect;
			break;
		}
		default:
			return kNotOfTheType;
	}
	return stored ? kStored : kNotStored;
}


// What went wrong with the settings file, for the user.
void
print_report(const char* program)
{
	BString report = Settings::TakeReport();
	if (report.Length() > 0)
		fprintf(stderr, "%s: %s\n", program, report.String());
}


int
set_command(const char* program, Settings* settings, const char* key,
	const char* typeWord, const char* argument)
{
	std::string shownKey = one_line(key);
	if (const char* problem = key_problem(key)) {
		fprintf(stderr, "%s: %s cannot be stored\n", program, problem);
		return 2;
	}
	type_code type = settings_type(typeWord);
	if (type == 0) {
		fprintf(stderr,
			"%s: \"%s\" is not a type: string, bool, int32, int16 or rect\n",
			program, one_line(typeWord).c_str());
		return 2;
	}
	const SettingsKey* row = find_settings_key(key);
	if (row != NULL && row->type != type) {
		fprintf(stderr, "%s: \"%s\" holds a %s value\n", program,
			shownKey.c_str(), settings_type_word(row->type));
		return 2;
	}
	BString value;
	const char* problem = NULL;
	if (!read_value(argument, &value, &problem)) {
		fprintf(stderr, "%s: \"%s\" not stored: %s\n", program,
			shownKey.c_str(), problem);
		return 2;
	}
	if (row != NULL && row->check != NULL) {
		if (const char* refused = row->check(&value)) {
			fprintf(stderr, "%s: \"%s\" not stored: %s\n", program,
				shownKey.c_str(), refused);
			return 2;
		}
	}
	std::string shownValue = strcmp(key, kFirewallPasswordKey) == 0
		? std::string("(the password)")
		: "\"" + one_line(value.String()) + "\"";
	switch (set_value(settings, key, type, value.String())) {
		case kStored:
			break;
		case kNotOfTheType:
			fprintf(stderr, "%s: %s %s\n", program, shownValue.c_str(),
				type_problem(type));
			return 2;
		case kNotStored:
			fprintf(stderr, "%s: \"%s\" could not be stored\n", program,
				shownKey.c_str());
			print_report(program);
			return 2;
	}
	Settings::Save();
	if (Settings::get_settings() != NULL) {
		print_report(program);
		fprintf(stderr, "%s: the settings file could not be written\n",
			program);
		return 1;
	}
	return 0;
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
			printf("%s = %s\n", one_line(name).c_str(),
				value_text(settings, name, type).String());
		}
		return 0;
	}

	if (strcmp(argv[1], "get") == 0 && argc == 3) {
		type_code type;
		if (settings->GetInfo(argv[2], &type) != B_OK) {
			fprintf(stderr, "%s: no setting \"%s\"\n", argv[0],
				one_line(argv[2]).c_str());
			return 1;
		}
		printf("%s\n", value_text(settings, argv[2], type).String());
		return 0;
	}

	if (strcmp(argv[1], "set") == 0 && argc == 5)
		return set_command(argv[0], settings, argv[2], argv[3], argv[4]);

	return usage(argv[0]);
}
