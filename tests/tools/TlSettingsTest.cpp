#include <filesystem>
#include <string>

#include <Message.h>

#include <gtest/gtest.h>

#include "Settings.h"
#include "SettingsFile.h"
#include "SettingsKeys.h"
#include "TestEnvironment.h"

namespace {

const char* const kTool = TL_BINARY_DIR "/tools/settings/tlsettings";


// Runs the tool with arguments (and a line of standard input), answering
// its exit status; what it printed goes to `output`.
int
tool(const std::string& arguments, std::string* output = nullptr,
	const std::string& input = "")
{
	std::string command = std::string(kTool) + " " + arguments + " 2>/dev/null";
	if (!input.empty())
		command = "printf '%s\\n' '" + input + "' | " + command;
	int status;
	std::string text = run_command(command, &status);
	if (output != nullptr)
		*output = text;
	return status;
}

} // namespace


TEST(TlSettingsTest, SetsReadsAndNeverPrintsThePassword)
{
	TestEnvironment environment;
	EXPECT_EQ(0, tool("set cddb_host string cddb.example.org"));
	EXPECT_EQ(0, tool("set firewall_port int16 1080"));
	EXPECT_EQ(0, tool("set use_firewall bool true"));
	EXPECT_EQ(0, tool("set firewall_pass string -", nullptr, "hunter2"));

	std::string output;
	EXPECT_EQ(0, tool("get firewall_port", &output));
	EXPECT_EQ("1080\n", output);
	EXPECT_EQ(0, tool("list", &output));
	EXPECT_NE(std::string::npos,
		output.find("cddb_host = \"cddb.example.org\""));
	EXPECT_NE(std::string::npos, output.find("use_firewall = true"));
	EXPECT_NE(std::string::npos, output.find("firewall_pass = (set)"));
	EXPECT_EQ(std::string::npos, output.find("hunter2"));
	// Without a Secret Service the password stays in the owner-only file.
	EXPECT_NE(std::string::npos,
		read_file(environment.ConfigHome() + "/" + kSettingsFolder + "/"
			+ kSettingsFile)
			.find("hunter2"));
}


TEST(TlSettingsTest, RefusesWhatTheStoreWouldIgnore)
{
	TestEnvironment environment;
	ASSERT_EQ(0, tool("set enabled bool true"));
	const char* refused[] = {
		"set enabled string yes", // the key holds a bool
		"set enabled bool maybe",
		"set firewall_port int16 12x",
		"set console_window rect 1,2,3",
		"set key float 1",
		"get missing",
		"unknown",
	};
	for (const char* arguments : refused)
		EXPECT_NE(0, tool(arguments)) << arguments;
	std::string output;
	EXPECT_EQ(0, tool("get enabled", &output));
	EXPECT_EQ("true\n", output);
}


namespace {

// Runs the tool with a shell-quoted argument string and standard input from
// a file of exact bytes; answers the exit status, with what it printed on
// standard error in `errors`.
int
tool_with_input(const std::string& arguments, const std::string& inputFile,
	std::string* errors)
{
	std::string command = std::string(kTool) + " " + arguments + " <"
		+ inputFile + " 2>&1 >/dev/null";
	int status;
	*errors = run_command(command, &status);
	return status;
}

} // namespace


// What the store would cut, wrap or drop is refused with a reason and
// status 2, and nothing is stored; what is taken reads back as given.
TEST(TlSettingsTest, RefusesWhatItCannotStoreWhole)
{
	TestEnvironment environment;
	const std::string input = environment.Path("input");
	const std::string longKey(300, 'k');
	const std::string longValue(10000, 'v');

	const struct {
		const char* what;
		std::string arguments;
		std::string stdinBytes;
	} refused[] = {
		{"a value longer than a line", "set cddb_host string -",
			longValue + "\n"},
		{"a value on the command line as long",
			"set cddb_host string " + longValue, ""},
		{"a NUL byte in the value", "set cddb_host string -",
			std::string("cddb\0.example.org\n", 18)},
		{"an int16 beyond its range", "set width int16 32768", ""},
		{"an int16 below its range", "set width int16 -32769", ""},
		{"an int32 beyond its range", "set count int32 99999999999", ""},
		{"NaN in a frame", "set console_window rect nan,0,10,10", ""},
		{"an infinity in a frame", "set console_window rect 0,inf,10,10", ""},
		{"a frame with more after it", "set console_window rect 0,0,10,10x",
			""},
		{"an empty key", "set '' string value", ""},
		{"a key no field can be named by", "set " + longKey + " string value",
			""},
		{"a known key with another type", "set cddb_host int32 5", ""},
	};
	for (const auto& c : refused) {
		SCOPED_TRACE(c.what);
		write_file(input, c.stdinBytes);
		std::string errors;
		EXPECT_EQ(2, tool_with_input(c.arguments, input, &errors));
		EXPECT_FALSE(errors.empty());
		EXPECT_FALSE(std::filesystem::exists(environment.ConfigHome() + "/"
			+ kSettingsFolder + "/" + kSettingsFile))
			<< "nothing stored";
	}

	const struct {
		std::string arguments;
		std::string stdinBytes;
		const char* key;
		std::string shown;
	} taken[] = {
		{"set cddb_host string -", std::string(4095, 'h') + "\r\n", "cddb_host",
			"\"" + std::string(4095, 'h') + "\"\n"},
		{"set width int16 -32768", "", "width", "-32768\n"},
		{"set count int32 2147483647", "", "count", "2147483647\n"},
		{"set console_window rect 1.5,2,300,400", "", "console_window",
			"1.5,2,300,400\n"},
		{"set " + std::string(255, 'k') + " bool true", "", nullptr, "true\n"},
	};
	for (const auto& c : taken) {
		SCOPED_TRACE(c.arguments.substr(0, 40));
		write_file(input, c.stdinBytes);
		std::string errors;
		EXPECT_EQ(0, tool_with_input(c.arguments, input, &errors)) << errors;
		std::string output;
		std::string key = c.key != nullptr ? c.key : std::string(255, 'k');
		EXPECT_EQ(0, tool("get " + key, &output));
		EXPECT_EQ(c.shown, output);
	}
}


// A damaged settings file: the tool says so on standard error, works with
// what could be read, and the damaged file stays aside.
TEST(TlSettingsTest, SaysWhenTheFileIsDamaged)
{
	TestEnvironment environment;
	ASSERT_EQ(0, tool("set cddb_host string cddb.example.org"));
	ASSERT_EQ(0, tool("set firewall_port int16 1080"));
	const std::string file = environment.ConfigHome() + "/" + kSettingsFolder
		+ "/" + kSettingsFile;
	std::string bytes = read_file(file);
	write_file(file, bytes.substr(0, bytes.size() - 3));

	const std::string input = environment.Path("input");
	write_file(input, "");
	std::string errors;
	EXPECT_EQ(0, tool_with_input("list", input, &errors));
	EXPECT_NE(std::string::npos, errors.find("is damaged")) << errors;
	EXPECT_NE(std::string::npos, errors.find("1 settings read from it"))
		<< errors;
	EXPECT_EQ(bytes.substr(0, bytes.size() - 3), read_file(file + ".damaged"));
	std::string output;
	EXPECT_EQ(0, tool("get cddb_host", &output));
	EXPECT_EQ("\"cddb.example.org\"\n", output);
	EXPECT_EQ(0, tool_with_input("list", input, &errors));
	EXPECT_EQ("", errors) << "said once";
}


namespace {

// A value of the key's type other than what a missing key reads as.
std::string
sample_value(const SettingsKey& key)
{
	switch (key.type) {
		case B_STRING_TYPE:
			return "walk.example.org";
		case B_BOOL_TYPE:
			return strcmp(key.missing, "true") == 0 ? "false" : "true";
		case B_INT32_TYPE:
			return "2";
		case B_INT16_TYPE:
			return "1080";
		default:
			return "1,2,300,400";
	}
}


// What the program's store reads for the key, in the tool's text form.
std::string
store_text(Settings* settings, const SettingsKey& key)
{
	char buffer[128];
	switch (key.type) {
		case B_STRING_TYPE:
			return settings->GetString(key.name).String();
		case B_BOOL_TYPE:
			return settings->GetBool(key.name) ? "true" : "false";
		case B_INT32_TYPE:
			return std::to_string(settings->GetInt32(key.name));
		case B_INT16_TYPE:
			return std::to_string(settings->GetInt16(key.name));
		default: {
			BRect rect = settings->GetRect(key.name);
			snprintf(buffer, sizeof(buffer), "%g,%g,%g,%g", rect.left, rect.top,
				rect.right, rect.bottom);
			return buffer;
		}
	}
}


// Loads the store, reads it and lets it go again.
std::string
stored(const SettingsKey& key)
{
	Settings::Initialize(kSettingsFolder, kSettingsFile);
	Settings* settings = Settings::get_settings();
	EXPECT_NE(nullptr, settings);
	std::string text = settings != nullptr ? store_text(settings, key) : "";
	Settings::Save();
	EXPECT_EQ(nullptr, Settings::get_settings());
	return text;
}

} // namespace


// Every key of the program's table: a missing one reads as the table says,
// the tool takes it with its own type alone (a value its own check refuses
// is refused with the check's reason), and the program's store reads what
// the tool stored.
TEST(TlSettingsTest, TakesEveryKeyOfTheTableAsTheProgramReadsIt)
{
	TestEnvironment environment;
	for (int32 i = 0; i < kSettingsKeyCount; i++) {
		const SettingsKey& key = kSettingsKeys[i];
		SCOPED_TRACE(key.name);
		const char* word = settings_type_word(key.type);
		ASSERT_NE(nullptr, word);
		EXPECT_EQ(key.missing, stored(key));

		const std::string input = environment.Path("input");
		write_file(input, "");
		std::string errors;
		for (const char* other : {"string", "bool", "int32", "int16", "rect"}) {
			if (strcmp(other, word) == 0)
				continue;
			EXPECT_EQ(2,
				tool_with_input("set " + std::string(key.name) + " " + other
						+ " 1",
					input, &errors))
				<< other;
			EXPECT_NE(std::string::npos,
				errors.find(std::string("holds a ") + word + " value"))
				<< errors;
		}

		std::string value = sample_value(key);
		BString checked(value.c_str());
		const char* refused = key.check != NULL ? key.check(&checked) : NULL;
		int status = tool_with_input("set " + std::string(key.name) + " " + word
				+ " '" + value + "'",
			input, &errors);
		if (refused != NULL) {
			EXPECT_EQ(2, status);
			EXPECT_NE(std::string::npos, errors.find(refused)) << errors;
			EXPECT_EQ(key.missing, stored(key));
			continue;
		}
		EXPECT_EQ(0, status) << errors;
		EXPECT_EQ(checked.String(), stored(key));
	}
}


// Values and names from the file are shown on one line each, without the
// control characters a terminal would obey.
TEST(TlSettingsTest, ListShowsEverySettingOnOneLineOfPrintableText)
{
	TestEnvironment environment;
	BMessage forged;
	// A message of the test's own takes every field.
	(void)forged.AddString(kCddbHostKey,
		"cddb.example.org\"\ncddb_host = \"evil.example.org");
	(void)forged.AddString(kFirewallHostKey, "\x1b]0;title\x07proxy\x1b[2J");
	(void)forged.AddBool("odd\nname", true);
	const std::string folder = environment.ConfigHome() + "/" + kSettingsFolder;
	make_folders(folder);
	std::string bytes(forged.FlattenedSize(), '\0');
	ASSERT_EQ(B_OK, forged.Flatten(&bytes[0], bytes.size()));
	write_file(folder + "/" + kSettingsFile, bytes);

	std::string output;
	ASSERT_EQ(0, tool("list", &output));
	EXPECT_EQ("cddb_host = \"cddb.example.org\"?cddb_host = "
			  "\"evil.example.org\"\n"
			  "firewall_host = \"?]0;title?proxy?[2J\"\n"
			  "odd?name = true\n",
		output);
	EXPECT_EQ(0, tool("get firewall_host", &output));
	EXPECT_EQ("\"?]0;title?proxy?[2J\"\n", output);
}


// The keys with values of their own: a port as the settings window stores
// it, the firewall types the window offers; and messages that say what a
// value or a type word must be.
TEST(TlSettingsTest, KeysTakeOnlyTheValuesTheProgramOffers)
{
	TestEnvironment environment;
	const std::string input = environment.Path("input");
	write_file(input, "");
	const struct {
		const char* arguments;
		int status;
		const char* shown; // by get, when taken; else a part of the message
	} cases[] = {
		{"set firewall_port int16 1", 0, "1\n"},
		{"set firewall_port int16 32767", 0, "32767\n"},
		{"set firewall_port int16 40000", 0, "-25536\n"},
		{"set firewall_port int16 65535", 0, "-1\n"},
		{"set firewall_port int16 0", 2, "a port is a number from 1 to 65535"},
		{"set firewall_port int16 -1080", 2,
			"a port is a number from 1 to 65535"},
		{"set firewall_port int16 65536", 2,
			"a port is a number from 1 to 65535"},
		{"set firewall_port int16 12x", 2,
			"a port is a number from 1 to 65535"},
		{"set firewall_type int32 1", 0, "1\n"},
		{"set firewall_type int32 2", 0, "2\n"},
		{"set firewall_type int32 0", 2,
			"the firewall type is 1 (SOCKS 5) or 2 (HTTP proxy)"},
		{"set firewall_type int32 3", 2,
			"the firewall type is 1 (SOCKS 5) or 2 (HTTP proxy)"},
		{"set cddb_email string joe@example.org", 0, "\"joe@example.org\"\n"},
		{"set cddb_email string ''", 0, "\"\"\n"},
		{"set cddb_email string joe.example.org", 2,
			"an e-mail address is local@domain"},
		{"set cddb_email string 'joe smith@example.org'", 2,
			"an e-mail address is local@domain"},
		{"set cddb_email string joe@", 2, "an e-mail address is local@domain"},
		{"set enabled bool maybe", 2,
			"\"maybe\" is not a bool value: true or false"},
		{"set width int16 x", 2,
			"\"x\" is not an int16 value: a whole number from -32768 to 32767"},
		{"set frame rect 1,2", 2, "\"1,2\" is not a rect value: four numbers"},
		{"set key '' 1", 2,
			"\"\" is not a type: string, bool, int32, int16 or rect"},
		{"set key float 1", 2,
			"\"float\" is not a type: string, bool, int32, int16 or rect"},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.arguments);
		std::string errors;
		EXPECT_EQ(c.status, tool_with_input(c.arguments, input, &errors))
			<< errors;
		if (c.status != 0) {
			EXPECT_NE(std::string::npos, errors.find(c.shown)) << errors;
			continue;
		}
		std::string key = std::string(c.arguments).substr(4);
		key = key.substr(0, key.find(' '));
		std::string output;
		EXPECT_EQ(0, tool("get " + key, &output));
		EXPECT_EQ(c.shown, output);
	}
}


// Twenty runs at once, with this process saving its own store over and
// over among them: each run and each save keeps what the others stored.
TEST(TlSettingsTest, RunsAtOnceKeepEveryOthersKeys)
{
	Watchdog watchdog(60);
	TestEnvironment environment;
	const std::string done = environment.Path("done");
	const std::string failures = environment.Path("failures");
	std::string command = "(for i in $(seq 1 20); do (" + std::string(kTool)
		+ " set key$i int32 $i >/dev/null 2>&1 || echo \"key$i: $?\") & done; "
		  "wait) >"
		+ failures + " 2>&1; touch " + done + " &";
	ASSERT_EQ(0, system(command.c_str()));
	int32 saves = 0;
	while (!std::filesystem::exists(done)) {
		Settings::Initialize(kSettingsFolder, kSettingsFile);
		Settings* settings = Settings::get_settings();
		ASSERT_NE(nullptr, settings);
		settings->SetInt32("mine", ++saves);
		Settings::Save();
		ASSERT_EQ(nullptr, Settings::get_settings())
			<< Settings::TakeReport().String();
	}
	EXPECT_EQ("", read_file(failures));

	Settings::Initialize(kSettingsFolder, kSettingsFile);
	Settings* settings = Settings::get_settings();
	ASSERT_NE(nullptr, settings);
	for (int32 i = 1; i <= 20; i++) {
		std::string key = "key" + std::to_string(i);
		EXPECT_EQ(i, settings->GetInt32(key.c_str())) << key;
	}
	EXPECT_EQ(saves, settings->GetInt32("mine"));
	Settings::Save();
}
