// The settings window on an X display of its own under a real window
// manager (openbox), clicked and typed into with xdotool, its clipboard
// reached with xclip, and looked at in screenshots.

#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "ConfigWindowFixture.h"

namespace {

using namespace display_test;


class ConfigWindowX11Test : public ConfigWindowTest {
protected:
	void SetUp() override
	{
		unsetenv("TL_DISPLAY");
		if (!fServer.IsRunning())
			GTEST_SKIP() << "no Xvfb";
		setenv("DISPLAY", fServer.Name().c_str(), 1);
		ASSERT_TRUE(StartWindowManager());
		ConfigWindowTest::SetUp();
		ASSERT_STREQ("x11", BPrivate::WindowPrivate::DisplayName());
	}

	void TearDown() override
	{
		ConfigWindowTest::TearDown();
		if (fManager > 0) {
			kill(fManager, SIGTERM);
			waitpid(fManager, nullptr, 0);
		}
	}

	// Starts openbox and waits until it manages the screen.
	bool StartWindowManager()
	{
		fManager = fork();
		if (fManager == 0) {
			// It goes with the test, also when a watchdog ends the test.
			prctl(PR_SET_PDEATHSIG, SIGTERM);
			execlp("openbox", "openbox", "--sm-disable", (char*)NULL);
			_exit(127);
		}
		return wait_for_window_manager();
	}

	// Opens the window and waits until the window manager has shown it.
	ConfigWindow* OpenShown()
	{
		ConfigWindow* window = Open();
		EXPECT_NE(window, nullptr) << "no window after 'mSET'";
		if (window == nullptr)
			return nullptr;
		std::string search = "xdotool search --onlyvisible --pid "
			+ std::to_string(getpid())
			+ " --name '^Tracklore Config$' "
			  "2>/dev/null | head -1";
		for (int i = 0; i < 500 && fId.empty(); i++) {
			fId = run_command(search);
			while (!fId.empty() && isspace((unsigned char)fId.back()))
				fId.pop_back();
			if (fId.empty())
				usleep(20000);
		}
		EXPECT_FALSE(fId.empty())
			<< "not shown: "
			<< run_command("xwininfo -root -tree | grep -i tracklore");
		Settle(window);
		return fId.empty() ? nullptr : window;
	}

	// Where the window's own pixels begin on the screen, as X says.
	BPoint ClientOrigin()
	{
		int x, y;
		if (!client_origin(fId, &x, &y))
			return BPoint(-1, -1);
		return BPoint(x, y);
	}

	// A click that closes the window must not wait for it afterwards.
	void
	ClickOnScreen(ConfigWindow* window, const char* name, bool closes = false)
	{
		BPoint at = ClientOrigin() + Middle(window, name);
		run_command("xdotool mousemove --sync " + std::to_string(int(at.x))
			+ " " + std::to_string(int(at.y)) + " click 1");
		if (!closes)
			Settle(window);
	}

	std::set<std::string> AllowedActions() { return allowed_actions(fId); }

	PrivateXServer fServer;
	pid_t fManager = -1;
	std::string fId;
	Watchdog fWatchdog{100, "settings window X11 test"};
};


bool
is_white(uint32 pixel)
{
	return pixel == 0xffffff;
}


bool
is_dark(uint32 pixel)
{
	return (pixel >> 16) < 90 && ((pixel >> 8) & 0xff) < 90
		&& (pixel & 0xff) < 90;
}

} // namespace


TEST_F(ConfigWindowX11Test,
	TheWindowManagerOffersNoResizeOrMaximizeAndCloseDoesNothing)
{
	ConfigWindow* window = OpenShown();
	ASSERT_NE(window, nullptr);
	std::set<std::string> actions;
	// openbox sets the property once it manages the window.
	for (int i = 0; i < 100 && actions.empty(); i++) {
		actions = AllowedActions();
		if (actions.empty())
			usleep(20000);
	}
	ASSERT_FALSE(actions.empty());
	EXPECT_TRUE(actions.count("_NET_WM_ACTION_MOVE")) << "can be moved";
	const char* const refused[] = {"_NET_WM_ACTION_RESIZE",
		"_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT",
		"_NET_WM_ACTION_FULLSCREEN"};
	for (const char* action : refused)
		EXPECT_EQ(actions.count(action), 0u) << action;

	// openbox keeps close and minimize whatever a window asks; the Motif
	// hints ask for neither, which window managers that follow them honour:
	// functions (flag 1) move (4) only.
	std::string motif = run_command("xprop -id " + fId + " _MOTIF_WM_HINTS");
	EXPECT_NE(motif.find("= 0x1, 0x4, 0x0, 0x0, 0x0"), std::string::npos)
		<< motif;
	std::string type = run_command("xprop -id " + fId + " _NET_WM_WINDOW_TYPE");
	EXPECT_NE(type.find("_NET_WM_WINDOW_TYPE_UTILITY"), std::string::npos)
		<< type;

	// The frame asked for is where the window's pixels are, and the kit
	// agrees.
	EXPECT_EQ(ClientOrigin(), BPoint(100, 100));
	std::string geometry = run_command("xwininfo -id " + fId);
	EXPECT_NE(geometry.find("Width: 501"), std::string::npos) << geometry;
	EXPECT_NE(geometry.find("Height: 371"), std::string::npos) << geometry;
	window->Lock();
	EXPECT_EQ(window->Frame(), BRect(100, 100, 600, 470));
	window->Unlock();

	// Closing it from the window manager (its close button, or a pager
	// asking it) leaves it open.
	ASSERT_TRUE(send_net_close_window(fId));
	usleep(300000);
	Settle(window);
	SettleLooper();
	EXPECT_EQ(SettingsWindow(), window);
	EXPECT_FALSE(run_command("xdotool search --onlyvisible --name "
							 "'^Tracklore Config$'")
					 .empty());
}


TEST_F(ConfigWindowX11Test, ClicksFollowTheEnablingTable)
{
	ConfigWindow* window = OpenShown();
	ASSERT_NE(window, nullptr);
	const char* const typeAndAddress[] = {"HTTP", "SOCKS5", "FirewallHost",
		"FirewallPort"};
	const char* const credentials[] = {"FirewallUser", "FirewallPass"};
	struct {
		const char* click; // what the user clicks to reach the row
		bool useFirewall;
		bool socks;
		bool useAuth;
		bool typeAndAddressEnabled;
		bool authEnabled;
		bool credentialsEnabled;
	} rows[] = {
		{NULL, false, false, false, false, false, false},
		{"UseFirewall", true, false, false, true, false, false},
		{"SOCKS5", true, true, false, true, true, false},
		{"UseAuth", true, true, true, true, true, true},
		{"HTTP", true, false, true, true, false, false},
		{"SOCKS5", true, true, true, true, true, true},
		{"UseFirewall", false, true, true, false, false, false},
	};
	for (const auto& row : rows) {
		std::string name = row.click != NULL ? row.click : "(nothing)";
		if (row.click != NULL)
			ClickOnScreen(window, row.click);
		EXPECT_EQ(Value(window, "UseFirewall"), row.useFirewall) << name;
		EXPECT_EQ(Value(window, "SOCKS5"), row.socks) << name;
		EXPECT_EQ(Value(window, "HTTP"), !row.socks) << name;
		EXPECT_EQ(Value(window, "UseAuth"), row.useAuth) << name;
		for (const char* control : typeAndAddress) {
			EXPECT_EQ(Enabled(window, control), row.typeAndAddressEnabled)
				<< name << ": " << control;
		}
		EXPECT_EQ(Enabled(window, "UseAuth"), row.authEnabled) << name;
		for (const char* control : credentials) {
			EXPECT_EQ(Enabled(window, control), row.credentialsEnabled)
				<< name << ": " << control;
		}
	}
	// A click on a disabled control changes nothing.
	ClickOnScreen(window, "UseAuth");
	EXPECT_EQ(Value(window, "UseAuth"), 1);

	ClickOnScreen(window, "ok", true);
	ASSERT_TRUE(WaitUntilClosed());
	EXPECT_FALSE(fSettings->GetBool("use_firewall"));
	EXPECT_EQ(fSettings->GetInt32("firewall_type"), 1);
	EXPECT_TRUE(fSettings->GetBool("use_firewall_authentication"));
}


TEST_F(ConfigWindowX11Test, TypingTabbingAndPastingFromTheClipboard)
{
	ConfigWindow* window = OpenShown();
	ASSERT_NE(window, nullptr);
	ClickOnScreen(window, "CDDBHost");
	run_command("xdotool key --delay 5 ctrl+a BackSpace");
	run_command("xdotool type --delay 5 'cddb.example.org'");
	ASSERT_TRUE(eventually(window,
		[&] { return Text(window, "CDDBHost") == "cddb.example.org"; }));

	// Another program's copy, pasted with Ctrl+V and with Alt+V.
	run_command("printf 'server.example.net' | xclip -selection clipboard "
				">/dev/null 2>&1");
	run_command("xdotool key --delay 5 ctrl+a ctrl+v");
	EXPECT_TRUE(eventually(window, [&] {
		return Text(window, "CDDBHost") == "server.example.net";
	})) << Text(window, "CDDBHost");
	run_command("xdotool key --delay 5 End alt+v");
	EXPECT_TRUE(eventually(window, [&] {
		return Text(window, "CDDBHost")
			== "server.example.netserver.example.net";
	})) << Text(window, "CDDBHost");

	// And a copy here reaches other programs.
	run_command("xdotool key --delay 5 ctrl+a ctrl+c");
	std::string copied;
	for (int i = 0; i < 100; i++) {
		copied = run_command("timeout 5 xclip -o -selection clipboard");
		if (copied == "server.example.netserver.example.net")
			break;
		usleep(20000);
	}
	EXPECT_EQ(copied, "server.example.netserver.example.net");

	run_command("xdotool key --delay 5 Tab Tab");
	EXPECT_TRUE(
		eventually(window, [&] { return FocusName(window) == "UseFirewall"; }));
	run_command("xdotool key --delay 5 space");
	EXPECT_TRUE(eventually(window, [&] {
		return Value(window, "UseFirewall") == 1
			&& Enabled(window, "FirewallHost");
	}));
	run_command("xdotool key --delay 5 shift+Tab shift+Tab");
	EXPECT_TRUE(
		eventually(window, [&] { return FocusName(window) == "CDDBHost"; }));
}


TEST_F(ConfigWindowX11Test,
	ThePasswordFieldShowsPlaceholdersAndGivesNothingToCopy)
{
	fSettings->SetBool("use_firewall", true);
	fSettings->SetInt32("firewall_type", 1);
	fSettings->SetBool("use_firewall_authentication", true);
	ConfigWindow* window = OpenShown();
	ASSERT_NE(window, nullptr);
	ClickOnScreen(window, "FirewallPass");
	run_command("xdotool type --delay 5 'WWWWWWWW'");
	ASSERT_TRUE(eventually(window,
		[&] { return Text(window, "FirewallPass") == "WWWWWWWW"; }));

	run_command("printf 'before' | xclip -selection clipboard >/dev/null 2>&1");
	run_command("xdotool key --delay 5 ctrl+a ctrl+c ctrl+x alt+c");
	Settle(window);
	EXPECT_EQ(run_command("timeout 5 xclip -o -selection clipboard"), "before");
	EXPECT_EQ(Text(window, "FirewallPass"), "WWWWWWWW");

	// Eight placeholders: small dots, far fewer dark pixels than eight
	// W's would make, and all of them inside the field.
	Screenshot shot;
	ASSERT_TRUE(take_screenshot(fEnvironment.Path("password.png"), &shot));
	BPoint origin = ClientOrigin();
	window->Lock();
	BView* field = dynamic_cast<BTextControl*>(window->FindView("FirewallPass"))
					   ->TextView();
	BRect frame = field->ConvertToScreen(field->Bounds());
	window->ConvertFromScreen(&frame);
	window->Unlock();
	frame.OffsetBy(origin);
	int dark = shot.Count(frame.left, frame.top, frame.right, frame.bottom,
		is_dark);
	EXPECT_GT(dark, 8);
	EXPECT_LT(dark, 8 * 20);

	ClickOnScreen(window, "ok", true);
	ASSERT_TRUE(WaitUntilClosed());
	EXPECT_EQ(fSettings->GetString("firewall_pass"), "WWWWWWWW");
}


TEST_F(ConfigWindowX11Test, ScreenshotOfTheDefaultWindow)
{
	ConfigWindow* window = OpenShown();
	ASSERT_NE(window, nullptr);
	std::string folder = std::string(TL_BINARY_DIR) + "/screenshots";
	std::error_code error;
	std::filesystem::create_directories(folder, error);
	std::string full = fEnvironment.Path("screen.png");
	Screenshot shot;
	ASSERT_TRUE(take_screenshot(full, &shot));
	// The window with the window manager's frame around it.
	BPoint origin = ClientOrigin();
	int left = 0, right = 0, top = 0, bottom = 0;
	sscanf(run_command("xprop -id " + fId + " _NET_FRAME_EXTENTS").c_str(),
		"_NET_FRAME_EXTENTS(CARDINAL) = %d, %d, %d, %d", &left, &right, &top,
		&bottom);
	int status;
	run_command("/usr/bin/convert '" + full + "' -crop "
			+ std::to_string(501 + left + right) + "x"
			+ std::to_string(351 + top + bottom) + "+"
			+ std::to_string(int(origin.x) - left) + "+"
			+ std::to_string(int(origin.y) - top) + " +repage '" + folder
			+ "/settings.png'",
		&status);
	EXPECT_EQ(status, 0);

	// The host field: white with the default host's dark text.
	window->Lock();
	BView* host = dynamic_cast<BTextControl*>(window->FindView("CDDBHost"))
					  ->TextView();
	BRect frame = host->ConvertToScreen(host->Bounds());
	window->ConvertFromScreen(&frame);
	window->Unlock();
	frame.OffsetBy(origin);
	EXPECT_GT(shot.Count(frame.left, frame.top, frame.right, frame.bottom,
				  is_dark),
		50);
	EXPECT_GT(shot.Count(frame.left, frame.top, frame.right, frame.bottom,
				  is_white),
		1000);
	// A disabled field is panel grey, not white.
	window->Lock();
	BView* user = dynamic_cast<BTextControl*>(window->FindView("FirewallUser"))
					  ->TextView();
	frame = user->ConvertToScreen(user->Bounds());
	window->ConvertFromScreen(&frame);
	window->Unlock();
	frame.OffsetBy(origin);
	EXPECT_EQ(shot.Count(frame.left, frame.top, frame.right, frame.bottom,
				  is_white),
		0);
}


TEST_F(ConfigWindowX11Test,
	TheServerGoingAwayLeavesTheLooperAndItsLookupsRunning)
{
	AddRecord("rock", "1a2b3c03",
		xmcd_record("1a2b3c03", "Artist / Album", {"One", "Two", "Three"}));
	StartServer();
	ConfigWindow* window = OpenShown();
	ASSERT_NE(window, nullptr);
	// The clipboard has its own connection; both go.
	ClickOnScreen(window, "CDDBHost");
	run_command("xdotool key --delay 5 ctrl+a ctrl+c");
	Settle(window);

	kill(fManager, SIGTERM);
	waitpid(fManager, nullptr, 0);
	fManager = -1;
	fServer.Stop();

	// The window still answers: paste, OK, and the looper closes it.
	Key(window, "v", B_CONTROL_KEY);
	Settle(window);
	ASSERT_TRUE(ClickToClose(window, "ok"));
	EXPECT_EQ(fSettings->GetString(kCddbHostKey), Server().Address().c_str());

	// Lookups go on, and the window opens again, on no display.
	WriteTodo("disc", example_toc());
	ASSERT_EQ(Looper()->PostMessage(kStartLookups), B_OK);
	SettleLooper();
	EXPECT_NE(ConsoleText().find("CD Title is 'Artist / Album'\n"),
		std::string::npos)
		<< ConsoleText();
	ConfigWindow* again = Open();
	ASSERT_NE(again, nullptr);
	EXPECT_TRUE(ClickToClose(again, "cancel"));
}


TEST_F(ConfigWindowX11Test, ASecondOpeningRestoresTheMinimizedWindow)
{
	ConfigWindow* window = OpenShown();
	ASSERT_NE(window, nullptr);
	// openbox lets it be minimized; "Settings ..." brings it back.
	run_command("xdotool windowminimize --sync " + fId);
	std::string visible = "xdotool search --onlyvisible --pid "
		+ std::to_string(getpid()) + " --name '^Tracklore Config$'";
	ASSERT_TRUE(
		eventually(window, [&] { return run_command(visible).empty(); }));
	EXPECT_EQ(Open(), window);
	EXPECT_TRUE(
		eventually(window, [&] { return !run_command(visible).empty(); }));
	SettleLooper();
	EXPECT_EQ(SettingsWindow(), window);
}


TEST_F(ConfigWindowX11Test, TheEmailFieldTakesTypingAndOkRefusesAMalformedOne)
{
	ConfigWindow* window = OpenShown();
	ASSERT_NE(window, nullptr);
	ClickOnScreen(window, "CDDBEmail");
	run_command("xdotool type --delay 5 'joe example.org'");
	ASSERT_TRUE(eventually(window,
		[&] { return Text(window, "CDDBEmail") == "joe example.org"; }));
	ClickOnScreen(window, "ok");
	EXPECT_TRUE(
		eventually(window, [&] { return FocusName(window) == "CDDBEmail"; }));
	EXPECT_EQ(SettingsWindow(), window);
	EXPECT_FALSE(fSettings->HasString(kCddbEmailKey));

	// The whole text is taken up: typing replaces it.
	run_command("xdotool type --delay 5 'joe@example.org'");
	ASSERT_TRUE(eventually(window,
		[&] { return Text(window, "CDDBEmail") == "joe@example.org"; }));
	ClickOnScreen(window, "ok", true);
	ASSERT_TRUE(WaitUntilClosed());
	EXPECT_EQ(fSettings->GetString(kCddbEmailKey), "joe@example.org");
}
