// The tray presenter's routes with real trays, each on an X server and a
// session bus of the test's own: xfce4-panel (a StatusNotifierItem host
// that draws the item's menu), trayer (an XEmbed tray, our own menu) and
// no tray at all (a window of the host's own); trays that start later or
// restart get the icon again.

#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <Looper.h>
#include <MenuItem.h>
#include <Message.h>
#include <PopUpMenu.h>
#include <View.h>
#include <Window.h>

#include "ChildProcess.h"
#include "TestEnvironment.h"
#include "host/GLibThreadSanitizer.h"
#include "DisplayTestSupport.h"
#include "deskbar/TrayPresenter.h"
#include "interface/MenuPrivate.h"

namespace {

using namespace display_test;
using BPrivate::MenuPrivate;
using BPrivate::TrayPresenter;

const uint32 kRed = 0xff0000;
const uint32 kGreen = 0x00ff00;


// Records what the item's menu sends.
class MenuTarget : public BLooper {
public:
	MenuTarget() :
		BLooper("menu target")
	{
	}

	void MessageReceived(BMessage* message) override
	{
		std::lock_guard<std::mutex> guard(fLock);
		fReceived.push_back(message->what);
		fCondition.notify_all();
	}

	bool WaitFor(uint32 what, int seconds = 10)
	{
		std::unique_lock<std::mutex> guard(fLock);
		return fCondition.wait_for(guard, std::chrono::seconds(seconds), [&] {
			for (uint32 received : fReceived) {
				if (received == what)
					return true;
			}
			return false;
		});
	}

private:
	std::mutex fLock;
	std::condition_variable fCondition;
	std::vector<uint32> fReceived;
};


// A 16x16 item: red, green after a primary click; a secondary click opens
// its menu, built once when the view is made, as a tray item does.
class ItemView : public BView {
public:
	explicit ItemView(MenuTarget* target) :
		BView(BRect(0, 0, 15, 15), "Item", B_FOLLOW_NONE, B_WILL_DRAW)
	{
		fMenu = new BPopUpMenu("Item menu", false, false);
		fMenu->AddItem(new BMenuItem("Red", new BMessage('red ')));
		fMenu->AddSeparatorItem();
		fMenu->AddItem(new BMenuItem("Blue", new BMessage('blue')));
		// The target is a running looper, which every item takes.
		(void)fMenu->SetTargetForItems(target);
	}

	~ItemView() override { delete fMenu; }

	void Draw(BRect update) override
	{
		SetHighColor(fGreen ? make_color(0, 255, 0) : make_color(255, 0, 0));
		FillRect(update);
	}

	void MouseDown(BPoint where) override
	{
		uint32 buttons = 0;
		GetMouse(&where, &buttons, true);
		fPresses.push_back(buttons);
		fPressCount++;
		if (buttons == B_PRIMARY_MOUSE_BUTTON) {
			fGreen = !fGreen;
			SetToolTip(fGreen ? "now green" : "now red");
			Invalidate();
		} else if (buttons == B_SECONDARY_MOUSE_BUTTON) {
			ConvertToScreen(&where);
			fMenu->Go(where, true, false, false);
		}
	}

	// Without the window's lock, which a press that opened the menu holds.
	int PressCount() const { return fPressCount; }

	std::vector<uint32> Presses()
	{
		std::vector<uint32> presses;
		if (Window() != NULL && Window()->Lock()) {
			presses = fPresses;
			Window()->Unlock();
		}
		return presses;
	}

private:
	BPopUpMenu* fMenu;
	bool fGreen = false;
	std::vector<uint32> fPresses;
	std::atomic<int> fPressCount{0};
};


bool
is_red(uint32 pixel)
{
	return pixel == kRed;
}
bool
is_green(uint32 pixel)
{
	return pixel == kGreen;
}


// A desktop of the test's own: an X server, a session bus and what the
// test starts on them. It must exist before the kits first connect.
class TrayRoutesTest : public EnvironmentTest {
protected:
	void SetUp() override
	{
		if (!fServer.IsRunning())
			GTEST_SKIP() << "Xvfb cannot be started here";
		setenv("DISPLAY", fServer.Name().c_str(), 1);
		unsetenv("TL_DISPLAY");
		ASSERT_TRUE(fBus.Start({"/usr/bin/dbus-daemon", "--session", "--nofork",
								   "--print-address=3"},
			fEnvironment.Path("bus.log"), true))
			<< fBus.Error();
		std::string address;
		ASSERT_TRUE(fBus.ReadLine(address, 10));
		setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
		fTarget = new MenuTarget;
		fTarget->Run();
	}

	void TearDown() override
	{
		delete fPresenter;
		fPresenter = nullptr;
		if (fTarget != nullptr) {
			fTarget->Lock();
			fTarget->Quit();
		}
	}

	void StartTrayer(ChildProcess& trayer, const char* edge = "top")
	{
		ASSERT_TRUE(
			trayer.Start({"/usr/bin/trayer", "--edge", edge, "--align", "left",
							 "--widthtype", "request", "--height", "24",
							 "--SetDockType", "true", "--expand", "false"},
				fEnvironment.Path("trayer.log"), false))
			<< trayer.Error();
		ASSERT_TRUE(Poll([] {
			return !run_command("xprop -root _NET_SUPPORTED >/dev/null; "
								"xdotool search --classname trayer 2>/dev/null")
						.empty();
		}));
	}

	void StartPanel(ChildProcess& panel)
	{
		// One top panel with the systray plugin alone, so that the panel
		// asks nothing at its first start.
		std::string folder = fEnvironment.ConfigHome()
			+ "/xfce4/xfconf/xfce-perchannel-xml";
		make_folders(folder);
		write_file(folder + "/xfce4-panel.xml",
			"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
			"<channel name=\"xfce4-panel\" version=\"1.0\">\n"
			" <property name=\"configver\" type=\"int\" value=\"2\"/>\n"
			" <property name=\"panels\" type=\"array\">\n"
			"  <value type=\"int\" value=\"1\"/>\n"
			"  <property name=\"panel-1\" type=\"empty\">\n"
			"   <property name=\"position\" type=\"string\" "
			"value=\"p=6;x=0;y=0\"/>\n"
			"   <property name=\"length\" type=\"uint\" value=\"100\"/>\n"
			"   <property name=\"position-locked\" type=\"bool\" "
			"value=\"true\"/>\n"
			"   <property name=\"size\" type=\"uint\" value=\"26\"/>\n"
			"   <property name=\"plugin-ids\" type=\"array\">\n"
			"    <value type=\"int\" value=\"1\"/>\n"
			"   </property>\n"
			"  </property>\n"
			" </property>\n"
			" <property name=\"plugins\" type=\"empty\">\n"
			"  <property name=\"plugin-1\" type=\"string\" value=\"systray\">\n"
			"   <property name=\"icon-size\" type=\"int\" value=\"16\"/>\n"
			"  </property>\n"
			" </property>\n"
			"</channel>\n");
		ASSERT_TRUE(panel.Start({"/usr/bin/xfce4-panel", "--disable-wm-check"},
			fEnvironment.Path("panel.log"), false))
			<< panel.Error();
		int status = -1;
		run_command("gdbus wait --session --timeout 20 "
					"org.kde.StatusNotifierWatcher",
			&status);
		ASSERT_EQ(0, status) << read_file(fEnvironment.Path("panel.log"));
	}

	void Present()
	{
		fView = new ItemView(fTarget);
		ASSERT_EQ(B_OK, TrayPresenter::Create(fView, "Item", &fPresenter));
	}

	// Polls for at most ten seconds.
	bool Poll(const std::function<bool()>& condition)
	{
		for (int i = 0; i < 200; i++) {
			if (condition())
				return true;
			usleep(50000);
		}
		return false;
	}

	bool RouteIs(const char* route)
	{
		return Poll([&] { return strcmp(fPresenter->Route(), route) == 0; });
	}

	// Where the icon's pixels of a colour are on the screen, once all 256
	// of them show: the middle of their box.
	bool FindOnScreen(bool (*match)(uint32), int* x, int* y, int* count)
	{
		return Poll([&] {
			Screenshot shot;
			if (!take_screenshot(fEnvironment.Path("screen.png"), &shot))
				return false;
			int left = shot.width, top = shot.height, right = -1, bottom = -1;
			*count = 0;
			for (int py = 0; py < shot.height; py++) {
				for (int px = 0; px < shot.width; px++) {
					if (!match(shot.At(px, py)))
						continue;
					(*count)++;
					left = std::min(left, px);
					right = std::max(right, px);
					top = std::min(top, py);
					bottom = std::max(bottom, py);
				}
			}
			if (*count < 256)
				return false;
			*x = (left + right) / 2;
			*y = (top + bottom) / 2;
			return true;
		});
	}

	// Clicks, then moves the pointer off, where a tray shows no
	// highlight over the icon.
	// The top and the height on the screen of the X window of that name
	// (the tree's lines: 0x... "name": (...)  WxH+x+y  +absX+absY).
	bool Geometry(const char* name, int* top, int* height)
	{
		std::string tree = run_command("xwininfo -root -tree");
		std::string quoted = std::string("\"") + name + "\":";
		size_t at = tree.find(quoted);
		if (at == std::string::npos)
			return false;
		std::string line = tree.substr(at, tree.find('\n', at) - at);
		int width, x, y, absoluteX;
		size_t size = line.find_first_of("0123456789", line.find(')'));
		if (size == std::string::npos
			|| sscanf(line.c_str() + size, "%dx%d+%d+%d +%d+%d", &width, height,
				   &x, &y, &absoluteX, top)
				!= 6)
			return false;
		return *height > 1;
	}

	void Click(int x, int y, int button)
	{
		run_command("xdotool mousemove " + std::to_string(x) + " "
			+ std::to_string(y) + " click " + std::to_string(button)
			+ " sleep 0.1 mousemove 700 400");
	}

	// Clicks the icon until the press reaches the view: a tray that is
	// still laying out its icons may move it under the pointer.
	bool ClickIcon(int x, int y, int button)
	{
		for (int attempt = 0; attempt < 3; attempt++) {
			int before = fView->PressCount();
			Click(x, y, button);
			// Long enough that a press late under load is not clicked twice.
			for (int i = 0; i < 200; i++) {
				if (fView->PressCount() > before)
					return true;
				usleep(50000);
			}
		}
		return false;
	}

	PrivateXServer fServer;
	ChildProcess fBus;
	MenuTarget* fTarget = nullptr;
	ItemView* fView = nullptr;
	TrayPresenter* fPresenter = nullptr;
};


TEST_F(TrayRoutesTest, StatusNotifierOnXfcePanel)
{
	Watchdog watchdog(100, "status notifier route");
	ChildProcess panel;
	StartPanel(panel);
	Present();
	// A tray that is still starting is followed when it has come.
	ASSERT_TRUE(RouteIs("status-notifier")) << fPresenter->Route();

	// The view's own drawing is the icon, 16x16 in the panel.
	int x, y, count;
	ASSERT_TRUE(FindOnScreen(is_red, &x, &y, &count));
	EXPECT_EQ(256, count);
	EXPECT_LT(y, 26);

	// A primary click reaches the view as a primary press; the changed
	// drawing is the new icon.
	ASSERT_TRUE(ClickIcon(x, y, 1));
	ASSERT_TRUE(FindOnScreen(is_green, &x, &y, &count));
	EXPECT_EQ(256, count);
	EXPECT_EQ(std::vector<uint32>{B_PRIMARY_MOUSE_BUTTON}, fView->Presses());
	// The view's tip is the item's, under its name.
	std::string item = run_command(
		"gdbus call --session --dest "
		"org.kde.StatusNotifierWatcher --object-path /StatusNotifierWatcher "
		"--method org.freedesktop.DBus.Properties.Get "
		"org.kde.StatusNotifierWatcher RegisteredStatusNotifierItems");
	size_t start = item.find("org.kde.StatusNotifierItem-");
	ASSERT_NE(std::string::npos, start) << item;
	item = item.substr(start, item.find_first_of("/'", start) - start);
	EXPECT_TRUE(Poll([&] {
		return run_command("gdbus call --session --dest " + item
				   + " --object-path /StatusNotifierItem --method "
					 "org.freedesktop.DBus.Properties.Get "
					 "org.kde.StatusNotifierItem "
					 "ToolTip")
				   .find("'Item', 'now green'")
			!= std::string::npos;
	}));

	// The secondary click opens the panel's own menu, built from the
	// published one; choosing its second entry reaches the item's target.
	// (A click the panel missed while busy is made again.)
	bool chosen = false;
	for (int attempt = 0; attempt < 3 && !chosen; attempt++) {
		Click(x, y, 3);
		usleep(500000);
		run_command("xdotool key Down Down Return");
		chosen = fTarget->WaitFor('blue', 3);
		if (!chosen)
			run_command("xdotool key Escape");
	}
	EXPECT_TRUE(chosen);
	EXPECT_EQ(nullptr, MenuPrivate::OpenMenu());
	EXPECT_EQ(std::vector<uint32>{B_PRIMARY_MOUSE_BUTTON}, fView->Presses());

	// The panel gone, the item shows in a window of its own; back, the
	// panel shows the icon again.
	panel.Stop();
	EXPECT_TRUE(RouteIs("window"));
	ChildProcess again;
	StartPanel(again);
	EXPECT_TRUE(RouteIs("status-notifier"));
	EXPECT_TRUE(FindOnScreen(is_green, &x, &y, &count));
	EXPECT_LT(y, 26);
}


TEST_F(TrayRoutesTest, XEmbedOnTrayer)
{
	Watchdog watchdog(100, "xembed route");
	ChildProcess trayer;
	StartTrayer(trayer);
	Present();
	// A tray that is still starting is followed when it has come.
	ASSERT_TRUE(RouteIs("xembed")) << fPresenter->Route();

	int x, y, count;
	ASSERT_TRUE(FindOnScreen(is_red, &x, &y, &count));
	EXPECT_EQ(256, count);
	EXPECT_LT(y, 24);

	ASSERT_TRUE(ClickIcon(x, y, 1));
	ASSERT_TRUE(FindOnScreen(is_green, &x, &y, &count));

	// Our own menu, just below the top panel, holding the keyboard.
	ASSERT_TRUE(ClickIcon(x, y, 3));
	ASSERT_TRUE(Poll([] { return MenuPrivate::OpenMenu() != NULL; }));
	int panelTop, panelHeight, menuTop, menuHeight;
	ASSERT_TRUE(Poll([&] {
		return Geometry("panel", &panelTop, &panelHeight)
			&& Geometry("Item menu", &menuTop, &menuHeight);
	}));
	EXPECT_EQ(panelTop + panelHeight, menuTop);
	run_command("xdotool key Down Down Return");
	EXPECT_TRUE(fTarget->WaitFor('blue'));
	EXPECT_EQ((std::vector<uint32>{B_PRIMARY_MOUSE_BUTTON,
				  B_SECONDARY_MOUSE_BUTTON}),
		fView->Presses());

	// A click outside closes a menu without a choice.
	ASSERT_TRUE(ClickIcon(x, y, 3));
	ASSERT_TRUE(Poll([] { return MenuPrivate::OpenMenu() != NULL; }));
	Click(600, 600, 1);
	EXPECT_TRUE(Poll([] { return MenuPrivate::OpenMenu() == NULL; }));

	// A tray that restarts gets the icon again.
	trayer.Stop();
	ChildProcess again;
	StartTrayer(again);
	EXPECT_TRUE(FindOnScreen(is_green, &x, &y, &count));
	EXPECT_LT(y, 24);
	EXPECT_STREQ("xembed", fPresenter->Route());
}


TEST_F(TrayRoutesTest, XEmbedMenuAboveABottomPanel)
{
	Watchdog watchdog(100, "xembed route, bottom panel");
	ChildProcess trayer;
	StartTrayer(trayer, "bottom");
	Present();
	ASSERT_TRUE(RouteIs("xembed")) << fPresenter->Route();
	int x, y, count;
	ASSERT_TRUE(FindOnScreen(is_red, &x, &y, &count));
	EXPECT_GT(y, 740);

	ASSERT_TRUE(ClickIcon(x, y, 3));
	int panelTop, panelHeight, menuTop, menuHeight;
	ASSERT_TRUE(Poll([&] {
		return Geometry("panel", &panelTop, &panelHeight)
			&& Geometry("Item menu", &menuTop, &menuHeight);
	}));
	EXPECT_EQ(panelTop, menuTop + menuHeight);
	run_command("xdotool key Escape");
	EXPECT_TRUE(Poll([] { return MenuPrivate::OpenMenu() == NULL; }));
	EXPECT_FALSE(fTarget->WaitFor('red ', 0));
	EXPECT_FALSE(fTarget->WaitFor('blue', 0));
}


TEST_F(TrayRoutesTest, OwnWindowWithoutATrayUntilOneStarts)
{
	Watchdog watchdog(100, "own window route");
	Present();
	ASSERT_STREQ("window", fPresenter->Route());
	int x, y, count;
	ASSERT_TRUE(FindOnScreen(is_red, &x, &y, &count));
	EXPECT_EQ(256, count);
	ASSERT_TRUE(ClickIcon(x, y, 1));
	ASSERT_TRUE(FindOnScreen(is_green, &x, &y, &count));

	// A tray that starts later takes the icon; the window goes, and the
	// menu open from it closes without a choice.
	ASSERT_TRUE(ClickIcon(x, y, 3));
	ASSERT_TRUE(Poll([] { return MenuPrivate::OpenMenu() != NULL; }));
	ChildProcess trayer;
	StartTrayer(trayer);
	EXPECT_TRUE(RouteIs("xembed"));
	EXPECT_TRUE(Poll([] { return MenuPrivate::OpenMenu() == NULL; }));
	EXPECT_FALSE(fTarget->WaitFor('red ', 0));
	EXPECT_FALSE(fTarget->WaitFor('blue', 0));
	EXPECT_TRUE(FindOnScreen(is_green, &x, &y, &count));
	EXPECT_EQ(256, count);
	EXPECT_LT(y, 24);
}

} // namespace
