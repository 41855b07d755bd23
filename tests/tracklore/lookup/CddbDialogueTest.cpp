// One to-do file through the whole lookup against the project's CDDB
// server: every outcome's console lines and whether the to-do file stays.

#include "LookupFixture.h"
#include "DesktopNotifications.h"
#include "host/EntryResolver.h"
#include "host/GLibThreadSanitizer.h"
#include "host/HostFaults.h"


namespace {

// Drives to-do files through Looper()->ProcessCDDAFile, or their tables of contents through
// GetCddbData, against a local server whose mode selects how it answers or fails. The fixture
// fills the database first; each test then starts the server, writes a to-do file and compares the
// console text added by that one lookup. What is left on disk is checked too, since a to-do file
// may go only when its lookup is done. Modes, settings and injected faults outlast a single case,
// so the loops set them anew or take them back.
std::string
offsets_comment(const std::vector<int>& offsets)
{
	std::string text = "# xmcd\r\n#\r\n# Track frame offsets:\r\n";
	// Each offset gets a comment line of its own, so {150, 18000, 36000} adds three lines between
	// the heading and the closing "#".
	for (int offset : offsets)
		text += "#\t" + std::to_string(offset) + "\r\n";
	return text + "#\r\n";
}


// Holds one record for each way to be found: by id in one category, by id in two, and by offsets
// alone. An id that isn't added here, such as 0badc0de, gives the "no match" answer until a test
// adds it.
class CddbDialogueTest : public LookupTest {
protected:
	void SetUp() override
	{
		LookupTest::SetUp();
		// Id, track count and titles fit example_toc(), which asks for 1a2b3c03 with three tracks,
		// so that disc is the exact match throughout.
		AddRecord("rock", "1a2b3c03",
			xmcd_record("1a2b3c03", "Artist / Album", {"One", "Two", "Three"}));
		// Found in two categories: a list of matches.
		AddRecord("blues", "2b3c4d02",
			xmcd_record("2b3c4d02", "Blue / Twice", {"A", "B"}));
		AddRecord("rock", "2b3c4d02",
			xmcd_record("2b3c4d02", "Rock / Twice", {"A", "B"}));
		// Found only by its offsets, under another disc id.
		AddRecord("folk", "0f0f0f0f",
			offsets_comment({150, 18000, 36000})
				+ "DISCID=0f0f0f0f\r\nDTITLE=Some / Title\r\nTTITLE0=x\r\n"
				  "TTITLE1=y\r\nTTITLE2=z\r\n");
	}

	// Processes a to-do file and answers what the console showed for it.
	std::string Process(const std::string& path)
	{
		// The console text keeps growing over a test, so its length before the call marks where
		// this file's lines begin.
		std::string before = ConsoleText();
		entry_ref ref = RefFor(path);
		Looper()->ProcessCDDAFile(&ref);
		return ConsoleText().substr(before.size());
	}
};

} // namespace


TEST_F(CddbDialogueTest, ReportsEveryOutcomeAndKeepsTheToDoFileUnlessDone)
{
	Watchdog watchdog(90);
	StartServer();
	const std::string processing = "Processing CDDA file 'disc'\n";
	const std::string failed = "Couldn't get CDDB data!\n";
	const std::string found = "Found CD in database.\n";
	const std::string
		multiple = "Found multiple matches - Getting first one.\n";
	CDFS_TOC example = example_toc();
	CDFS_TOC twice = make_toc(0x2b3c4d02, {150, 20000}, {19850, 20000});
	CDFS_TOC unknown = make_toc(0x0badc0de, {150}, {75000});
	// The offsets lie 10, 10 and 100 frames from those of the folk record 0f0f0f0f, and no record
	// has the id 7a7a7a03, so the server can answer only with an inexact match.
	CDFS_TOC inexact = make_toc(0x7a7a7a03, {160, 18010, 36100},
		{17850, 18000, 15040});
	// Only the count changes and the track entries stay those of example_toc(), so the refusal
	// comes from 101 being over the limit of 100.
	CDFS_TOC tooMany = example;
	tooMany.track_count = 101;

	struct {
		const char* name;
		CDFS_TOC toc;
		// A "read:" prefix confines the fault to the second command: with "read:close" the query
		// still succeeds and prints its line before the read fails.
		std::string mode; // "" for no server name
		std::string printed;
		// True for the rows whose text ends in the "Couldn't get CDDB data!" line and false for
		// the others.
		bool stays;
	} cases[] = {
		{"no server name", example, "", "CCDB hostname not set!\n" + failed,
			true},
		{"no answer", example, "close", failed, true},
		{"no match", unknown, "normal",
			"CD '0badc0de' not found in database.\n" + failed, true},
		{"not CDDB", example, "garbage",
			"CD '1a2b3c03' not found in database.\n" + failed, true},
		{"binary", example, "binary",
			"CD '1a2b3c03' not found in database.\n" + failed, true},
		{"server full", example, "full", "Server is full!\n" + failed, true},
		{"read not answered", example, "read:close",
			found + "CDDB server didn't answer!\n" + failed, true},
		{"list, read not answered", twice, "read:close", multiple + failed,
			true},
		{"list without matches", example, "empty211",
			multiple + "CDDB server listed no match!\n" + failed, true},
		{"read not a record", example, "read:garbage",
			found + "Creating CDDB file.\n" + "Creating CD Player file.\n"
				+ failed,
			true},
		{"too many tracks", tooMany, "normal",
			"Table of contents holds 101 tracks, more than 100!\n" + failed,
			true},
		{"exact match", example, "normal",
			found + "Creating CDDB file.\n" + "CD Title is 'Artist / Album'\n"
				+ "Creating CD Player file.\n",
			false},
		{"exact match from a server that resets", example, "pieces=20,reset",
			found + "Creating CDDB file.\n" + "CD Title is 'Artist / Album'\n"
				+ "Creating CD Player file.\n",
			false},
		{"first of a list", twice, "normal",
			multiple + "Creating CDDB file!\n" + "CD Title is 'Blue / Twice'\n"
				+ "Creating CD Player file.\n",
			false},
		{"inexact match", inexact, "normal",
			multiple + "Creating CDDB file!\n" + "CD Title is 'Some / Title'\n"
				+ "Creating CD Player file.\n",
			false},
	};
	for (const auto& test : cases) {
		if (test.mode.empty())
			fSettings->SetString(kCddbHostKey, "");
		else {
			// The name is set again in each of these cases, because the empty one from the first
			// case would otherwise stay in the settings.
			fSettings->SetString(kCddbHostKey, Server().Address().c_str());
			Server().SetMode(test.mode);
		}
		std::string path = WriteTodo("disc", test.toc);
		EXPECT_EQ(Process(path), processing + test.printed) << test.name;
		EXPECT_EQ(Exists(path), test.stays) << test.name;
		// Clears what a failed case left behind; after a successful one the file is already gone
		// and the failing unlink doesn't matter.
		unlink(path.c_str());
	}

	// The inexact match is stored under the disc's own id.
	EXPECT_EQ(read_file(RecordFolder() + "/7a7a7a03"),
		"Some / Title\nx\ny\nz\n");
	// The server's id for the record serves to fetch it but must not name the stored file, or a
	// later search by the disc's own id would miss it.
	EXPECT_FALSE(Exists(RecordFolder() + "/0f0f0f0f"));
}


TEST_F(CddbDialogueTest, ReadsTheFirst1612BytesOfAToDoFile)
{
	Watchdog watchdog(60);
	StartServer();
	CDFS_TOC toc = example_toc();
	std::string record((const char*)&toc, sizeof(toc));
	struct {
		size_t size;
		bool accepted;
	} cases[] = {{0, false}, {1611, false}, {1612, true}, {5000, true}};
	for (const auto& test : cases) {
		std::string bytes = record;
		// Cuts the record for the small sizes and pads it with 0x7f for the large one, so that
		// 5000 bytes also show that the surplus doesn't disturb the lookup.
		bytes.resize(test.size, '\x7f');
		std::string path = TodoFolder() + "/disc";
		write_file(path, bytes);
		std::string printed = Process(path);
		if (test.accepted) {
			EXPECT_NE(printed.find("CD Title is 'Artist / Album'"),
				std::string::npos)
				<< test.size << ": " << printed;
			EXPECT_FALSE(Exists(path)) << test.size;
		} else {
			EXPECT_EQ(printed,
				"Processing CDDA file 'disc'\n"
				"File 'disc' has wrong size!\n")
				<< test.size;
			// A file refused for its size is kept, as after a failed lookup; 1611 bytes, one too
			// few, is the closest such case.
			EXPECT_TRUE(Exists(path)) << test.size;
		}
		unlink(path.c_str());
	}

	// A to-do file that cannot be opened: nothing but the first line.
	std::string broken = TodoFolder() + "/broken";
	// The link's target doesn't exist, so the entry is there but opening it fails, before any size
	// could be checked.
	ASSERT_EQ(symlink("nowhere", broken.c_str()), 0);
	EXPECT_EQ(Process(broken), "Processing CDDA file 'broken'\n");
}


TEST_F(CddbDialogueTest, AsksWithTheOffsetsAndThePlayingTime)
{
	Watchdog watchdog(60);
	// Closing at the query ends each lookup after its first command, whose request has been logged
	// by then.
	StartServer("query:close");
	struct {
		CDFS_TOC toc;
		// The last number is the playing time: track lengths in frames, 75 to a second, with the
		// fraction dropped. So 149 frames give 1, 74 give 0 and -7500 give -100. The closing "&"
		// pins the end of the number, as "+1" would also match "+10".
		const char* cmd;
	} cases[] = {
		{example_toc(), "cmd=cddb+query+1a2b3c03+3+150+18000+36000+678&"},
		{make_toc(0xab, {}, {}), "cmd=cddb+query+000000ab+0+0&"},
		{make_toc(0xab, {150}, {149}), "cmd=cddb+query+000000ab+1+150+1&"},
		{make_toc(0xab, {150}, {74}), "cmd=cddb+query+000000ab+1+150+0&"},
		{make_toc(0xab, {150, 300}, {-7500, 0}),
			"cmd=cddb+query+000000ab+2+150+300+-100&"},
	};
	CDFS_TOC negative = example_toc();
	// A negative count is sent as it stands, but no offsets follow it and the playing time is 0,
	// hence "-3+0".
	negative.track_count = -3;
	for (auto& test : cases) {
		// Without this the search could find the command of an earlier case.
		Server().ClearRequests();
		EXPECT_EQ(Looper()->GetCddbData(&test.toc).Failure(),
			kLookupNotAnswered);
		EXPECT_NE(Server().Requests().find(test.cmd), std::string::npos)
			<< Server().Requests();
	}
	Server().ClearRequests();
	EXPECT_EQ(Looper()->GetCddbData(&negative).Failure(), kLookupNotAnswered);
	EXPECT_NE(Server().Requests().find("cmd=cddb+query+1a2b3c03+-3+0&"),
		std::string::npos)
		<< Server().Requests();
}


TEST_F(CddbDialogueTest, KeepsTheToDoFileWhenTheRenamingFails)
{
	Watchdog watchdog(60);
	StartServer();
	// The CD has fewer tracks than the record names.
	mount_volume(fEnvironment, "Audio CD", 0x1a2b3c03, 2);
	std::string path = WriteTodo("disc", example_toc());

	std::string printed = Process(path);
	EXPECT_NE(printed.find("'Track 03' doesn't exist, but was expected!\n"),
		std::string::npos)
		<< printed;
	// The lookup itself succeeded and only the renaming failed, so the general failure line must
	// be absent although the to-do file stays.
	EXPECT_EQ(printed.find("Couldn't get CDDB data!"), std::string::npos);
	EXPECT_TRUE(Exists(path));
}


TEST_F(CddbDialogueTest, NamesWhatACutAnswerHoldsOfA99TrackDisc)
{
	Watchdog watchdog(60);
	// 99 titles of 40 bytes: the record is longer than a reply buffer.
	std::vector<int32> starts;
	std::vector<int32> lengths;
	std::vector<std::string> titles;
	for (int i = 0; i < 99; i++) {
		starts.push_back(150 + i * 1000);
		lengths.push_back(1000);
		char title[64];
		// "Song 01 " is 8 characters and the repeated letter adds 32. The titles alone make 99 *
		// 40 = 3960 bytes; with a key of at least 8 characters such as "TTITLE0=" before each,
		// they come to 4752 or more, past the 4096 of the reply buffer.
		snprintf(title, sizeof(title), "Song %02d %s", i + 1,
			std::string(32, 'a' + i % 26).c_str());
		titles.push_back(title);
	}
	CDFS_TOC toc = make_toc(0x63636363, starts, lengths);
	AddRecord("rock", "63636363",
		xmcd_record("63636363", "Many / Songs", titles));
	StartServer();
	mount_volume(fEnvironment, "Audio CD", 0x63636363, 99);
	// Names each track file by its title alone, so the titles can be used as file names below.
	fSettings->SetString(kFileNameFormatKey, "%t");
	std::string path = WriteTodo("disc", toc);

	std::string printed = Process(path);
	EXPECT_NE(printed.find("CDDB answer cut after 4096 bytes!\n"),
		std::string::npos)
		<< printed;
	// A cut answer still counts as a finished lookup, so the to-do file goes.
	EXPECT_FALSE(Exists(path)) << printed;

	// Only whole lines of the answer were taken, each title in its place.
	std::string record = read_file(RecordFolder() + "/63636363");
	std::vector<std::string> lines;
	for (size_t start = 0, end;
		 (end = record.find('\n', start)) != std::string::npos;
		 start = end + 1) {
		lines.push_back(record.substr(start, end - start));
	}
	ASSERT_GT(lines.size(), 1u);
	// A full record would have 100 lines, the disc title and 99 tracks; fewer prove that the cut
	// reached the stored file.
	ASSERT_LT(lines.size(), 100u);
	EXPECT_EQ(lines[0], "Many / Songs");
	size_t named = lines.size() - 1;
	for (size_t i = 0; i < named; i++) {
		EXPECT_EQ(lines[i + 1], titles[i]) << i;
		EXPECT_TRUE(Exists(fEnvironment.DataHome()
			+ "/volumes/Many - Songs/cdda/" + titles[i]))
			<< i;
	}
	// The last title lies beyond the cut, so that track keeps the name it was mounted with.
	EXPECT_TRUE(Exists(
		fEnvironment.DataHome() + "/volumes/Many - Songs/cdda/Track 99"));
}


TEST_F(CddbDialogueTest, AFailedSendIsAnExchangeWithoutAnswer)
{
	Watchdog watchdog(60);
	StartServer();
	set_cddb_timeout(300000);
	const std::string processing = "Processing CDDA file 'disc'\n";
	const std::string failed = "Couldn't get CDDB data!\n";
	struct {
		const char* name;
		// Counts the sends of one lookup from 1: the query is the first and the read the second,
		// so failing the second lets the query's line appear.
		int32 failingSend;
		std::string printed;
	} cases[] = {
		{"the query", 1, failed},
		{"the read", 2,
			"Found CD in database.\nCDDB server didn't answer!\n" + failed},
	};
	for (const auto& test : cases) {
		std::string path = WriteTodo("disc", example_toc());
		host_fail(kHostSocketSend, test.failingSend, B_POSIX_ECONNRESET);
		EXPECT_EQ(Process(path), processing + test.printed) << test.name;
		// Takes the fault back so that it can't reach the sends of the next case or test.
		host_fail(kHostSocketSend, 0, B_OK);
		EXPECT_TRUE(Exists(path)) << test.name;
	}
}


TEST_F(CddbDialogueTest, SaysThatTheProxyRefusedAndReadsNoCddbTextInItsPage)
{
	Watchdog watchdog(60);
	// The CDDB server plays a proxy that wants a password.
	std::string refusal = fEnvironment.Path("refusal");
	write_file(refusal,
		"HTTP/1.0 407 Proxy Authentication Required\r\n"
		"Proxy-Authenticate: Basic realm=\"proxy\"\r\n\r\n"
		"<html><body>Access denied</body></html>\r\n");
	StartServer("verbatim=" + refusal);
	fSettings->SetBool(kUseFirewallKey, true);
	fSettings->SetInt32(kFirewallTypeKey, kHttpProxyFirewall);
	fSettings->SetString(kFirewallHostKey, Server().Address().c_str());
	fSettings->SetInt16(kFirewallPortKey, 80);

	std::string path = WriteTodo("disc", example_toc());
	// Had the page been taken for a CDDB answer, a "not found in database" line would show here,
	// as it does for the "garbage" mode.
	EXPECT_EQ(Process(path),
		"Processing CDDA file 'disc'\n"
		"HTTP proxy answered 407 Proxy Authentication Required\n"
		"Couldn't get CDDB data!\n");
	EXPECT_TRUE(Exists(path));
}


TEST_F(CddbDialogueTest, ARecordWithoutTitlesKeepsTheFilesOfAnEarlierLookup)
{
	Watchdog watchdog(60);
	StartServer();
	CDFS_TOC toc = example_toc();
	std::string path = WriteTodo("disc", toc);
	ASSERT_NE(Process(path).find("CD Title is 'Artist / Album'"),
		std::string::npos);
	const std::string recordFile = RecordFolder() + "/1a2b3c03";
	const std::string playerFile = fEnvironment.Home() + "/cd/0000002a";
	const std::string titles = "Artist / Album\nOne\nTwo\nThree\n";
	// Both files must hold the titles before the bad records come, or finding them unchanged later
	// would prove nothing.
	ASSERT_EQ(read_file(recordFile), titles);
	ASSERT_EQ(read_file(playerFile), titles);

	struct {
		const char* name;
		std::string record;
	} cases[] = {
		{"no title lines", "# xmcd\r\nDISCID=1a2b3c03\r\nDYEAR=2001\r\n"},
		{"only empty titles",
			"DISCID=1a2b3c03\r\nDTITLE=\r\nTTITLE0=\r\n"
			"TTITLE1=\r\n"},
	};
	for (const auto& test : cases) {
		// Replaces the good record under the same category and id, so the query still matches and
		// the trouble first shows in the read.
		AddRecord("rock", "1a2b3c03", test.record);
		path = WriteTodo("disc", toc);
		// Neither "Creating" line appears: the missing titles are noticed before any file is
		// written, which is what keeps the earlier ones whole. Title keys with empty values count
		// as no titles.
		EXPECT_EQ(Process(path),
			"Processing CDDA file 'disc'\n"
			"Found CD in database.\n"
			"CDDB record of CD '1a2b3c03' holds no titles!\n"
			"Couldn't get CDDB data!\n")
			<< test.name;
		EXPECT_TRUE(Exists(path)) << test.name;
		EXPECT_EQ(read_file(recordFile), titles) << test.name;
		EXPECT_EQ(read_file(playerFile), titles) << test.name;
	}
}


// A long run opens many more files than the kits keep in their table of
// nodes: the to-do folder that the refs name must stay in it, so that every
// to-do file is removed once its lookup is done.
TEST_F(CddbDialogueTest, RemovesEveryToDoFileOfARunLongerThanTheNodeTable)
{
	Watchdog watchdog(90);
	StartServer();
	host_entry_set_capacity(16);
	// All 40 refs are made before the first is processed, so the folder they name has to outlast
	// the other files' passage through a table of 16.
	std::vector<entry_ref> refs;
	for (int i = 0; i < 40; i++)
		refs.push_back(
			RefFor(WriteTodo("disc" + std::to_string(i), example_toc())));
	for (entry_ref& ref : refs)
		Looper()->ProcessCDDAFile(&ref);
	// The capacity isn't tied to this fixture's objects, so it is raised again for whatever runs
	// next.
	host_entry_set_capacity(8192);

	EXPECT_TRUE(folder_is_empty(TodoFolder()));
	EXPECT_EQ(ConsoleText().find("Couldn't remove"), std::string::npos);
}


TEST_F(CddbDialogueTest, ReportsAToDoFileThatCannotBeRemoved)
{
	Watchdog watchdog(60);
	StartServer();
	std::string path = WriteTodo("disc", example_toc());
	// The record file and the CD Player file each clear their temporary
	// name first; the third removal is the to-do file's.
	host_fail(kHostFileRemove, 3, B_PERMISSION_DENIED);
	std::string printed = Process(path);
	host_fail(kHostFileRemove, 0, B_OK);
	// Shows that the lookup got as far as its last file, so the failed removal is the to-do file's
	// and not one of the earlier two.
	EXPECT_NE(printed.find("Creating CD Player file.\n"), std::string::npos);
	EXPECT_NE(printed.find(
				  "Couldn't remove CDDA file 'disc': Permission denied\n"),
		std::string::npos)
		<< printed;
	EXPECT_TRUE(Exists(path));
}


// The notification of a failed lookup says why, from the lookup's result:
// also for a failure whose line is not the console's last.
TEST_F(CddbDialogueTest, NotifiesWhyALookupFailed)
{
	Watchdog watchdog(60);
	DesktopNotifications notifications(fEnvironment);
	ASSERT_EQ("", notifications.Problem());
	StartServer();
	std::string refusal = fEnvironment.Path("refusal");
	write_file(refusal, "HTTP/1.1 429 Too Many Requests\r\n\r\n");
	AddRecord("misc", "0badc0de", "DISCID=0badc0de\r\nDYEAR=2001\r\n");
	struct {
		const char* name;
		CDFS_TOC toc;
		std::string mode;
		// For "close" the console shows just the general failure line, so this text has to come
		// from the lookup's result.
		const char* body;
	} cases[] = {
		{"no titles", make_toc(0x0badc0de, {150}, {75000}), "normal",
			"CDDB record of CD '0badc0de' holds no titles!"},
		{"no match", make_toc(0x0badbeef, {150}, {75000}), "normal",
			"CD '0badbeef' not found in database."},
		{"no answer", example_toc(), "close", "CDDB server didn't answer!"},
		{"rate limited", example_toc(), "verbatim=" + refusal,
			"CDDB server answered 429 Too Many Requests"},
	};
	// The body goes out escaped for servers that read markup.
	auto escaped = [](std::string text) {
		// The loop ends because "&apos;" holds no apostrophe itself, so each pass leaves one
		// fewer.
		for (size_t at; (at = text.find('\'')) != std::string::npos;)
			text.replace(at, 1, "&apos;");
		return text;
	};
	size_t seen = 0;
	for (const auto& test : cases) {
		Server().SetMode(test.mode);
		Process(WriteTodo("disc", test.toc));
		std::vector<NotificationServer::Notice> notices;
		// Notices arrive on their own time after Process returns, so this polls every 10 ms until
		// there is one more than before; if none comes, the watchdog ends the wait.
		while ((notices = notifications.Notices()).size() <= seen)
			usleep(10000);
		EXPECT_EQ(notices[seen].summary, "Disc not named") << test.name;
		EXPECT_EQ(notices[seen].body, escaped(test.body)) << test.name;
		// Moves past all notices received so far, so the next case waits for its own and doesn't
		// compare an old one.
		seen = notices.size();
	}
}
