// The real program in a real tray: Tracklore docked by XEmbed into trayer
// on an X server of the test's own, clicked with xdotool as a user would,
// its menu used, and its icon gone from the tray when it is removed.

#include <stdlib.h>

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "ChildProcess.h"
#include "DeskbarSession.h"
#include "TestEnvironment.h"
// Xlib's macros last: they clash with names of the test headers.
#include "DisplayTestSupport.h"

namespace {

using display_test::PrivateXServer;
using display_test::Screenshot;
using display_test::take_screenshot;

const uint32 kEnabledPixel = 0xcc99ff;


class TrackloreTrayTest : public EnvironmentTest {
protected:
	TrackloreTrayTest() :
		fSession(fEnvironment)
	{
	}

	void SetUp() override
	{
		if (!fServer.IsRunning())
			GTEST_SKIP() << "Xvfb cannot be started here";
		// No session bus: the XEmbed tray is the route.
		setenv("DISPLAY", fServer.Name().c_str(), 1);
		unsetenv("TL_DISPLAY");
		unsetenv("DBUS_SESSION_BUS_ADDRESS");
	}

	void TearDown() override { fSession.Stop(); }

	// The box of the screen's pixels that changed against `before`.
	bool ChangedBox(const Screenshot& before, int* left, int* top, int* right,
		int* bottom)
	{
		return DeskbarSession::WaitFor(
			[&] {
				Screenshot after;
				if (!take_screenshot(fEnvironment.Path("after.png"), &after)
					|| after.width != before.width)
					return false;
				*left = after.width;
				*top = after.height;
				*right = *bottom = -1;
				for (int y = 0; y < after.height; y++) {
					for (int x = 0; x < after.width; x++) {
						if (after.At(x, y) == before.At(x, y))
							continue;
						*left = std::min(*left, x);
						*right = std::max(*right, x);
						*top = std::min(*top, y);
						*bottom = std::max(*bottom, y);
					}
				}
				return *right - *left >= 15 && *bottom - *top >= 15;
			},
			10);
	}

	int CountOnScreen(uint32 colour)
	{
		Screenshot shot;
		if (!take_screenshot(fEnvironment.Path("shot.png"), &shot))
			return -1;
		int count = 0;
		for (uint32 pixel : shot.pixels)
			count += pixel == colour ? 1 : 0;
		return count;
	}

	void Click(int x, int y, int button)
	{
		run_command("xdotool mousemove " + std::to_string(x) + " "
			+ std::to_string(y) + " click " + std::to_string(button)
			+ " sleep 0.1 mousemove 700 400");
	}

	PrivateXServer fServer;
	DeskbarSession fSession;
};


TEST_F(TrackloreTrayTest, DockedInTrayer)
{
	Watchdog watchdog(100);
	ChildProcess trayer;
	ASSERT_TRUE(
		trayer.Start({"/usr/bin/trayer", "--edge", "top", "--align", "left",
						 "--widthtype", "request", "--height", "24",
						 "--SetDockType", "true", "--expand", "false"},
			fEnvironment.Path("trayer.log"), false))
		<< trayer.Error();
	ASSERT_TRUE(DeskbarSession::WaitFor([] {
		return !run_command("xdotool search --classname trayer 2>/dev/null")
					.empty();
	}));
	Screenshot before;
	ASSERT_TRUE(take_screenshot(fEnvironment.Path("before.png"), &before));

	ASSERT_EQ(0, fSession.Tracklore()) << fSession.Log();
	EXPECT_NE(std::string::npos, fSession.Deskbar("list").find("route=xembed"))
		<< fSession.Deskbar("list");
	int left, top, right, bottom;
	ASSERT_TRUE(ChangedBox(before, &left, &top, &right, &bottom));
	EXPECT_LT(bottom, 24);
	int x = (left + right) / 2, y = (top + bottom) / 2;
	EXPECT_EQ(0, CountOnScreen(kEnabledPixel));

	// A left click turns lookups on: the coloured icon.
	Click(x, y, 1);
	EXPECT_TRUE(DeskbarSession::
			WaitFor([&] { return CountOnScreen(kEnabledPixel) > 0; }, 10));

	// A right click opens our menu below the panel; Console shows the
	// console. (The menu's first drawing may wait for its font.)
	Click(x, y, 3);
	ASSERT_TRUE(DeskbarSession::WaitFor(
		[&] {
			return fSession.Deskbar("list").find("menu open:")
				!= std::string::npos;
		},
		30));
	EXPECT_EQ("", fSession.Deskbar("menu 'Console ...'"));
	EXPECT_TRUE(DeskbarSession::WaitFor(
		[&] {
			std::string list = fSession.Deskbar("list");
			size_t at = list.find("\"Tracklore Console\"");
			return at != std::string::npos
				&& list.find("hidden=no", at) < list.find('\n', at);
		},
		10))
		<< fSession.Deskbar("list");

	// Launched again, the item goes, and its icon leaves the tray.
	ASSERT_EQ(0, fSession.Tracklore());
	EXPECT_TRUE(DeskbarSession::
			WaitFor([&] { return CountOnScreen(kEnabledPixel) == 0; }, 10));
	EXPECT_NE(std::string::npos, fSession.Settings().find("enabled = true"));
}

} // namespace
