// The console window on the test command's X display, driven as a user and
// a window manager would.

#include <stdlib.h>

#include <string>
#include <thread>

#include <gtest/gtest.h>

#include <ScrollBar.h>
#include <ScrollView.h>
#include <TextView.h>

#include "DisplayTestSupport.h"
#include "ConsoleWindow.h"
#include "TestEnvironment.h"
#include "ViewNames.h"

namespace {

using namespace display_test;

const BRect kFrame(300, 300, 600, 600);


class ConsoleX11Test : public EnvironmentTest {
protected:
	// First: the watchdog counts from when the display is this test's.
	DisplayLock fDisplayLock;

	void SetUp() override
	{
		if (getenv("DISPLAY") == nullptr)
			GTEST_SKIP() << "no X display";
		ASSERT_STREQ("x11", BPrivate::WindowPrivate::DisplayName());
		fConsole = new ConsoleWindow(kFrame);
		fConsole->Hide();
		fConsole->Show();
		for (int i = 1; i <= 30; i++) {
			fConsole->Print("Line %d: looking up disc %08x, then renaming its "
							"tracks.\n",
				i, 0x7a0b5e09 + i);
		}
		fConsole->Lock();
		fConsole->Show();
		fConsole->Unlock();
		settle(fConsole);
		fId = window_id("Tracklore Console");
	}

	void TearDown() override
	{
		if (fConsole != nullptr) {
			fConsole->Lock();
			fConsole->RealQuit();
		}
	}

	std::string Text()
	{
		fConsole->Lock();
		std::string text = static_cast<BTextView*>(
			fConsole->FindView(kConsoleTextView))
							   ->Text();
		fConsole->Unlock();
		return text;
	}

	ConsoleWindow* fConsole = nullptr;
	std::string fId;
	Watchdog fWatchdog{60, "console X11 test"};
};


bool
is_dark(uint32 pixel)
{
	return (pixel >> 16) < 90 && ((pixel >> 8) & 0xff) < 90
		&& (pixel & 0xff) < 90;
}


bool
is_console_grey(uint32 pixel)
{
	return pixel == 0xd8d8d8;
}


TEST_F(ConsoleX11Test, ScreenshotShowsTheEndOfTheLog)
{
	std::string folder = std::string(TL_BINARY_DIR) + "/screenshots";
	make_folders(folder);
	Screenshot shot;
	ASSERT_TRUE(take_screenshot(folder + "/console.png", &shot));

	// The text view: grey with dark text in its upper part, the last lines
	// shown, and nothing but grey in a blank strip at the right margin.
	int textLeft = 300 + 3, textRight = 300 + 286 - 3;
	int dark = shot.Count(textLeft, 303, textRight, 590, is_dark);
	int grey = shot.Count(textLeft, 303, textRight, 590, is_console_grey);
	EXPECT_GT(dark, 2000);
	EXPECT_GT(grey, 40000);
	EXPECT_EQ(0, shot.Count(300, 301, 301, 598, is_dark));

	// The scroll bar: scrolled to the end, so the trough shows at its top
	// and the thumb's face at its bottom, above the lower arrow.
	EXPECT_EQ(0xb8b8b8u, shot.At(593, 320));
	EXPECT_EQ(0xd8d8d8u, shot.At(593, 570));
	fConsole->Lock();
	BScrollBar* bar = static_cast<BScrollView*>(
		fConsole->FindView(kConsoleScrollView))
						  ->ScrollBar(B_VERTICAL);
	float min, max;
	bar->GetRange(&min, &max);
	EXPECT_GT(max, 0);
	EXPECT_EQ(max, bar->Value());
	fConsole->Unlock();

	// The same pixels as the window's own picture.
	for (int y = 0; y < 300; y += 37) {
		for (int x = 0; x < 300; x += 23) {
			ASSERT_EQ(BPrivate::WindowPrivate::PixelAt(fConsole, x, y),
				shot.At(300 + x, 300 + y))
				<< x << "," << y;
		}
	}
}


TEST_F(ConsoleX11Test, CloseBoxHidesWithTheTextIntact)
{
	ASSERT_FALSE(fId.empty());
	std::string before = Text();
	ASSERT_TRUE(send_delete_window(fId));
	ASSERT_TRUE(eventually(fConsole, [&] {
		fConsole->Lock();
		bool hidden = fConsole->IsHidden();
		fConsole->Unlock();
		return hidden;
	}));
	const std::string visible = "xdotool search --onlyvisible --pid "
		+ std::to_string(getpid()) + " --name '^Tracklore Console$'";
	EXPECT_EQ("", run_command(visible));
	EXPECT_EQ(before, Text());

	fConsole->Lock();
	fConsole->Show();
	fConsole->Unlock();
	settle(fConsole);
	EXPECT_NE("", run_command(visible));
	EXPECT_EQ(before, Text());
}


TEST_F(ConsoleX11Test, TypingAndDraggingChangeNothing)
{
	std::string before = Text();
	run_command(
		"xdotool mousemove --sync 400 400 click 1 type --delay 10 'typed'");
	run_command("xdotool key BackSpace Return Delete");
	run_command(
		"xdotool mousemove --sync 305 310 mousedown 1 mousemove --sync 500 450 "
		"mouseup 1");
	// Typing into the focused window of another test shows the keys reach
	// windows; here they must leave the log as it was.
	settle(fConsole);
	settle(fConsole);
	EXPECT_EQ(before, Text());
	fConsole->Lock();
	int32 from, to;
	static_cast<BTextView*>(fConsole->FindView(kConsoleTextView))
		->GetSelection(&from, &to);
	EXPECT_EQ(from, to);
	fConsole->Unlock();
}


TEST_F(ConsoleX11Test, WrapsAnewWhenTheWindowManagerNarrowsIt)
{
	ASSERT_FALSE(fId.empty());
	auto lines = [this] {
		fConsole->Lock();
		int32 count = static_cast<BTextView*>(
			fConsole->FindView(kConsoleTextView))
						  ->CountLines();
		fConsole->Unlock();
		return count;
	};
	int32 wide = lines();
	run_command("xdotool windowsize " + fId + " 160 301");
	ASSERT_TRUE(eventually(fConsole, [&] {
		fConsole->Lock();
		bool resized = fConsole->Bounds().Width() == 159;
		fConsole->Unlock();
		return resized;
	}));
	EXPECT_GT(lines(), wide);
	fConsole->Lock();
	EXPECT_EQ(3 + 159 - 14 - 4,
		static_cast<BTextView*>(fConsole->FindView(kConsoleTextView))
			->TextRect()
			.right);
	fConsole->Unlock();
}


TEST_F(ConsoleX11Test, ClosingWhileAnotherThreadPrintsLosesNoText)
{
	ASSERT_FALSE(fId.empty());
	std::string expected = Text();
	for (int i = 0; i < 1500; i++)
		expected += "printed " + std::to_string(i) + "\n";
	std::thread printer([this] {
		for (int i = 0; i < 1500; i++)
			fConsole->Print("printed %d\n", i);
	});
	for (int i = 0; i < 20; i++) {
		send_delete_window(fId);
		fConsole->Lock();
		if (fConsole->IsHidden())
			fConsole->Show();
		fConsole->Unlock();
	}
	printer.join();
	EXPECT_EQ(expected, Text());
}

} // namespace
