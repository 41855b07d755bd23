// The demo's tools against a server whose titles carry control characters:
// the lookup demo and the CD file system's list print them safely for a
// terminal, while the files and names keep the titles as they came.

#include <string>

#include <gtest/gtest.h>

#include "CdfsDaemon.h"
#include "LookupFixture.h"

namespace {

const char* const kLookupDemo = TL_BINARY_DIR "/tools/lookupdemo/lookupdemo";


// Whether the text holds nothing that a terminal would take for a command.
::testing::AssertionResult
printable(const std::string& text)
{
	for (size_t i = 0; i < text.size(); i++) {
		unsigned char byte = (unsigned char)text[i];
		bool control = (byte < 0x20 && byte != '\n' && byte != '\t')
			|| byte == 0x7f
			|| (byte == 0xc2 && i + 1 < text.size()
				&& (unsigned char)text[i + 1] >= 0x80
				&& (unsigned char)text[i + 1] <= 0x9f);
		if (control || byte == 0x9b) {
			return ::testing::AssertionFailure()
				<< "byte " << (int)byte << " at " << i << " in:\n"
				<< text;
		}
	}
	return ::testing::AssertionSuccess();
}


TEST(LookupDemoTest, PrintsNoControlCharactersOfTheTitles)
{
	Watchdog watchdog(90, "LookupDemoTest");
	TestEnvironment environment;
	std::string database = environment.Path("cddb");
	make_folders(database + "/rock");
	// ESC sequences that clear the screen and set the window's title, BEL,
	// BS, DEL, and the C1 control U+009B as UTF-8 and as a raw byte.
	const std::string title = "Evil\x1b[2J / Album\x1b]0;owned\x07";
	write_file(database + "/rock/1a2b3c03",
		xmcd_record("1a2b3c03", title,
			{"Bell\x07\x08\x7f",
				"CSI\xc2\x9b"
				"31m",
				"Raw\x9b"
				"0m"}));
	CddbServer server(database);
	ASSERT_TRUE(server.Start()) << server.Error();

	CdfsDaemon daemon;
	ASSERT_TRUE(daemon.Start()) << daemon.Error();
	int status = -1;
	std::string cdfs = CdfsDaemon::Binary();
	std::string mounted = run_command(cdfs
			+ " mount --frames 150,18000,36000"
			  " --leadout 51040 --id 1a2b3c03 2>&1",
		&status);
	ASSERT_EQ(status, 0) << mounted;

	std::string output = run_command(std::string(kLookupDemo) + " --host "
			+ server.Address() + " --format '%n %t' --seconds 30 2>&1",
		&status);
	EXPECT_EQ(status, 0) << output;
	EXPECT_TRUE(printable(output));
	EXPECT_NE(output.find("CD Title is 'Evil?[2J / Album?]0;owned?'\n"),
		std::string::npos)
		<< output;
	EXPECT_NE(output.find("  01 Bell???\n"), std::string::npos) << output;
	EXPECT_NE(output.find("  02 CSI?31m\n"), std::string::npos) << output;

	std::string listed = run_command(cdfs + " list 2>&1", &status);
	EXPECT_EQ(status, 0) << listed;
	EXPECT_TRUE(printable(listed));
	// The list escapes what is no text, so that each disc is one line.
	EXPECT_NE(listed.find("\tEvil\\x1b[2J - Album\\x1b]0;owned\\x07\t"),
		std::string::npos)
		<< listed;

	// The names keep what the lookup made of the titles.
	std::string volume = environment.DataHome()
		+ "/volumes/Evil\x1b[2J - Album\x1b]0;owned\x07";
	EXPECT_EQ(access((volume + "/cdda/01 Bell\x07\x08\x7f").c_str(), F_OK), 0);
	EXPECT_EQ(access((volume
						 + "/cdda/02 CSI\xc2\x9b"
						   "31m")
						 .c_str(),
				  F_OK),
		0);
	EXPECT_EQ(access((volume
						 + "/cdda/03 Raw\xc2\x9b"
						   "0m")
						 .c_str(),
				  F_OK),
		0);
	EXPECT_EQ(read_file(
				  environment.ConfigHome() + "/" + kRecordFolder + "/1a2b3c03"),
		title
			+ "\nBell\x07\x08\x7f\nCSI\xc2\x9b"
			  "31m\nRaw\xc2\x9b"
			  "0m\n");
	EXPECT_TRUE(daemon.Stop()) << daemon.Log();
}

} // namespace
