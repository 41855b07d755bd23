// The disc record file and the CD Player file written from a "cddb read"
// answer: their lines, attributes and type, continued values, text that is
// not UTF-8, and answers that are not records.

#include <NodeInfo.h>

#include "DiscRecord.h"
#include "LookupFixture.h"


namespace {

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
	EXPECT_EQ(ConsoleText(), "CD Title is 'Artist / Album'\n");

	EXPECT_EQ(read_file(PlayerFile()), titles);
	EXPECT_EQ(read_attribute(PlayerFile(), kTrackListAttribute, B_STRING_TYPE),
		titles);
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
	for (const char* reply :
		{"401 rock 1a2b3c4d No such CD entry in database.\r\n",
			"211 Found inexact matches\r\nrock 1a2b3c4d x\r\n.\r\n",
			"202 No match\r\n", kNoAnswer, "", "<html>210</html>\r\n"}) {
		EXPECT_EQ(Write(reply), std::make_pair(-1, -1)) << reply;
	}
	EXPECT_FALSE(Exists(RecordFile()));
	EXPECT_FALSE(Exists(PlayerFile()));
	// The CD Player folder is made whatever the answer.
	EXPECT_TRUE(Exists(fEnvironment.Home() + "/cd"));
	EXPECT_EQ(ConsoleText(), "");
}


TEST_F(DiscRecordFileTest, ASecondLookupReplacesBothFiles)
{
	Watchdog watchdog(30);
	ASSERT_EQ(Write(kExampleReply, 0x1a2b3c4d, -1), std::make_pair(0, 0));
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
	rmdir(TodoFolder().c_str());
	rmdir(RecordFolder().c_str());
	char reply[kReplySize + 1];
	strcpy(reply, kExampleReply);
	EXPECT_EQ(Looper()->CreateCddaFsFile(reply, 0x1a2b3c4d), B_ENTRY_NOT_FOUND);
}


TEST(DiscRecordTest, ReadsAReplyOf4096BytesWithoutItsNul)
{
	// A full reply buffer: the text ends after 4096 bytes, and no byte past
	// them is read.
	std::string reply = "210 rock 1\r\nDTITLE=A\r\nTTITLE0=";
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
