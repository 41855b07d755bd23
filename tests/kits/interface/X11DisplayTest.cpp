// Windows on the X display that the test command starts: what they show,
// and how the window manager's and the user's actions reach them.

#include <stdlib.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <TextView.h>
#include <View.h>
#include <Window.h>

#include "TestEnvironment.h"
#include "DisplayTestSupport.h"

#include <X11/keysym.h>

namespace {

using namespace display_test;


class RecordingWindow : public BWindow {
public:
	RecordingWindow(BRect frame, const char* title)
		: BWindow(frame, title, B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0)
	{
	}

	bool QuitRequested() override
	{
		fQuitRequests++;
		return false;
	}

	void FrameResized(float width, float height) override
	{
		fResized.push_back(BPoint(width, height));
	}

	int fQuitRequests = 0;
	std::vector<BPoint> fResized;
};


class X11DisplayTest : public EnvironmentTest {
protected:
	// First: the watchdog counts from when the display is this test's.
	DisplayLock fDisplayLock;

	void SetUp() override
	{
		if (getenv("DISPLAY") == nullptr)
			GTEST_SKIP() << "no X display";
		if (strcmp(BPrivate::WindowPrivate::DisplayName(), "x11") != 0)
			GTEST_FAIL() << "DISPLAY is set but the X display did not open";
	}

	void TearDown() override
	{
		if (fWindow != nullptr) {
			fWindow->Lock();
			fWindow->Quit();
		}
	}

	RecordingWindow* Open(const char* title, BRect frame)
	{
		fWindow = new RecordingWindow(frame, title);
		fWindow->Show();
		return fWindow;
	}

	template<typename Condition>
	bool Eventually(Condition condition)
	{
		return eventually(fWindow, [&] {
			fWindow->Lock();
			bool result = condition();
			fWindow->Unlock();
			return result;
		});
	}

	RecordingWindow* fWindow = nullptr;
	Watchdog fWatchdog{60, "X11 display test"};
};


TEST_F(X11DisplayTest, ShowsTheWindowsPixels)
{
	Open("x11 pixels", BRect(50, 60, 149, 139));
	fWindow->Lock();
	BView* view = new BView(fWindow->Bounds(), "v", B_FOLLOW_ALL_SIDES, 0);
	view->SetViewColor(200, 30, 40);
	fWindow->AddChild(view);
	fWindow->Unlock();
	settle(fWindow);

	Screenshot shot;
	ASSERT_TRUE(take_screenshot(fEnvironment.Path("root.png"), &shot));
	EXPECT_EQ(0xc81e28u, shot.At(50, 60));
	EXPECT_EQ(0xc81e28u, shot.At(149, 139));
	EXPECT_EQ(0xc81e28u, shot.At(100, 100));
	EXPECT_NE(0xc81e28u, shot.At(150, 140));
}


TEST_F(X11DisplayTest, CloseBoxAsksTheWindowToQuit)
{
	Open("x11 close box", BRect(200, 60, 299, 139));
	settle(fWindow);
	std::string id = window_id("x11 close box");
	ASSERT_FALSE(id.empty());
	ASSERT_TRUE(send_delete_window(id));
	EXPECT_TRUE(Eventually([&] { return fWindow->fQuitRequests == 1; }));
	EXPECT_FALSE(fWindow->IsHidden());
}


TEST_F(X11DisplayTest, ResizingFromOutsideReachesFrameResized)
{
	Open("x11 resize", BRect(350, 60, 449, 139));
	fWindow->Lock();
	BView* view = new BView(fWindow->Bounds(), "v", B_FOLLOW_ALL_SIDES, 0);
	fWindow->AddChild(view);
	fWindow->Unlock();
	settle(fWindow);
	std::string id = window_id("x11 resize");
	ASSERT_FALSE(id.empty());
	run_command("xdotool windowsize " + id + " 150 90");
	ASSERT_TRUE(Eventually([&] { return !fWindow->fResized.empty(); }));
	fWindow->Lock();
	EXPECT_EQ(BPoint(149, 89), fWindow->fResized.back());
	EXPECT_EQ(BRect(0, 0, 149, 89), fWindow->Bounds());
	EXPECT_EQ(BRect(0, 0, 149, 89), view->Frame());
	fWindow->Unlock();
}


TEST_F(X11DisplayTest, TypingAndClicksReachAnEditableTextView)
{
	Open("x11 typing", BRect(500, 60, 699, 139));
	fWindow->Lock();
	BTextView* text = new BTextView(fWindow->Bounds(), "text",
		BRect(3, 3, 196, 76), B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
	fWindow->AddChild(text);
	text->MakeFocus(true);
	fWindow->Unlock();
	settle(fWindow);

	// Whatever the locale, keys arrive as UTF-8.
	KeysymMapping eacute(XK_eacute);
	ASSERT_TRUE(eacute.IsMapped());
	run_command("LC_ALL=C.UTF-8 xdotool mousemove --sync 600 100 click 1 "
		"type --delay 20 'ab \xc3\xa9'");
	EXPECT_TRUE(Eventually([&] {
		return strcmp(text->Text(), "ab \xc3\xa9") == 0;
	})) << text->Text();
	// A drag over the text selects it.
	run_command("xdotool mousemove --sync 503 65 mousedown 1 mousemove --sync 660 66 "
		"mouseup 1");
	EXPECT_TRUE(Eventually([&] {
		int32 from, to;
		text->GetSelection(&from, &to);
		return from == 0 && to == 5;
	}));
}

}	// namespace
