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

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <Rect.h>
#include <String.h>

#include "Settings.h"
#include "SettingsFile.h"
#include "SettingsKeys.h"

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


bool
read_value(const char* argument, BString* value)
{
	if (strcmp(argument, "-") != 0) {
		*value = argument;
		return true;
	}
	char line[4096];
	if (fgets(line, sizeof(line), stdin) == NULL)
		return false;
	line[strcspn(line, "\r\n")] = '\0';
	*value = line;
	return true;
}


bool
set_value(Settings* settings, const char* key, const char* type,
	const char* text)
{
	char* end = NULL;
	if (strcmp(type, "string") == 0) {
		settings->SetString(key, text);
	} else if (strcmp(type, "bool") == 0) {
		if (strcmp(text, "true") != 0 && strcmp(text, "false") != 0)
			return false;
		settings->SetBool(key, strcmp(text, "true") == 0);
	} else if (strcmp(type, "int32") == 0 || strcmp(type, "int16") == 0) {
		long number = strtol(text, &end, 10);
		if (end == text || *end != '\0')
			return false;
		if (type[3] == '3')
			settings->SetInt32(key, (int32)number);
		else
			settings->SetInt16(key, (int16)number);
	} else if (strcmp(type, "rect") == 0) {
		float left, top, right, bottom;
		if (sscanf(text, "%f,%f,%f,%f", &left, &top, &right, &bottom) != 4)
			return false;
		settings->SetRect(key, BRect(left, top, right, bottom));
	} else
		return false;
	return true;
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
		// The store keeps a key's type: another type would change nothing.
		static const struct {
			const char* name;
			type_code type;
		} kTypes[] = {{"string", B_STRING_TYPE}, {"bool", B_BOOL_TYPE},
			{"int32", B_INT32_TYPE}, {"int16", B_INT16_TYPE},
			{"rect", B_RECT_TYPE}};
		type_code stored;
		if (settings->GetInfo(argv[2], &stored) == B_OK) {
			for (const auto& known : kTypes) {
				if (strcmp(known.name, argv[3]) == 0 && known.type != stored) {
					fprintf(stderr, "%s: \"%s\" holds another type\n", argv[0],
						argv[2]);
					return 2;
				}
			}
		}
		BString value;
		if (!read_value(argv[4], &value)
			|| !set_value(settings, argv[2], argv[3], value.String())) {
			fprintf(stderr, "%s: \"%s\" is not a %s value\n", argv[0],
				strcmp(argv[2], kFirewallPasswordKey) == 0 ? "(the password)"
														   : value.String(),
				argv[3]);
			return 2;
		}
		Settings::Save();
		if (Settings::get_settings() != NULL) {
			fprintf(stderr, "%s: the settings file could not be written\n",
				argv[0]);
			return 1;
		}
		return 0;
	}

	return usage(argv[0]);
}
