// The lookup looper: its console, the scan of the to-do folder and the
// watch that follows, its commands, its end, and a whole lookup of a CD
// that the CD audio file system stand-in mounts.

#include <stdlib.h>
#include <sys/wait.h>

#include <Messenger.h>

#include "CdfsDaemon.h"
#include "LookupFixture.h"


namespace {

// Drives a lookup looper by posting it commands, then judges it by its console text, the to-do
// files it leaves and the volumes it renames. Posting only queues a command, so a test calls
// Settle() before it looks at results. Settings that the console reads at its start must be stored
// before the first call that reaches Looper().
class CDDBLooperTest : public LookupTest {
protected:
	void SetUp() override
	{
		// The record is the one lookups of example_toc() find, which is why tests expect the title
		// 'Artist / Album' and the tracks One, Two and Three.
		LookupTest::SetUp();
		AddRecord("rock", "1a2b3c03",
			xmcd_record("1a2b3c03", "Artist / Album", {"One", "Two", "Three"}));
	}

	// B_OK says that the message was queued, not that it was handled.
	void Post(uint32 what) { ASSERT_EQ(Looper()->PostMessage(what), B_OK); }

	// Waits until the looper has handled everything posted before.
	void Settle()
	{
		// The send waits for a reply, and a looper takes its messages in order, so the reply comes
		// after the work of everything queued earlier. What the reply says does not matter. A
		// folder notice that has not arrived yet is not covered.
		BMessenger messenger(Looper());
		BMessage reply;
		ASSERT_EQ(messenger.SendMessage('ping', &reply), B_OK);
	}

	bool ConsoleHidden()
	{
		ConsoleWindow* console = Looper()->Console();
		// The console is a window with a thread of its own, so its state is read under its lock.
		EXPECT_TRUE(console->Lock());
		bool hidden = console->IsHidden();
		console->Unlock();
		return hidden;
	}

	BRect ConsoleFrame()
	{
		ConsoleWindow* console = Looper()->Console();
		EXPECT_TRUE(console->Lock());
		BRect frame = console->Frame();
		console->Unlock();
		return frame;
	}

	void WaitUntilGone(const std::string& path)
	{
		// There is no time limit here; the calling test's Watchdog has to bound the wait.
		while (Exists(path))
			usleep(10000);
	}
};

} // namespace


TEST_F(CDDBLooperTest, PlacesItsHiddenConsoleByTheStoredFrame)
{
	Watchdog watchdog(60);
	// Without a stored frame the console takes 300,300,600,600. The second case is only 0.5 wide
	// (10 to 10.5), so it gets the default too; the third, 400 by 300, is used as stored.
	struct {
		bool stored;
		BRect frame;
		BRect expected;
	} cases[] = {
		{false, BRect(), BRect(300, 300, 600, 600)},
		{true, BRect(10, 20, 10.5, 400), BRect(300, 300, 600, 600)},
		{true, BRect(10, 20, 410, 320), BRect(10, 20, 410, 320)},
	};
	for (const auto& test : cases) {
		// The case with nothing stored has to come first: a looper records its console's frame
		// when it quits, so after one round the key is set.
		if (test.stored)
			fSettings->SetRect(kConsoleFrameKey, test.frame);
		EXPECT_EQ(ConsoleFrame(), test.expected);
		EXPECT_TRUE(ConsoleHidden());
		// The next round needs a new looper, as the frame is read when the console is made.
		EndLooper();
	}
}


// The settings are read before there is a console: what went wrong then is
// the console's first line, once.
TEST_F(CDDBLooperTest, ItsConsoleSaysWhatWentWrongWithTheSettingsFile)
{
	Watchdog watchdog(60);
	// Saving comes before the damage, so that it cannot replace the damaged text that Initialize
	// is to read.
	Settings::Save();
	std::string file = fEnvironment.ConfigHome() + "/" + kSettingsFolder + "/"
		+ kSettingsFile;
	write_file(file, "not a message");
	Settings::Initialize(kSettingsFolder, kSettingsFile);
	fSettings = Settings::get_settings();
	ASSERT_NE(nullptr, fSettings);

	EXPECT_EQ(ConsoleText(),
		"Settings file '" + file
			+ "' is damaged: kept as "
			  "'Tracklore2.damaged'; 0 settings read from it, the others start "
			  "from "
			  "their defaults.\n");
	// The second looper uses the same settings, so an empty console shows that the first one used
	// the message up.
	EndLooper();
	EXPECT_EQ(ConsoleText(), "") << "said once";
}


TEST_F(CDDBLooperTest, RecordsTheConsoleFrameWhenItQuits)
{
	Watchdog watchdog(60);
	// Stored before Looper() is first called, so the console starts 400 by 300. Moved to 60,70 it
	// keeps that size, which gives 60,70,460,370 at the end.
	fSettings->SetRect(kConsoleFrameKey, BRect(40, 50, 440, 350));
	ConsoleWindow* console = Looper()->Console();
	ASSERT_TRUE(console->Lock());
	console->MoveTo(60, 70);
	console->Unlock();
	// Cleared once the console is placed, so the frame found below can only have been written by
	// the quit.
	fSettings->SetRect(kConsoleFrameKey, BRect());

	EndLooper();
	EXPECT_EQ(fSettings->GetRect(kConsoleFrameKey), BRect(60, 70, 460, 370));
}


TEST_F(CDDBLooperTest, ShowsTheConsoleOnRequest)
{
	Watchdog watchdog(60);
	Post(kShowConsole);
	Settle();
	EXPECT_FALSE(ConsoleHidden());
	// A repeated request must leave a visible console visible, not toggle it.
	Post(kShowConsole);
	Settle();
	EXPECT_FALSE(ConsoleHidden());
}


TEST_F(CDDBLooperTest, GoesOnAtOnceAfterTheAboutAlert)
{
	Watchdog watchdog(60);
	// Nobody presses the alert's button here. If the looper waited for it, the next command would
	// not be handled and Settle() would not return.
	Post(B_ABOUT_REQUESTED);
	Post(kShowConsole);
	Settle();
	EXPECT_FALSE(ConsoleHidden());
}


TEST_F(CDDBLooperTest, ScansTheToDoFolderThenWatchesIt)
{
	Watchdog watchdog(90);
	StartServer();
	std::vector<std::string> names = {"first", "second", "third"};
	for (const auto& name : names)
		WriteTodo(name, example_toc());
	// The folder's own order is the order of the lookups.
	std::vector<std::string> order;
	// The order is read before the lookups start, because each finished lookup removes its file.
	BDirectory folder(TodoFolder().c_str());
	BEntry entry;
	while (folder.GetNextEntry(&entry) == B_OK) {
		char name[B_FILE_NAME_LENGTH] = "";
		// An entry that has no name leaves the name empty, which the check
		// below shows.
		(void)entry.GetName(name);
		order.push_back(name);
	}
	ASSERT_EQ(order.size(), 3u);

	Post(kStartLookups);
	Settle();
	std::string expected;
	for (const auto& name : order) {
		expected += "Processing CDDA file '" + name
			+ "'\n"
			  "Found CD in database.\nCreating CDDB file.\n"
			  "CD Title is 'Artist / Album'\nCreating CD Player file.\n";
	}
	// The whole scan runs while kStartLookups is handled, so the text is complete after Settle().
	// No volume is mounted, hence no lines about relabelling or renaming.
	EXPECT_EQ(ConsoleText(), expected);
	EXPECT_TRUE(folder_is_empty(TodoFolder()));

	// Watched from now on: a new to-do file is looked up by itself.
	std::string path = WriteTodo("new", example_toc());
	// Settle() would not do here: the notice of the new file may arrive after its ping.
	WaitUntilGone(path);
	WaitForConsole("Processing CDDA file 'new'\n");
}


TEST_F(CDDBLooperTest, ReadsEntriesThatAreNoFilesAsOfTheWrongSize)
{
	Watchdog watchdog(60);
	StartServer();
	// A pipe would hold the looper in its open for ever, a device would
	// read as a table of contents.
	int status = -1;
	run_command("mkfifo '" + TodoFolder() + "/pipe'", &status);
	ASSERT_EQ(status, 0);
	make_folders(TodoFolder() + "/folder");
	ASSERT_EQ(symlink("/dev/zero", (TodoFolder() + "/device").c_str()), 0);
	// A proper disc among the odd entries shows that the pass goes on past them.
	std::string disc = WriteTodo("disc", example_toc());

	Post(kStartLookups);
	Settle();
	std::string printed = ConsoleText();
	for (const char* name : {"pipe", "folder", "device"}) {
		EXPECT_NE(printed.find(std::string("Processing CDDA file '") + name
					  + "'\n"
						"File '"
					  + name + "' has wrong size!\n"),
			std::string::npos)
			<< name << ": " << printed;
		// Refused entries stay in the folder; only the disc that was looked up is removed.
		EXPECT_TRUE(Exists(TodoFolder() + "/" + name)) << name;
	}
	EXPECT_NE(printed.find("CD Title is 'Artist / Album'"), std::string::npos)
		<< printed;
	EXPECT_FALSE(Exists(disc));
}


TEST_F(CDDBLooperTest, FinishesTheSameDiscInTwoDrives)
{
	Watchdog watchdog(60);
	StartServer();
	fSettings->SetString(kFileNameFormatKey, "%n %t");
	// Each drive's mount dropped a to-do file of its own.
	mount_volume(fEnvironment, "Audio CD", 0x1a2b3c03, 3);
	mount_volume(fEnvironment, "Audio CD 2", 0x1a2b3c03, 3);
	WriteTodo("1a2b3c03", example_toc());
	WriteTodo("1a2b3c03-2", example_toc());

	Post(kStartLookups);
	Settle();
	EXPECT_TRUE(folder_is_empty(TodoFolder())) << ConsoleText();
	std::string volumes = fEnvironment.DataHome() + "/volumes/";
	// Both volumes want the same name, so the second gets " 2" added. The slash of the title
	// cannot stand in a file name and becomes a dash.
	for (const char* volume : {"Artist - Album", "Artist - Album 2"}) {
		for (const char* track : {"01 One", "02 Two", "03 Three"}) {
			EXPECT_TRUE(Exists(volumes + volume + "/cdda/" + track))
				<< volume << "/" << track;
		}
	}
	EXPECT_EQ(ConsoleText().find("doesn't exist"), std::string::npos)
		<< ConsoleText();
}


TEST_F(CDDBLooperTest, StopsWatchingUntilTheNextStart)
{
	Watchdog watchdog(90);
	StartServer();
	Post(kStartLookups);
	// Both commands are handled before the file is written, so the scan finds an empty folder and
	// prints nothing.
	Post(kStopLookups);
	Settle();
	std::string path = WriteTodo("late", example_toc());
	// Time enough for a notice that should not come.
	usleep(500000);
	// A notice that did arrive during the sleep would be handled before the checks.
	Settle();
	EXPECT_TRUE(Exists(path));
	EXPECT_EQ(ConsoleText(), "");

	// Starting again scans the folder anew, which finds the file that came while nothing was
	// watching.
	Post(kStartLookups);
	Settle();
	EXPECT_FALSE(Exists(path));
	EXPECT_NE(ConsoleText().find("Processing CDDA file 'late'\n"),
		std::string::npos);
}


TEST_F(CDDBLooperTest, SaysSoWhenThereIsNoToDoFolder)
{
	Watchdog watchdog(60);
	rmdir(TodoFolder().c_str());
	Post(kStartLookups);
	Settle();
	EXPECT_EQ(ConsoleText(), "Couldn't init todoNode!\n");
	// The looper reports the missing folder and does not create it.
	EXPECT_FALSE(Exists(TodoFolder()));
}


TEST_F(CDDBLooperTest, NamesAMountedCdEndToEnd)
{
	Watchdog watchdog(120);
	std::string cdfs = TL_BINARY_DIR "/tools/cdfs/cdfs";
	if (!Exists(cdfs))
		GTEST_SKIP() << "no " << cdfs;
	fServer.reset(new CddbServer());
	ASSERT_TRUE(fServer->Start()) << fServer->Error();
	fSettings->SetString(kCddbHostKey, fServer->Address().c_str());
	fSettings->SetString(kFileNameFormatKey, "%n - %t");

	CdfsDaemon daemon;
	ASSERT_TRUE(daemon.Start()) << daemon.Error();
	// The fixture disc "The Lantern Keepers / Harbour Lights", 1402a603.
	std::string command = cdfs
		+ " mount --frames 150,18000,36000 --leadout 51000"
		  " >"
		+ fEnvironment.Path("cdfs.out") + " 2>&1";
	ASSERT_EQ(system(command.c_str()), 0)
		<< read_file(fEnvironment.Path("cdfs.out"));
	// Without this check an empty folder after the lookup would prove nothing.
	ASSERT_FALSE(folder_is_empty(TodoFolder()));

	Post(kStartLookups);
	Settle();
	EXPECT_TRUE(folder_is_empty(TodoFolder())) << ConsoleText();
	std::string volumes = fEnvironment.DataHome() + "/volumes";
	std::string volume = volumes + "/The Lantern Keepers - Harbour Lights";
	EXPECT_TRUE(Exists(volume + "/" + kTrackFolder + "/01 - Low Tide"));
	EXPECT_TRUE(
		Exists(volume + "/" + kTrackFolder + "/02 - Lighthouse.Foghorn"));
	EXPECT_TRUE(Exists(volume + "/" + kTrackFolder + "/03 - Homeward"));
	std::string printed = ConsoleText();
	// Searching for one long string also demands that these lines follow each other in this order.
	EXPECT_NE(printed.find(
				  "Found CD in database.\nCreating CDDB file.\n"
				  "CD Title is 'The Lantern Keepers / Harbour Lights'\n"
				  "Creating CD Player file.\n"
				  "Relabeled disc to 'The Lantern Keepers - Harbour Lights'.\n"
				  "Renamed 'Track 01' to '01 - Low Tide'.\n"
				  "Renamed 'Track 02' to '02 - Lighthouse.Foghorn'.\n"
				  "Renamed 'Track 03' to '03 - Homeward'.\n"),
		std::string::npos)
		<< printed;
}


TEST_F(CDDBLooperTest, NamesADiscInAnyScriptEndToEnd)
{
	Watchdog watchdog(120);
	std::string cdfs = TL_BINARY_DIR "/tools/cdfs/cdfs";
	if (!Exists(cdfs))
		GTEST_SKIP() << "no " << cdfs;
	// A server whose records are UTF-8 sends them whole only at level 6.
	const std::string disc = "宮崎 / Музыка";
	const std::vector<std::string> tracks = {"夜明け", "Ночь", "Θάλασσα"};
	// The id must be that of the disc mounted below. Its tracks start at 2, 240 and 480 seconds
	// (frames / 75), whose digits add up to 20, hex 14; it lasts 680 - 2 = 678 seconds, hex 02a6;
	// and it has 03 tracks.
	AddRecord("misc", "1402a603", xmcd_record("1402a603", disc, tracks));
	fServer.reset(new CddbServer(Database()));
	ASSERT_TRUE(fServer->Start("normal", 80, {"--level6"})) << fServer->Error();
	fSettings->SetString(kCddbHostKey, fServer->Address().c_str());
	fSettings->SetString(kFileNameFormatKey, "%n - %t");

	CdfsDaemon daemon;
	ASSERT_TRUE(daemon.Start()) << daemon.Error();
	std::string command = cdfs
		+ " mount --frames 150,18000,36000 --leadout 51000 >"
		+ fEnvironment.Path("cdfs.out") + " 2>&1";
	ASSERT_EQ(system(command.c_str()), 0)
		<< read_file(fEnvironment.Path("cdfs.out"));

	Post(kStartLookups);
	Settle();
	EXPECT_TRUE(folder_is_empty(TodoFolder())) << ConsoleText();
	const std::string titles = disc + "\n" + tracks[0] + "\n" + tracks[1] + "\n"
		+ tracks[2] + "\n";
	// Both files hold the disc title, then one track title a line, and are compared byte for byte
	// so that a changed encoding shows.
	EXPECT_EQ(read_file(RecordFolder() + "/1402a603"), titles);
	// The test does not assume the player file's name and takes the first entry in the folder.
	BDirectory players((fEnvironment.Home() + "/cd").c_str());
	BEntry player;
	ASSERT_EQ(players.GetNextEntry(&player), B_OK);
	BPath playerPath;
	ASSERT_EQ(player.GetPath(&playerPath), B_OK);
	EXPECT_EQ(read_file(playerPath.Path()), titles);
	std::string volume = fEnvironment.DataHome() + "/volumes/宮崎 - Музыка";
	EXPECT_TRUE(Exists(volume + "/" + kTrackFolder + "/01 - 夜明け"))
		<< ConsoleText();
	EXPECT_TRUE(Exists(volume + "/" + kTrackFolder + "/02 - Ночь"));
	EXPECT_TRUE(Exists(volume + "/" + kTrackFolder + "/03 - Θάλασσα"));
}


TEST_F(CDDBLooperTest, LeavesTheOtherDiscsOfAPassToAServerThatAsksForFewer)
{
	Watchdog watchdog(60);
	fServer.reset(new CddbServer(Database()));
	// The query of the first disc and its read are answered, then 429.
	ASSERT_TRUE(fServer->Start("normal", 80, {"--rate-limit", "2"}))
		<< fServer->Error();
	fSettings->SetString(kCddbHostKey, fServer->Address().c_str());
	// A named disc costs two requests, a query and a read. The first disc uses up the limit, the
	// query of the second gets the 429, and the last two are left.
	for (const char* name : {"a", "b", "c", "d"})
		WriteTodo(name, example_toc());

	Post(kStartLookups);
	Settle();
	std::string printed = ConsoleText();
	EXPECT_NE(printed.find("CDDB server answered 429 Too Many Requests\n"
						   "Couldn't get CDDB data!\n"
						   "Left 2 more CDDA files for the next pass.\n"),
		std::string::npos)
		<< printed;
	// One disc named, one asked and refused, two not asked at all.
	size_t asked = 0;
	// Two requests for the named disc and one refused query make 3.
	for (size_t at = 0;
		 (at = fServer->Requests().find("GET ", at)) != std::string::npos;
		 at++) {
		asked++;
	}
	EXPECT_EQ(asked, 3u);
	BDirectory todo(TodoFolder().c_str());
	// Of four files only the named disc's is gone; the refused one stays with the two not asked.
	EXPECT_EQ(todo.CountEntries(), 3);
}
