// The X server going away under open windows: the process and its windows
// go on; only their presentation ends.

#include <stdlib.h>

#include <gtest/gtest.h>

#include <View.h>
#include <Window.h>

#include "TestEnvironment.h"
#include "DisplayTestSupport.h"

namespace {

using namespace display_test;


TEST(DisplayLossTest, WindowsOutliveTheXServer)
{
	Watchdog watchdog(60, "display loss test");
	PrivateXServer server;
	if (!server.IsRunning())
		GTEST_SKIP() << "Xvfb cannot be started here";
	// Before anything connects: this process uses the server of its own.
	setenv("DISPLAY", server.Name().c_str(), 1);
	unsetenv("TL_DISPLAY");

	BWindow* windows[2];
	for (int i = 0; i < 2; i++) {
		windows[i] = new BWindow(BRect(10 + 120 * i, 10, 109 + 120 * i, 89),
			i == 0 ? "first" : "second", B_TITLED_WINDOW_LOOK,
			B_NORMAL_WINDOW_FEEL, 0);
		windows[i]->AddChild(
			new BView(windows[i]->Bounds(), "v", B_FOLLOW_ALL_SIDES, 0));
		windows[i]->Show();
		settle(windows[i]);
	}
	ASSERT_STREQ("x11", BPrivate::WindowPrivate::DisplayName());
	ASSERT_TRUE(BPrivate::WindowPrivate::DisplayConnected());

	server.Stop();

	// Keep drawing and presenting until the kits notice; they must not
	// take the process with them.
	bool noticed = false;
	for (int round = 0; round < 200 && !noticed; round++) {
		for (BWindow* window : windows) {
			window->Lock();
			window->ChildAt(0)->SetViewColor(round, 0, 0);
			window->Unlock();
			settle(window);
		}
		noticed = !BPrivate::WindowPrivate::DisplayConnected();
		if (!noticed)
			usleep(20000);
	}
	EXPECT_TRUE(noticed);

	for (BWindow* window : windows) {
		window->Lock();
		window->Hide();
		window->Show();
		window->ResizeTo(60, 50);
		window->Unlock();
		settle(window);
		window->Lock();
		window->Quit();
	}
}

} // namespace
