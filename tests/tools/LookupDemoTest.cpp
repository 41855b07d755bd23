// The lookup demo against a server whose titles carry control characters:
// what it prints is safe for a terminal, while the files and names keep
// the titles as they came.

#include <string>

#include <gtest/gtest.h>

#include "../tracklore/lookup/LookupFixture.h"

namespace {

const char* const kLookupDemo = TL_BINARY_DIR "/tools/lookupdemo/lookupdemo";


TEST(LookupDemoTest, PrintsNoControlCharactersOfTheTitles)
{
	Watchdog watchdog(60, "LookupDemoTest");
	TestEnvironment environment;
	std::string database = environment.Path("cddb");
	make_folders(database + "/rock");
	// ESC sequences that clear the screen and set the window's title, BEL,
	// BS, DEL, and the C1 control U+009B as UTF-8 and as a raw byte.
	const std::string title = "Evil\x1b[2J / Album\x1b]0;owned\x07";
	write_file(database + "/rock/1a2b3c03", xmcd_record("1a2b3c03", title,
		{"Bell\x07\x08\x7f", "CSI\xc2\x9b" "31m", "Raw\x9b" "0m"}));
	CddbServer server(database);
	ASSERT_TRUE(server.Start()) << server.Error();

	make_folders(environment.ConfigHome() + "/" + kToDoFolder);
	CDFS_TOC toc = example_toc();
	write_file(environment.ConfigHome() + "/" + kToDoFolder + "/1a2b3c03",
		std::string((const char*)&toc, sizeof(toc)));
	mount_volume(environment, "Audio CD", toc.disc_id, 3);

	int status = -1;
	std::string output = run_command(std::string(kLookupDemo) + " --host "
		+ server.Address() + " --format '%n %t' --seconds 30 2>&1", &status);
	EXPECT_EQ(status, 0) << output;
	for (char c : output) {
		unsigned char byte = (unsigned char)c;
		EXPECT_TRUE(byte >= 0x20 || byte == '\n' || byte == '\t')
			<< "control character " << (int)byte << " in:\n" << output;
		EXPECT_NE(byte, 0x7f) << output;
		EXPECT_NE(byte, 0x9b) << output;
	}
	EXPECT_NE(output.find("CD Title is 'Evil?[2J / Album?]0;owned?'\n"),
		std::string::npos) << output;
	EXPECT_NE(output.find("  01 Bell???\n"), std::string::npos) << output;
	EXPECT_NE(output.find("  02 CSI?31m\n"), std::string::npos) << output;

	// The names keep what the lookup made of the titles.
	std::string volume = environment.DataHome() + "/volumes/Evil\x1b[2J - Album\x1b]0;owned\x07";
	EXPECT_EQ(access((volume + "/cdda/01 Bell\x07\x08\x7f").c_str(), F_OK), 0);
	EXPECT_EQ(access((volume + "/cdda/02 CSI\xc2\x9b" "31m").c_str(), F_OK), 0);
	EXPECT_EQ(access((volume + "/cdda/03 Raw\xc2\x9b" "0m").c_str(), F_OK), 0);
	EXPECT_EQ(read_file(environment.ConfigHome() + "/" + kRecordFolder + "/1a2b3c03"),
		title + "\nBell\x07\x08\x7f\nCSI\xc2\x9b" "31m\nRaw\xc2\x9b" "0m\n");
}

}	// namespace
