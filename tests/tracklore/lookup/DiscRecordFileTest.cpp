// The disc record file and the CD Player file written from a "cddb read"
// answer: their lines, attributes and type, continued values, text that is
// not UTF-8, and answers that are not records.

#include <NodeInfo.h>

#include <filesystem>

#include "DiscRecord.h"
#include "LookupFixture.h"
#include "host/HostFaults.h"


namespace {

// A complete two-track answer: status line, comment line, keyword lines and the closing '.'. Its
// disc id equals the default discId of Write(), and the tests that store it expect "Artist /
// Album\nOne\nTwo\n", so the DISCID, EXTD, EXTT and PLAYORDER lines must add nothing to the
// titles.
const char* const
	kExampleReply = "210 rock 1a2b3c4d CD database entry follows\r\n"
					"# xmcd\r\n"
					"DISCID=1a2b3c4d\r\n"
					"DTITLE=Artist / Album\r\n"
					"TTITLE0=One\r\n"
					"TTITLE1=Two\r\n"
					"EXTD=\r\n"
					"EXTT0=\r\n"
					"EXTT1=\r\n"
					"PLAYORDER=\r\n"
					".\r\n";


std::string
read_attribute(const std::string& path, const char* name, type_code type)
{
	BNode node(path.c_str());
	char buffer[8192];
	ssize_t size = node.ReadAttr(name, type, 0, buffer, sizeof(buffer));
	return size < 0 ? "<none>" : std::string(buffer, size);
}


class DiscRecordFileTest : public LookupTest {
protected:
	// Writes both files from a reply in a reply buffer, as the dialogue
	// hands it over; answers the two results.
	std::pair<int32, int32> Write(const std::string& reply,
		long discId = 0x1a2b3c4d, long playerKey = 42)
	{
		// snprintf bounds the text to the size of a real reply buffer, so a longer test reply
		// arrives cut, as a received one would. Both writers then get the same buffer in turn: if
		// the first altered the text, the second file would show it.
		char buffer[kReplySize + 1] = {};
		snprintf(buffer, sizeof(buffer), "%s", reply.c_str());
		int32 record = Looper()->CreateCddaFsFile(buffer, discId);
		int32 player = Looper()->CreateCdPlayerFile(buffer, playerKey);
		return {record, player};
	}

	std::string RecordFile(const char* name = "1a2b3c4d")
	{
		return RecordFolder() + "/" + name;
	}

	// The name is the player key in eight hex digits: the default key 42 is 0x2a, hence
	// "0000002a".
	std::string PlayerFile(const char* name = "0000002a")
	{
		return fEnvironment.Home() + "/cd/" + name;
	}
};

} // namespace


TEST_F(DiscRecordFileTest, WritesTheTitlesOfTheExampleRecord)
{
	Watchdog watchdog(30);
	EXPECT_EQ(Write(kExampleReply), std::make_pair(0, 0));

	const std::string titles = "Artist / Album\nOne\nTwo\n";
	EXPECT_EQ(read_file(RecordFile()), titles);
	// The title is printed once although both writers ran on the reply, so only one of them may
	// announce it.
	EXPECT_EQ(ConsoleText(), "CD Title is 'Artist / Album'\n");

	EXPECT_EQ(read_file(PlayerFile()), titles);
	EXPECT_EQ(read_attribute(PlayerFile(), kTrackListAttribute, B_STRING_TYPE),
		titles);
	// Key 42 as a little-endian int32: 0x2a, then three zero bytes. The explicit length 4 is
	// needed because a string built from the literal alone would end at the first zero.
	EXPECT_EQ(read_attribute(PlayerFile(), kPlayerKeyAttribute, B_INT32_TYPE),
		std::string("\x2a\0\0\0", 4));
	BNode node(PlayerFile().c_str());
	BNodeInfo info(&node);
	char type[256] = {};
	EXPECT_EQ(info.GetType(type), B_OK);
	EXPECT_STREQ(type, kCdPlayerFileType);
}


TEST_F(DiscRecordFileTest, TakesTheTitleLinesAsTheRecordHasThem)
{
	Watchdog watchdog(30);
	const std::string
		status = "210 rock 1a2b3c4d CD database entry follows\r\n";
	// Each record is appended to the status line; titles is expected in both files and in the
	// track list attribute. Adjacent lines with one keyword are joined without a separator: "Part
	// one" and " and part two" keep the blank that the second brings. An EXTT0 line between two
	// TTITLE0 lines makes them two titles. A value starts after the first '=', so "TTITLE0=a=b"
	// gives "a=b". A last line without a line end is dropped, since it may be incomplete.
	struct {
		const char* name;
		std::string record;
		std::string titles;
		std::string printed;
	} cases[] = {
		{"empty track title",
			"DTITLE=A / B\r\nTTITLE0=x\r\nTTITLE1=\r\nTTITLE2=z\r\n",
			"A / B\nx\n\nz\n", "CD Title is 'A / B'\n"},
		{"continued values joined as they stand",
			"DTITLE=Part one\r\nDTITLE= and part "
			"two\r\nTTITLE0=Lo\r\nTTITLE0=ng\r\n"
			"TTITLE1=Next\r\n",
			"Part one and part two\nLong\nNext\n",
			"CD Title is 'Part one and part two'\n"},
		{"same keyword apart is not a continuation",
			"TTITLE0=a\r\nEXTT0=\r\nTTITLE0=b\r\n", "a\nb\n", ""},
		{"out of order stays in line order",
			"TTITLE1=second\r\nTTITLE0=first\r\n", "second\nfirst\n", ""},
		{"keyword without '='", "DTITLE\r\nTTITLE0=a=b\r\n", "\na=b\n",
			"CD Title is ''\n"},
		{"ISO-8859-1 becomes UTF-8", "DTITLE=Caf\xe9 / Bl\xe5\r\n",
			"Caf\xc3\xa9 / Bl\xc3\xa5\n",
			"CD Title is 'Caf\xc3\xa9 / Bl\xc3\xa5'\n"},
		{"UTF-8 stays", "DTITLE=Caf\xc3\xa9\r\n", "Caf\xc3\xa9\n",
			"CD Title is 'Caf\xc3\xa9'\n"},
		{"no title lines", "DISCID=1\r\n.\r\n", "", ""},
		{"no closing '.', bare LF", "DTITLE=A\nTTITLE0=B\n", "A\nB\n",
			"CD Title is 'A'\n"},
		{"last line without line end", "DTITLE=A\r\nTTITLE0=B", "A\n",
			"CD Title is 'A'\n"},
		{"a value longer than a line buffer is kept whole",
			"DTITLE=A\r\nTTITLE0=" + std::string(2000, 'x')
				+ "\r\nTTITLE1=b\r\n",
			"A\n" + std::string(2000, 'x') + "\nb\n", "CD Title is 'A'\n"},
		{"a line cut by the end of the reply is dropped",
			"DTITLE=A\r\nTTITLE0=" + std::string(5000, 'x') + "\r\n", "A\n",
			"CD Title is 'A'\n"},
	};
	// The files of one case are still there when the next is written, so a case with shorter
	// titles also shows that nothing of the former text remains. The console text grows as well,
	// hence the comparison of only what follows the earlier length.
	for (const auto& test : cases) {
		std::string before = ConsoleText();
		EXPECT_EQ(Write(status + test.record), std::make_pair(0, 0))
			<< test.name;
		EXPECT_EQ(read_file(RecordFile()), test.titles) << test.name;
		EXPECT_EQ(read_file(PlayerFile()), test.titles) << test.name;
		EXPECT_EQ(read_attribute(PlayerFile(), kTrackListAttribute,
					  B_STRING_TYPE),
			test.titles)
			<< test.name;
		EXPECT_EQ(ConsoleText().substr(before.size()), test.printed)
			<< test.name;
	}
}


TEST_F(DiscRecordFileTest, RefusesAnAnswerThatIsNotARecord)
{
	Watchdog watchdog(30);
	// Only a reply that begins with status 210 is a record. The list of inexact matches (211) and
	// a page with 210 somewhere inside it must both be refused.
	for (const char* reply :
		{"401 rock 1a2b3c4d No such CD entry in database.\r\n",
			"211 Found inexact matches\r\nrock 1a2b3c4d x\r\n.\r\n",
			"202 No match\r\n", kNoAnswer, "", "<html>210</html>\r\n"}) {
		EXPECT_EQ(Write(reply), std::make_pair(-1, -1)) << reply;
	}
	// The refusal has to come before a file is made, or an empty file would pass for a stored
	// record.
	EXPECT_FALSE(Exists(RecordFile()));
	EXPECT_FALSE(Exists(PlayerFile()));
	// The CD Player folder is made whatever the answer.
	EXPECT_TRUE(Exists(fEnvironment.Home() + "/cd"));
	EXPECT_EQ(ConsoleText(), "");
}


TEST_F(DiscRecordFileTest, ASecondLookupReplacesBothFiles)
{
	Watchdog watchdog(30);
	// Key -1 has all 32 bits set and must give exactly eight digits, "ffffffff", even where long
	// has 64 bits.
	ASSERT_EQ(Write(kExampleReply, 0x1a2b3c4d, -1), std::make_pair(0, 0));
	// The new text has 4 bytes and the old one 23, so a file overwritten without being replaced or
	// truncated would keep a tail of old titles.
	ASSERT_EQ(Write("210 rock 1a2b3c4d\r\nDTITLE=New\r\n", 0x1a2b3c4d, -1),
		std::make_pair(0, 0));
	EXPECT_EQ(read_file(RecordFile()), "New\n");
	EXPECT_EQ(read_file(PlayerFile("ffffffff")), "New\n");
	EXPECT_EQ(read_attribute(PlayerFile("ffffffff"), kTrackListAttribute,
				  B_STRING_TYPE),
		"New\n");
	EXPECT_EQ(read_attribute(PlayerFile("ffffffff"), kPlayerKeyAttribute,
				  B_INT32_TYPE),
		std::string("\xff\xff\xff\xff", 4));
}


TEST_F(DiscRecordFileTest, ReportsAFolderThatIsMissing)
{
	Watchdog watchdog(30);
	// rmdir removes only an empty folder, so the record folder can go only once nothing is left in
	// it.
	rmdir(TodoFolder().c_str());
	rmdir(RecordFolder().c_str());
	char reply[kReplySize + 1];
	strcpy(reply, kExampleReply);
	// The result is the status of the failed open, not the -1 of an answer that is no record.
	// Unlike the CD Player folder, the record folder is not made by its writer.
	EXPECT_EQ(Looper()->CreateCddaFsFile(reply, 0x1a2b3c4d), B_ENTRY_NOT_FOUND);
	EXPECT_EQ(ConsoleText(),
		"Couldn't create CDDB file '" + RecordFile()
			+ "': No such file or directory\n");
}


// A plain file where the CD Player folder belongs: the lookup fails, and
// the console says why instead of leaving it to blame the server.
TEST_F(DiscRecordFileTest, NamesAPlainFileInThePlaceOfTheCdPlayerFolder)
{
	Watchdog watchdog(30);
	write_file(fEnvironment.Home() + "/cd", "not a folder");
	char reply[kReplySize + 1];
	strcpy(reply, kExampleReply);
	// The folder step fails before any file is tried, so the message names the folder and its
	// status becomes the result.
	EXPECT_EQ(Looper()->CreateCdPlayerFile(reply, 42), B_NOT_A_DIRECTORY);
	EXPECT_EQ(ConsoleText(),
		"Couldn't create folder '" + fEnvironment.Home()
			+ "/cd': Not a directory\n");
	EXPECT_EQ(read_file(fEnvironment.Home() + "/cd"), "not a folder");
}


// Files planted as links to files elsewhere: the links are replaced by the
// lookup's own files, and what they pointed at stays as it was.
TEST_F(DiscRecordFileTest, WritesNoFileThroughALink)
{
	Watchdog watchdog(30);
	// The CD Player writer would make this folder itself, but the link has to be in place before
	// it runs.
	make_folders(fEnvironment.Home() + "/cd");
	const std::string recordTarget = fEnvironment.Path("profile");
	const std::string playerTarget = fEnvironment.Path("notes");
	write_file(recordTarget, "export PATH=/usr/bin\n");
	write_file(playerTarget, "my notes\n");
	std::filesystem::create_symlink(recordTarget, RecordFile());
	std::filesystem::create_symlink(playerTarget, PlayerFile());

	EXPECT_EQ(Write(kExampleReply), std::make_pair(0, 0));
	EXPECT_EQ(read_file(recordTarget), "export PATH=/usr/bin\n");
	EXPECT_EQ(read_file(playerTarget), "my notes\n");
	// Attributes are written separately from the contents, so the target's unchanged text alone
	// would not show that they stayed off it.
	EXPECT_EQ(read_attribute(playerTarget, kTrackListAttribute, B_STRING_TYPE),
		"<none>");
	for (const std::string& path : {RecordFile(), PlayerFile()}) {
		// Both checks are needed: reading through a link that was still there could give the right
		// titles too.
		EXPECT_FALSE(std::filesystem::is_symlink(path)) << path;
		EXPECT_EQ(read_file(path), "Artist / Album\nOne\nTwo\n") << path;
	}
}


namespace {

// The names in a folder that the writers use while they write.
std::vector<std::string>
temporary_names(const std::string& folder)
{
	std::vector<std::string> names;
	for (const auto& entry : std::filesystem::directory_iterator(folder)) {
		std::string name = entry.path().filename().string();
		// The size test comes first because size() - 4 would wrap around for a shorter name and
		// compare() would throw.
		if (name.size() > 4 && name.compare(name.size() - 4, 4, ".new") == 0)
			names.push_back(name);
	}
	return names;
}

} // namespace


// Every failing step of a write is named in the console and leaves the old
// file as it was, its attributes included; the CD Player file's result is
// still what the lookup goes by (only a file that cannot be made fails).
TEST_F(DiscRecordFileTest, AFailedWriteIsNamedAndKeepsTheOldFile)
{
	Watchdog watchdog(60);
	const std::string oldTitles = "Artist / Album\nOne\nTwo\n";
	const char* const newReply = "210 rock 1a2b3c4d\r\nDTITLE=New\r\n";
	// The player field picks the writer, operation and status say which step fails and how, and
	// line is a format that takes the path. The record writer returns the status in all four
	// cases; the player writer returns 0 for write, sync and rename, and the status only when the
	// file cannot be made.
	const struct {
		const char* what;
		bool player;
		host_operation operation;
		status_t status;
		int32 result;
		const char* line;
	} cases[] = {
		{"record file: disk full", false, kHostFileWrite, B_DEVICE_FULL,
			B_DEVICE_FULL,
			"Couldn't write CDDB file '%s': No space left on device\n"},
		{"record file: sync", false, kHostFileSync, B_IO_ERROR, B_IO_ERROR,
			"Couldn't write CDDB file '%s': General input/output error\n"},
		{"record file: rename", false, kHostFileRename, B_IO_ERROR, B_IO_ERROR,
			"Couldn't write CDDB file '%s': General input/output error\n"},
		{"record file: cannot be made", false, kHostFileOpen,
			B_PERMISSION_DENIED, B_PERMISSION_DENIED,
			"Couldn't create CDDB file '%s': Permission denied\n"},
		{"player file: disk full", true, kHostFileWrite, B_DEVICE_FULL, 0,
			"Couldn't write CD Player file '%s': No space left on device\n"},
		{"player file: sync", true, kHostFileSync, B_IO_ERROR, 0,
			"Couldn't write CD Player file '%s': General input/output error\n"},
		{"player file: rename", true, kHostFileRename, B_IO_ERROR, 0,
			"Couldn't write CD Player file '%s': General input/output error\n"},
		{"player file: cannot be made", true, kHostFileOpen,
			B_PERMISSION_DENIED, B_PERMISSION_DENIED,
			"Couldn't create CD Player file '%s': Permission denied\n"},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.what);
		// Each round first writes both files anew, so that every failure meets the same old
		// contents.
		ASSERT_EQ(Write(kExampleReply), std::make_pair(0, 0));
		BNode player(PlayerFile().c_str());
		// An attribute that the lookup does not write itself, here the int32 5 in little-endian
		// order. It would be lost if a replaced file took over only the lookup's own attributes.
		ASSERT_EQ(player.WriteAttr("Player:rating", B_INT32_TYPE, 0, "\5\0\0\0",
					  4),
			4);
		player.Unset();
		std::string before = ConsoleText();

		char reply[kReplySize + 1];
		strcpy(reply, newReply);
		// The failure is switched on after the setup and off again before the checks, so it
		// strikes only the one writer call.
		host_fail(c.operation, 1, c.status);
		int32 result = c.player ? Looper()->CreateCdPlayerFile(reply, 42)
								: Looper()->CreateCddaFsFile(reply, 0x1a2b3c4d);
		host_fail(c.operation, 0, B_OK);

		EXPECT_EQ(c.result, result);
		std::string path = c.player ? PlayerFile() : RecordFile();
		char line[1024];
		snprintf(line, sizeof(line), c.line, path.c_str());
		EXPECT_EQ(ConsoleText().substr(before.size()), line);
		EXPECT_EQ(read_file(path), oldTitles);
		// The CD Player file is checked in the record file cases as well: a failure of one writer
		// must not touch the other's file.
		EXPECT_EQ(read_attribute(PlayerFile(), kTrackListAttribute,
					  B_STRING_TYPE),
			oldTitles);
		EXPECT_EQ(read_attribute(PlayerFile(), "Player:rating", B_INT32_TYPE),
			std::string("\5\0\0\0", 4));
		// A failed write must also clear away its half-made file, whichever step stopped it.
		EXPECT_EQ(temporary_names(RecordFolder()), std::vector<std::string>());
		EXPECT_EQ(temporary_names(fEnvironment.Home() + "/cd"),
			std::vector<std::string>());
	}

	// A write that succeeds keeps the attributes that are not its own.
	ASSERT_EQ(Write(newReply), std::make_pair(0, 0));
	EXPECT_EQ(read_file(PlayerFile()), "New\n");
	EXPECT_EQ(read_attribute(PlayerFile(), "Player:rating", B_INT32_TYPE),
		std::string("\5\0\0\0", 4));
}


// A track list longer than the file system keeps for a file's attributes
// (one block on ext4): the user is told, and the old file stays whole.
TEST_F(DiscRecordFileTest, NamesATrackListTooLongForTheFileSystem)
{
	Watchdog watchdog(30);
	ASSERT_EQ(Write(kExampleReply), std::make_pair(0, 0));
	// Tries whether an attribute of 8000 bytes can be stored here. Where it can, the failure this
	// test waits for would not occur, so the test is skipped.
	BNode probe(PlayerFile().c_str());
	std::string large(8000, 'x');
	bool fits = probe.WriteAttr("probe", B_STRING_TYPE, 0, large.data(),
					large.size())
		== (ssize_t)large.size();
	// The probe attribute may not have been written.
	(void)probe.RemoveAttr("probe");
	probe.Unset();
	if (fits)
		GTEST_SKIP() << "this file system keeps long attributes";

	// Latin-1 titles become twice as long in UTF-8.
	std::string reply = "210 rock 1a2b3c4d\r\nDTITLE=Long\r\n";
	// The loop ends with 57 tracks and 4069 bytes. Each title of 60 bytes becomes 120 in UTF-8, so
	// the track list has 5 + 57 * 121 = 6902 bytes, more than a 4096-byte block although the reply
	// fits its buffer.
	for (int i = 0; reply.size() < 4000; i++) {
		reply += "TTITLE" + std::to_string(i) + "=" + std::string(60, '\xe9')
			+ "\r\n";
	}
	// This only pads with NULs up to the full reply size; no title is cut by it.
	reply.resize(4096);
	std::vector<char> buffer(reply.begin(), reply.end());
	buffer.push_back('\0');
	std::string before = ConsoleText();
	EXPECT_EQ(Looper()->CreateCdPlayerFile(buffer.data(), 42), 0);
	std::string printed = ConsoleText().substr(before.size());
	// Only the start of the message is compared, because the reason after it depends on the file
	// system.
	EXPECT_EQ(0u,
		printed.find("Couldn't write attribute 'CD:tracks' of CD "
					 "Player file '"
			+ PlayerFile() + "': "))
		<< printed;
	EXPECT_EQ(read_file(PlayerFile()), "Artist / Album\nOne\nTwo\n");
}


TEST(DiscRecordTest, ReadsAReplyOf4096BytesWithoutItsNul)
{
	// A full reply buffer: the text ends after 4096 bytes, and no byte past
	// them is read.
	std::string reply = "210 rock 1\r\nDTITLE=A\r\nTTITLE0=";
	// The text fills all 4096 bytes and 'Z' stands where a NUL would be, so the reader has to stop
	// by count. The TTITLE0 line then has no line end and is dropped, which leaves DTITLE as the
	// one title.
	reply += std::string(4096 - reply.size(), 'b');
	std::vector<char> buffer(reply.begin(), reply.end());
	buffer.push_back('Z');
	DiscRecord record(buffer.data());
	ASSERT_EQ(record.InitCheck(), B_OK);
	ASSERT_EQ(record.CountTitles(), 1);
	EXPECT_EQ(record.TitleAt(0), "A");
}


TEST(DiscRecordTest, ValidatesUtf8)
{
	// After valid forms of one to four bytes come the refusals: a lone Latin-1 byte, a lead byte
	// without its continuation, '/' in overlong forms of two and three bytes, the surrogate
	// U+D800, and U+110000, just above the last code point. The last row starts with a valid
	// character, so a check that stopped there would miss the bad byte.
	struct {
		const char* text;
		bool valid;
	} cases[] = {
		{"plain", true},
		{"\xc3\xa9", true},
		{"\xe2\x82\xac", true},
		{"\xf0\x9f\x8e\xb5", true},
		{"\xe9", false},
		{"\xc3", false},
		{"\xc0\xaf", false},
		{"\xe0\x80\xaf", false},
		{"\xed\xa0\x80", false},
		{"\xf4\x90\x80\x80", false},
		{"\xc3\xa9\xff", false},
	};
	for (const auto& test : cases)
		EXPECT_EQ(is_valid_utf8(test.text, strlen(test.text)), test.valid)
			<< test.text;
}
