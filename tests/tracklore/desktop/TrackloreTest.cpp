// The Tracklore program file as a user meets it: launched from a shell it
// toggles its Deskbar item; the item's icon and menu driven through the
// desktop's scripting, on the offscreen display.

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "CddbServer.h"
#include "CdfsDaemon.h"
#include "DeskbarSession.h"
#include "DesktopNotifications.h"
#include "SettingsFile.h"
#include "TestEnvironment.h"
#include "host/GLibThreadSanitizer.h"

namespace {

class TrackloreTest : public EnvironmentTest {
protected:
	TrackloreTest() :
		fSession(fEnvironment)
	{
	}

	std::string Deskbar(const std::string& arguments, int* status = nullptr)
	{
		return fSession.Deskbar(arguments, status);
	}

	// The item's pixel as "RRGGBB", from its saved picture.
	std::string IconPixel(int x, int y)
	{
		std::string png = fEnvironment.Path("icon.png");
		int status = -1;
		Deskbar("png Tracklore " + png, &status);
		EXPECT_EQ(0, status);
		std::string hex = run_command("/usr/bin/convert " + png
			+ " -format '%[hex:p{" + std::to_string(x) + "," + std::to_string(y)
			+ "}]' info: 2>&1");
		return hex.substr(0, 6);
	}

	// The line of `deskbar list` that holds `text`, or "".
	std::string ListLine(const std::string& text)
	{
		std::string list = Deskbar("list");
		size_t at = list.find(text);
		if (at == std::string::npos)
			return std::string();
		size_t start = list.rfind('\n', at);
		start = start == std::string::npos ? 0 : start + 1;
		return list.substr(start, list.find('\n', at) - start);
	}

	bool MenuOpen() { return !ListLine("menu open:").empty(); }

	// The list's line of the window that holds the item.
	std::string ItemWindowLine()
	{
		std::string item = ListLine("item 1 \"Tracklore\"");
		size_t at = item.find("window=#");
		if (at == std::string::npos)
			return std::string();
		return ListLine("window #" + item.substr(at + 8) + " ");
	}

	bool HasItem()
	{
		int status = -1;
		Deskbar("has Tracklore", &status);
		return status == 0;
	}

	void SetSetting(const std::string& key, const std::string& type,
		const std::string& value)
	{
		int status = -1;
		std::string output = run_command(std::string(TL_BINARY_DIR)
				+ "/tools/settings/tlsettings set " + key + " " + type + " '"
				+ value + "' 2>&1",
			&status);
		ASSERT_EQ(0, status) << output;
	}

	// Mounts a simulated CD, which leaves its to-do file; answers its path.
	std::string MountCD()
	{
		if (!fCdfs.Process().Running()) {
			EXPECT_TRUE(fCdfs.Start()) << fCdfs.Error();
		}
		int status = -1;
		std::string output = run_command(std::string(TL_BINARY_DIR)
				+ "/tools/cdfs/cdfs mount --frames 150,18000,36000 --leadout "
				  "51000"
				  " 2>&1",
			&status);
		EXPECT_EQ(0, status) << output;
		size_t at = output.find("to-do file: ");
		if (at == std::string::npos)
			return std::string();
		std::string path = output.substr(at + 12);
		return path.substr(0, path.find('\n'));
	}

	DeskbarSession fSession;
	CdfsDaemon fCdfs;
};

// The enabled icon has a violet pixel at (4, 4) where the disabled one is
// white; the corners are transparent and show the grey behind the icon.
const char* const kEnabledPixel = "CC99FF";
const char* const kDisabledPixel = "FFFFFF";
const char* const kBackground = "BEBEBE";


TEST_F(TrackloreTest, LaunchedTwiceAddsThenRemoves)
{
	Watchdog watchdog(60);
	std::string mime = fEnvironment.ConfigHome() + "/beos_mime";
	ASSERT_EQ(0, fSession.Tracklore());
	int status = -1;
	Deskbar("has Tracklore", &status);
	EXPECT_EQ(0, status);
	EXPECT_EQ(0, access((mime + "/audio/x-cdda").c_str(), F_OK));
	EXPECT_EQ(0, access((mime + "/audio/x-wav").c_str(), F_OK));

	// The second launch removes the item and publishes nothing.
	ASSERT_EQ(0, system(("rm -r " + mime + "/audio").c_str()));
	ASSERT_EQ(0, fSession.Tracklore());
	Deskbar("has Tracklore", &status);
	EXPECT_EQ(1, status);
	EXPECT_NE(0, access((mime + "/audio").c_str(), F_OK));

	// And the third adds it again.
	ASSERT_EQ(0, fSession.Tracklore());
	Deskbar("has Tracklore", &status);
	EXPECT_EQ(0, status);
}


// --help and --version answer and leave the item alone, wherever they
// stand before "--"; any other argument leaves a launch the toggle it is.
TEST_F(TrackloreTest, HelpAndVersionAnswerWithoutToggling)
{
	Watchdog watchdog(60);
	const struct {
		const char* arguments;
		const char* beginning;
		int status;
	} answers[] = {
		{"--help", "Usage: Tracklore [--help | --version]\n", 0},
		{"--version", "Tracklore 2.0\n", 0},
		{"--verbose --version --help", "Tracklore 2.0\n", 0},
		// An answer that cannot be written is not a success.
		{"--version >/dev/full", "Tracklore: cannot write to standard output",
			1},
	};
	for (const auto& answer : answers) {
		int status = -1;
		// Standard error to the pipe first, so that a case may send the
		// output elsewhere.
		std::string output = run_command(DeskbarSession::TrackloreProgram()
				+ " 2>&1 " + answer.arguments,
			&status);
		EXPECT_EQ(answer.status, status) << answer.arguments;
		EXPECT_EQ(0u, output.find(answer.beginning))
			<< answer.arguments << ": " << output;
		EXPECT_FALSE(fSession.HostRunning()) << answer.arguments;
	}

	const struct {
		const char* arguments;
		int hasItem;
	} toggles[] = {{"--verbose", 0}, {"-- --help", 1}, {"-h", 0}};
	for (const auto& toggle : toggles) {
		int status = -1;
		std::string output = run_command(DeskbarSession::TrackloreProgram()
				+ " " + toggle.arguments + " 2>&1",
			&status);
		EXPECT_EQ(0, status) << toggle.arguments << ": " << output;
		EXPECT_EQ("", output) << toggle.arguments;
		Deskbar("has Tracklore", &status);
		EXPECT_EQ(toggle.hasItem, status) << toggle.arguments;
	}
}


TEST_F(TrackloreTest, IconClicksAndMenu)
{
	Watchdog watchdog(90);
	ASSERT_EQ(0, fSession.Tracklore());

	// First start without settings: lookups off.
	EXPECT_EQ(kDisabledPixel, IconPixel(4, 4));
	EXPECT_EQ(kBackground, IconPixel(0, 0));

	// Buttons other than the primary or secondary alone do nothing.
	for (const char* button : {"tertiary", "both"}) {
		SCOPED_TRACE(button);
		EXPECT_EQ("", Deskbar(std::string("click Tracklore ") + button));
		EXPECT_EQ(kDisabledPixel, IconPixel(4, 4));
		EXPECT_FALSE(MenuOpen());
	}

	EXPECT_EQ("", Deskbar("click Tracklore"));
	EXPECT_TRUE(DeskbarSession::
			WaitFor([this] { return IconPixel(4, 4) == kEnabledPixel; }, 5));

	// The menu opens at the pointer moved up by one. (The item's window is
	// busy while its menu is tracked.)
	std::string item = ItemWindowLine();
	EXPECT_EQ("", Deskbar("click Tracklore secondary"));
	ASSERT_TRUE(DeskbarSession::WaitFor([this] { return MenuOpen(); }, 5));
	EXPECT_EQ("menu open: \"About ...\" --- \"Settings ...\" \"Console ...\" "
			  "--- "
			  "\"Quit\"",
		ListLine("menu open:"));
	std::string menu = ListLine("MenuWindow");
	float itemLeft, itemTop, menuLeft, menuTop;
	ASSERT_NE(std::string::npos, item.find("frame=(")) << item;
	ASSERT_NE(std::string::npos, menu.find("frame=(")) << menu;
	ASSERT_EQ(2,
		sscanf(item.substr(item.find("frame=(")).c_str(), "frame=(%f,%f",
			&itemLeft, &itemTop))
		<< item;
	ASSERT_EQ(2,
		sscanf(menu.substr(menu.find("frame=(")).c_str(), "frame=(%f,%f",
			&menuLeft, &menuTop))
		<< menu;
	// The click was at the icon's middle (7.5, 7.5).
	EXPECT_NEAR(itemTop + 6.5, menuTop, 0.5) << item << "\n" << menu;

	// A title asked for while a window stays busy may be that window's: the
	// answer is "busy", which a script can tell from an unknown title.
	int status = -1;
	EXPECT_EQ("deskbar: busy\n",
		run_command(DeskbarSession::DeskbarProgram()
				+ " dump 'window:No such window' 2>&1",
			&status));
	EXPECT_EQ(2, status);

	EXPECT_EQ("", Deskbar("menu 'Console ...'"));
	ASSERT_TRUE(DeskbarSession::WaitFor([this] { return !MenuOpen(); }, 5));
	EXPECT_TRUE(DeskbarSession::WaitFor(
		[this] {
			return ListLine("\"Tracklore Console\"").find("hidden=no")
				!= std::string::npos;
		},
		5));

	// A second primary click, at the icon's point of the screen, turns
	// lookups off again.
	EXPECT_EQ("",
		Deskbar("click-at " + std::to_string(itemLeft + 7) + " "
			+ std::to_string(itemTop + 7)));
	EXPECT_TRUE(DeskbarSession::
			WaitFor([this] { return IconPixel(4, 4) == kDisabledPixel; }, 5));
}

TEST_F(TrackloreTest, AboutNamesTheDevelopers)
{
	Watchdog watchdog(110);
	ASSERT_EQ(0, fSession.Tracklore());
	EXPECT_EQ("", Deskbar("click Tracklore secondary"));
	EXPECT_EQ("", Deskbar("menu 'About ...'"));
	// The alert's first drawing may wait for the fonts to be looked up.
	ASSERT_TRUE(DeskbarSession::WaitFor(
		[this] {
			return ListLine("\"About Tracklore\"").find("hidden=no")
				!= std::string::npos;
		},
		60))
		<< Deskbar("list");
	// A window busy drawing answers "busy", which the session asks again.
	std::string about = Deskbar("dump 'window:About Tracklore'");
	ASSERT_NE(std::string::npos, about.find("BAlert")) << about;
	EXPECT_NE(std::string::npos, about.find("Tracklore V2.0beta\\n")) << about;
	EXPECT_NE(std::string::npos, about.find("the Tracklore developers"))
		<< about;
	EXPECT_EQ(std::string::npos, about.find('@')) << about;

	// Enter typed into the alert presses its default button.
	EXPECT_EQ("", Deskbar("type 'window:About Tracklore' '\\n'"))
		<< Deskbar("list");
	EXPECT_TRUE(DeskbarSession::
			WaitFor([this] { return ListLine("\"About Tracklore\"").empty(); },
				10))
		<< Deskbar("list");
}


TEST_F(TrackloreTest, NoLookupBeforeTheFirstClick)
{
	Watchdog watchdog(60);
	CddbServer server;
	ASSERT_TRUE(server.Start()) << server.Error();
	SetSetting("cddb_host", "string", server.Address());
	std::string todo = MountCD();
	ASSERT_FALSE(todo.empty());

	// First start: lookups are off; the disc waits.
	ASSERT_EQ(0, fSession.Tracklore());
	EXPECT_EQ(kDisabledPixel, IconPixel(4, 4));
	EXPECT_EQ("", server.Requests());
	EXPECT_EQ(0, access(todo.c_str(), F_OK));

	EXPECT_EQ("", Deskbar("click Tracklore"));
	EXPECT_TRUE(
		DeskbarSession::WaitFor([&] { return access(todo.c_str(), F_OK) != 0; },
			20))
		<< server.Output();
	EXPECT_NE(std::string::npos, server.Requests().find("cddb+query"));
}


TEST_F(TrackloreTest, QuitFromTheMenuSavesTheSettings)
{
	Watchdog watchdog(60);
	ASSERT_EQ(0, fSession.Tracklore());
	EXPECT_EQ("", Deskbar("click Tracklore"));
	EXPECT_EQ("", Deskbar("click Tracklore secondary"));
	EXPECT_EQ("", Deskbar("menu Quit"));
	// The item goes, and once its view has ended the settings file holds
	// what the view and the looper kept: the click and the console's frame.
	EXPECT_TRUE(DeskbarSession::WaitFor([this] { return !HasItem(); }, 10));
	EXPECT_TRUE(DeskbarSession::
			WaitFor([this] { return ListLine("Tracklore Console").empty(); },
				10))
		<< Deskbar("list");
	std::string settings = fSession.Settings();
	EXPECT_NE(std::string::npos, settings.find("enabled = true")) << settings;
	EXPECT_NE(std::string::npos,
		settings.find("console_window = 300,300,600,600"))
		<< settings;
	// The host stays for the session, with no items.
	EXPECT_TRUE(fSession.HostRunning());
}


TEST_F(TrackloreTest, EndingCutsShortALookupOnAHangingServer)
{
	Watchdog watchdog(60);
	CddbServer server;
	ASSERT_TRUE(server.Start("hang")) << server.Error();
	SetSetting("cddb_host", "string", server.Address());
	SetSetting("enabled", "bool", "true");
	std::string todo = MountCD();
	ASSERT_FALSE(todo.empty());

	ASSERT_EQ(0, fSession.Tracklore());
	// The lookup starts at once and waits for the server's answer.
	ASSERT_TRUE(DeskbarSession::WaitFor(
		[&server] {
			return server.Requests().find("cddb+query") != std::string::npos;
		},
		10))
		<< server.Output();

	// Removing the item ends the view, its looper and the waiting lookup
	// long before the lookup's time-out (20 s) would.
	ASSERT_EQ(0, fSession.Tracklore());
	EXPECT_TRUE(DeskbarSession::
			WaitFor([this] { return ListLine("Tracklore Console").empty(); },
				5))
		<< Deskbar("list");
	// The disc is looked up again at the next start.
	EXPECT_EQ(0, access(todo.c_str(), F_OK));
	EXPECT_NE(std::string::npos, fSession.Settings().find("enabled = true"));
}

TEST_F(TrackloreTest, NotificationsOfNamedAndUnnamedDiscs)
{
	Watchdog watchdog(60);
	DesktopNotifications notifications(fEnvironment);
	ASSERT_EQ("", notifications.Problem());
	CddbServer server;
	ASSERT_TRUE(server.Start()) << server.Error();
	SetSetting("cddb_host", "string", server.Address());
	SetSetting("enabled", "bool", "true");

	ASSERT_EQ(0, fSession.Tracklore());
	std::string todo = MountCD();
	ASSERT_TRUE(DeskbarSession::
			WaitFor([&] { return notifications.Notices().size() == 1; }, 20));
	std::vector<NotificationServer::Notice> notices = notifications.Notices();
	EXPECT_EQ("Tracklore", notices[0].application);
	EXPECT_EQ("Disc named", notices[0].summary);
	EXPECT_EQ("The Lantern Keepers / Harbour Lights", notices[0].body);

	// A server that closes without answering: the console's reason. (The
	// named CD goes first: the same disc again could not take its name.)
	run_command(std::string(TL_BINARY_DIR) + "/tools/cdfs/cdfs eject 1402a603");
	server.SetMode("close");
	todo = MountCD();
	ASSERT_TRUE(DeskbarSession::
			WaitFor([&] { return notifications.Notices().size() == 2; }, 20));
	notices = notifications.Notices();
	EXPECT_EQ("Disc not named", notices[1].summary);
	EXPECT_FALSE(notices[1].body.empty());
	EXPECT_EQ(std::string::npos, notices[1].body.find('\n'));

	// Turned off while the item runs: the next lookup goes without a
	// notification, and the item's save at its end keeps the setting.
	SetSetting("notify", "bool", "false");
	server.SetMode("");
	run_command(std::string(TL_BINARY_DIR) + "/tools/cdfs/cdfs eject 1402a603");
	todo = MountCD();
	ASSERT_TRUE(
		DeskbarSession::WaitFor([&] { return access(todo.c_str(), F_OK) != 0; },
			20));
	// The item's end waits for the lookup's, its notification included.
	ASSERT_EQ(0, fSession.Tracklore());
	ASSERT_TRUE(DeskbarSession::
			WaitFor([this] { return ListLine("Tracklore Console").empty(); },
				10));
	EXPECT_EQ(2u, notifications.Notices().size());
	std::string settings = fSession.Settings();
	EXPECT_NE(std::string::npos, settings.find("notify = false")) << settings;
	EXPECT_NE(std::string::npos, settings.find("console_window = "))
		<< settings;
}


// What is wrong with the settings file reaches the user, whose console is
// hidden: on standard error when Tracklore runs, and from the item as a
// desktop notification; a file that is not saved over says so again when
// the item ends.
TEST_F(TrackloreTest, SettingsFileProblemsReachTheUser)
{
	Watchdog watchdog(90);
	DesktopNotifications notifications(fEnvironment);
	ASSERT_EQ("", notifications.Problem());
	const std::string folder = fEnvironment.ConfigHome() + "/"
		+ kSettingsFolder;
	const std::string file = folder + "/" + kSettingsFile;
	const std::string elsewhere = fEnvironment.Path("elsewhere");
	const struct {
		const char* what;
		std::function<void()> make;
		const char* said;
		bool kept;
	} cases[] = {
		{"damaged", [&] { write_file(file, "damaged"); }, "is damaged", false},
		{"a folder", [&] { make_folders(file); },
			"is a link or not a plain file", true},
		{"a link", [&] { std::filesystem::create_symlink(elsewhere, file); },
			"is a link or not a plain file", true},
	};
	size_t seen = 0;
	auto next_notice = [&]() {
		EXPECT_TRUE(DeskbarSession::
				WaitFor([&] { return notifications.Notices().size() > seen; },
					20));
		std::vector<NotificationServer::Notice> notices = notifications
															  .Notices();
		return seen < notices.size() ? notices[seen++]
									 : NotificationServer::Notice();
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.what);
		make_folders(folder);
		c.make();
		int status = -1;
		std::string errors = run_command(DeskbarSession::TrackloreProgram()
				+ " 2>&1 >/dev/null",
			&status);
		EXPECT_EQ(0, status) << errors;
		EXPECT_NE(std::string::npos,
			errors.find("Tracklore: Settings file '" + file + "' " + c.said))
			<< errors;
		NotificationServer::Notice notice = next_notice();
		EXPECT_EQ("Settings file problem", notice.summary);
		EXPECT_NE(std::string::npos, notice.body.find(c.said)) << notice.body;

		ASSERT_EQ(0, fSession.Tracklore());
		ASSERT_TRUE(DeskbarSession::WaitFor(
			[this] { return ListLine("Tracklore Console").empty(); }, 10));
		if (c.kept) {
			notice = next_notice();
			EXPECT_NE(std::string::npos, notice.body.find("Settings not saved"))
				<< notice.body;
		}
		// A store that could not be saved stays with its host, unsaved
		// changes and all, for an item added again; the next case starts a
		// host of its own.
		fSession.Stop();
		std::filesystem::remove_all(folder);
	}
	EXPECT_EQ(seen, notifications.Notices().size()) << "nothing more said";
}

} // namespace
