#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "SettingsFile.h"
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
		{"an int16 beyond its range", "set firewall_port int16 70000", ""},
		{"an int16 below its range", "set firewall_port int16 -32769", ""},
		{"an int32 beyond its range", "set firewall_type int32 99999999999",
			""},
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
		{"set firewall_port int16 -32768", "", "firewall_port", "-32768\n"},
		{"set firewall_type int32 2147483647", "", "firewall_type",
			"2147483647\n"},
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
