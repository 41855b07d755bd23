// The X server going away while the lookup prints to a shown console.

#include <stdlib.h>

#include <atomic>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include <TextView.h>

#include "DisplayTestSupport.h"
#include "ConsoleWindow.h"
#include "TestEnvironment.h"
#include "ViewNames.h"

namespace {

using namespace display_test;


TEST(ConsoleDisplayLossTest, PrintingGoesOnWhenTheServerEnds)
{
	// It is created before the server so that its time also covers Xvfb starting and ending.
	Watchdog watchdog(60, "console display loss test");
	PrivateXServer server;
	if (!server.IsRunning())
		GTEST_SKIP() << "Xvfb cannot be started here";
	setenv("DISPLAY", server.Name().c_str(), 1);
	unsetenv("TL_DISPLAY");

	ConsoleWindow* console = new ConsoleWindow(BRect(50, 50, 350, 350));
	// Hide and Show calls nest, so this pair starts the window's thread without showing it; the
	// Show under the lock makes it visible.
	console->Hide();
	console->Show();
	console->Lock();
	console->Show();
	console->Unlock();
	settle(console);
	ASSERT_STREQ("x11", BPrivate::WindowPrivate::DisplayName());

	const int kLines = 3000;
	std::atomic<int> printed(0);
	std::thread printer([&] {
		for (int i = 0; i < kLines; i++) {
			console->Print("line %d\n", i);
			printed++;
		}
	});
	// At least 1000 of the 3000 lines are out before the server stops, so the display was in use
	// by then.
	while (printed < kLines / 3)
		std::this_thread::yield();
	server.Stop();
	printer.join();

	std::string expected;
	for (int i = 0; i < kLines; i++)
		expected += "line " + std::to_string(i) + "\n";
	console->Lock();
	// The whole text is compared, so a lost, doubled or reordered line fails.
	EXPECT_EQ(expected,
		static_cast<BTextView*>(console->FindView(kConsoleTextView))->Text());
	// Hiding and showing must work with no server left.
	console->Hide();
	console->Show();
	console->Unlock();
	settle(console);

	console->Lock();
	console->RealQuit();
}

} // namespace
