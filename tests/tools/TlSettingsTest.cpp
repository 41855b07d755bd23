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
