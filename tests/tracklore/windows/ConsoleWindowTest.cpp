// The console window drawn offscreen: what Print does to the log, how the
// close box and resizing treat it, and printing from another thread.

#include <stdlib.h>
#include <string.h>

#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <Message.h>
#include <Messenger.h>
#include <ScrollBar.h>
#include <ScrollView.h>
#include <TextView.h>

#include "DisplayTestSupport.h"
#include "ConsoleWindow.h"
#include "TestEnvironment.h"
#include "ViewNames.h"

namespace {

// Chosen before anything connects to a display.
const int kOffscreen = setenv("TL_DISPLAY", "offscreen", 1);


// Gives each test a fresh console that runs hidden; a test that needs it visible calls Show
// itself, under the window's lock.
class ConsoleWindowTest : public EnvironmentTest {
protected:
	void SetUp() override
	{
		fConsole = new ConsoleWindow(BRect(300, 300, 600, 600));
		// As the lookup looper does: its thread runs, the window stays
		// hidden.
		fConsole->Hide();
		fConsole->Show();
	}

	// RealQuit is called with the window locked, and nothing touches fConsole after it, not even
	// an Unlock.
	void TearDown() override
	{
		fConsole->Lock();
		fConsole->RealQuit();
	}

	// Call this and Bar with the window locked, since FindView needs the lock. Text takes the lock
	// itself.
	BTextView* TextView()
	{
		return dynamic_cast<BTextView*>(fConsole->FindView(kConsoleTextView));
	}

	BScrollBar* Bar()
	{
		BScrollView* scroll = dynamic_cast<BScrollView*>(
			fConsole->FindView(kConsoleScrollView));
		return scroll != nullptr ? scroll->ScrollBar(B_VERTICAL) : nullptr;
	}

	// The text is copied into a string before the lock is released, because a later Print may
	// change the view's own buffer.
	std::string Text()
	{
		fConsole->Lock();
		std::string text = TextView()->Text();
		fConsole->Unlock();
		return text;
	}

	ConsoleWindow* fConsole = nullptr;
	Watchdog fWatchdog{60, "console window test"};
};


TEST_F(ConsoleWindowTest, IsBuiltAsTheLogWindow)
{
	EXPECT_STREQ("Tracklore Console", fConsole->Title());
	EXPECT_EQ(B_FLOATING_WINDOW_LOOK, fConsole->Look());
	EXPECT_EQ(B_NORMAL_WINDOW_FEEL, fConsole->Feel());
	EXPECT_EQ(0x84140u, fConsole->Flags());
	EXPECT_TRUE(fConsole->IsHidden());

	fConsole->Lock();
	BTextView* text = TextView();
	ASSERT_NE(nullptr, text);
	EXPECT_FALSE(text->IsEditable());
	EXPECT_FALSE(text->IsSelectable());
	EXPECT_TRUE(text->DoesWordWrap());
	// Taking off the window's origin of 300, 300 gives window coordinates. The window is 300 wide
	// and the text view ends at 286, which leaves 14 for the vertical scroll bar. The text
	// rectangle is inset by 3 on each side, so it runs from 3 to 283.
	EXPECT_EQ(BRect(0, 0, 286, 300),
		text->ConvertToScreen(text->Bounds()).OffsetByCopy(-300, -300));
	EXPECT_EQ(BRect(3, 3, 283, 297), text->TextRect());
	EXPECT_EQ(0x34000000u, text->Flags());
	EXPECT_EQ(make_color(216, 216, 216), text->ViewColor());
	ASSERT_NE(nullptr, Bar());
	fConsole->Unlock();
}


TEST_F(ConsoleWindowTest, PrintAppendsAndContinuesUnfinishedLines)
{
	// Print adds no line break of its own, so the second call continues the first one's line.
	fConsole->Print("Query %s ", "disc");
	fConsole->Print("%08x\n", 0x7a0b5e09u);
	fConsole->Print("%d tracks\n", 12);
	EXPECT_EQ("Query disc 7a0b5e09\n12 tracks\n", Text());
}


TEST_F(ConsoleWindowTest, CutsAFormattedTextAt4095Characters)
{
	std::string longText(5000, 'x');
	fConsole->Print("%s", longText.c_str());
	EXPECT_EQ(std::string(4095, 'x'), Text());
	// The limit holds for one call, not for the log: 4095 characters from the first call and one
	// from this make 4096.
	fConsole->Print("%s", "!");
	EXPECT_EQ(4096u, Text().size());
}


TEST_F(ConsoleWindowTest, ScrollsToTheEndAfterEveryPrint)
{
	for (int i = 0; i < 200; i++)
		fConsole->Print("line %d\n", i);
	fConsole->Lock();
	float min, max;
	Bar()->GetRange(&min, &max);
	EXPECT_GT(max, 0);
	EXPECT_EQ(max, Bar()->Value());
	// The user scrolls up; the next line brings the end back.
	Bar()->SetValue(0);
	EXPECT_EQ(0, TextView()->Bounds().top);
	fConsole->Unlock();

	fConsole->Print("one more\n");
	fConsole->Lock();
	// The range is read again because the added line has made it longer.
	Bar()->GetRange(&min, &max);
	EXPECT_EQ(max, Bar()->Value());
	// The bar's value is also the top of the view's visible part, so this shows that the text
	// moved along with the bar.
	EXPECT_EQ(max, TextView()->Bounds().top);
	fConsole->Unlock();
}


TEST_F(ConsoleWindowTest, CloseBoxHidesAndKeepsTheText)
{
	fConsole->Print("kept\n");
	fConsole->Lock();
	fConsole->Show();
	fConsole->Unlock();
	ASSERT_FALSE(fConsole->IsHidden());

	// Twice, as a hurried user may click: one Show must still bring it back.
	// The target runs and takes the message.
	(void)BMessenger(fConsole).SendMessage(B_QUIT_REQUESTED);
	(void)BMessenger(fConsole).SendMessage(B_QUIT_REQUESTED);
	// The requests are handled in the window's own thread, so the hidden state is read only after
	// settling. Hides nest: if both requests hid the window, the single Show below would leave it
	// hidden.
	display_test::settle(fConsole);
	EXPECT_TRUE(fConsole->IsHidden());
	EXPECT_EQ("kept\n", Text());

	fConsole->Print("while hidden\n");
	fConsole->Lock();
	fConsole->Show();
	EXPECT_FALSE(fConsole->IsHidden());
	fConsole->Unlock();
	EXPECT_EQ("kept\nwhile hidden\n", Text());
}


TEST_F(ConsoleWindowTest, WrapsAnewWhenTheWindowGetsNarrower)
{
	for (int i = 0; i < 10; i++) {
		fConsole->Print("Looking up disc %d on the server, then renaming its "
						"tracks after the chosen format.\n",
			i);
	}
	fConsole->Lock();
	int32 wide = TextView()->CountLines();
	fConsole->ResizeTo(150, 300);
	// The lock is released before settling so that the window's thread can deal with the new size.
	fConsole->Unlock();
	display_test::settle(fConsole);

	fConsole->Lock();
	int32 narrow = TextView()->CountLines();
	BRect textRect = TextView()->TextRect();
	fConsole->Unlock();
	// The right edge comes to 135, against 283 at the full width, so the same text needs more
	// lines.
	EXPECT_EQ(3 + 150 - 14 - 4, textRect.right);
	EXPECT_GT(narrow, wide);
}


TEST_F(ConsoleWindowTest, ShowsInvalidUtf8WithoutHarm)
{
	fConsole->Lock();
	fConsole->Show();
	fConsole->Unlock();
	// Mixes a lead byte cut short by a line break, two bytes that UTF-8 never uses, a sequence
	// lacking its last byte and one complete four-byte sequence. The log must keep them all
	// unchanged.
	const char
		bytes[] = "caf\xc3\n\xff\xfe bad \xe2\x82 cut \xf0\x9f\x8e\xb5 ok\n";
	fConsole->Print("%s", bytes);
	display_test::settle(fConsole);
	EXPECT_EQ(std::string(bytes), Text());

	std::string png = fEnvironment.Path("console.png");
	EXPECT_EQ(B_OK, BPrivate::WindowPrivate::SavePNG(fConsole, png.c_str()));
}


TEST_F(ConsoleWindowTest, ClosingWhileAnotherThreadPrintsLosesNoText)
{
	fConsole->Lock();
	fConsole->Show();
	fConsole->Unlock();
	const int kLines = 2000;
	std::thread printer([this] {
		for (int i = 0; i < kLines; i++)
			fConsole->Print("line %d\n", i);
	});
	for (int i = 0; i < 50; i++) {
		// The target runs and takes the message.
		(void)BMessenger(fConsole).SendMessage(B_QUIT_REQUESTED);
		// The check and the Show share one lock, so the window cannot be hidden in between. If the
		// request is still waiting, the window is visible and Show is skipped, which keeps hides
		// and shows balanced.
		fConsole->Lock();
		if (fConsole->IsHidden())
			fConsole->Show();
		fConsole->Unlock();
	}
	printer.join();

	std::string expected;
	for (int i = 0; i < kLines; i++)
		expected += "line " + std::to_string(i) + "\n";
	EXPECT_EQ(expected, Text());
}


TEST_F(ConsoleWindowTest, DrawsTheTextDarkOnItsGrey)
{
	fConsole->Lock();
	fConsole->Show();
	fConsole->Unlock();
	fConsole->Print("WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW\n");
	display_test::settle(fConsole);

	// Only the lowest colour byte is tested for dark. Grey must match exactly: 0xd8 is 216, the
	// view colour the first test expects.
	int dark = 0, grey = 0;
	for (int y = 3; y < 20; y++) {
		for (int x = 3; x < 200; x++) {
			uint32 pixel = BPrivate::WindowPrivate::PixelAt(fConsole, x, y);
			dark += (pixel & 0xff) < 80;
			grey += pixel == 0xd8d8d8;
		}
	}
	EXPECT_GT(dark, 100);
	EXPECT_GT(grey, 1000);
	// Below the text only the grey.
	EXPECT_EQ(0xd8d8d8u, BPrivate::WindowPrivate::PixelAt(fConsole, 100, 150));
}

} // namespace

namespace {

TEST_F(ConsoleWindowTest, ScrolledPictureEqualsAFullRepaint)
{
	fConsole->Lock();
	fConsole->Show();
	fConsole->Unlock();
	// Lines printed in two parts scroll the picture line by line, with
	// some drawn between the scrolls and some not.
	for (int i = 0; i < 120; i++) {
		fConsole->Print("line %d of the log", i);
		if (i % 7 == 0)
			display_test::settle(fConsole);
		fConsole->Print(", long enough to wrap at the console's width now "
						"and then\n");
		if (i % 5 == 0)
			display_test::settle(fConsole);
	}
	display_test::settle(fConsole);
	std::vector<uint32> scrolled;
	// A frame from 300 to 600 includes both edges, hence 301 pixels each way.
	for (int y = 0; y < 301; y++) {
		for (int x = 0; x < 301; x++)
			scrolled.push_back(
				BPrivate::WindowPrivate::PixelAt(fConsole, x, y));
	}
	// The pixels kept above are compared with those read after this call, so the test depends on
	// SavePNG drawing the window anew.
	ASSERT_EQ(B_OK,
		BPrivate::WindowPrivate::SavePNG(fConsole,
			fEnvironment.Path("full.png").c_str()));
	size_t differences = 0;
	// The index i follows the order in which the pixels were stored, row by row, so pixel x, y is
	// at y * 301 + x.
	for (int y = 0, i = 0; y < 301; y++) {
		for (int x = 0; x < 301; x++, i++) {
			if (scrolled[i] != BPrivate::WindowPrivate::PixelAt(fConsole, x, y))
				differences++;
		}
	}
	EXPECT_EQ(0u, differences);
}

} // namespace
