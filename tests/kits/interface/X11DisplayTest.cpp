// Windows on the X display that the test command starts: what they show,
// and how the window manager's and the user's actions reach them.

#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <TextView.h>
#include <View.h>
#include <Window.h>

#include "TestEnvironment.h"
#include "DisplayTestSupport.h"
#include "ScreenPixels.h"


namespace {

using namespace display_test;


// Its hooks run in the window's own thread while the tests read the fields from theirs, so the
// waiting tests look at them with the window locked.
class RecordingWindow : public BWindow {
public:
	RecordingWindow(BRect frame, const char* title) :
		BWindow(frame, title, B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0)
	{
	}

	bool QuitRequested() override
	{
		// Refusing to quit keeps the window alive, so the fixture's pointer stays valid until
		// TearDown closes the window.
		fQuitRequests++;
		return false;
	}

	void FrameResized(float width, float height) override
	{
		// A width or height here is one less than the number of pixels: 150 by 90 pixels arrive as
		// (149, 89).
		fResized.push_back(BPoint(width, height));
	}

	int fQuitRequests = 0;
	std::vector<BPoint> fResized;
};


// Holds one window for each test. Tests that use Open() leave the closing to TearDown.
class X11DisplayTest : public EnvironmentTest {
protected:
	// First: the watchdog counts from when the display is this test's.
	DisplayLock fDisplayLock;

	void SetUp() override
	{
		// Without a display there is nothing to test, so the test is skipped. With DISPLAY set,
		// any display other than X is a failure, so that a broken connection does not pass as a
		// skip.
		if (getenv("DISPLAY") == nullptr)
			GTEST_SKIP() << "no X display";
		if (strcmp(BPrivate::WindowPrivate::DisplayName(), "x11") != 0)
			GTEST_FAIL() << "DISPLAY is set but the X display did not open";
	}

	void TearDown() override
	{
		// TearDown also runs after SetUp has skipped or failed, when no window was opened.
		if (fWindow != nullptr) {
			// Quit() must be called with the window locked. It destroys the window and its views,
			// so no Unlock() follows.
			fWindow->Lock();
			fWindow->Quit();
		}
	}

	// Call it once in a test: a second call would replace the pointer, and TearDown closes only
	// the window it holds. Show() starts the window's thread, so from then on the window is
	// changed under its lock.
	RecordingWindow* Open(const char* title, BRect frame)
	{
		fWindow = new RecordingWindow(frame, title);
		fWindow->Show();
		return fWindow;
	}

	// Tries the condition with the window locked and lets go of it between tries, so that the
	// window's thread can run the hooks being waited for. The caller must not hold the lock: locks
	// nest, and the inner Unlock() would then release nothing.
	template <typename Condition> bool Eventually(Condition condition)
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
	// Both edges of a BRect belong to it, so this is 100 by 80 pixels, with its last one at (149,
	// 139).
	Open("x11 pixels", BRect(50, 60, 149, 139));
	fWindow->Lock();
	BView* view = new BView(fWindow->Bounds(), "v", B_FOLLOW_ALL_SIDES, 0);
	view->SetViewColor(200, 30, 40);
	fWindow->AddChild(view);
	fWindow->Unlock();
	settle(fWindow);

	Screenshot shot;
	ASSERT_TRUE(take_screenshot(fEnvironment.Path("root.png"), &shot));
	// The view colour 200, 30, 40 is c8, 1e, 28 in hexadecimal. Both outer corners and an inner
	// pixel must show it.
	EXPECT_EQ(0xc81e28u, shot.At(50, 60));
	EXPECT_EQ(0xc81e28u, shot.At(149, 139));
	EXPECT_EQ(0xc81e28u, shot.At(100, 100));
	// One pixel past the far corner: the window must not be larger than asked.
	EXPECT_NE(0xc81e28u, shot.At(150, 140));
}


// Paints every pixel in a colour of its own place (red the column, green
// the row) and of the view's generation (blue), so that a part put on the
// screen from the wrong place of the picture shows.
class PlacePainter : public BView {
public:
	PlacePainter(BRect frame) :
		BView(frame, "places", B_FOLLOW_ALL_SIDES, B_WILL_DRAW)
	{
	}

	void Draw(BRect update) override
	{
		// The update rectangle includes its right and bottom edges, hence the <= in both loops.
		for (int32 y = (int32)update.top; y <= (int32)update.bottom; y++) {
			for (int32 x = (int32)update.left; x <= (int32)update.right; x++) {
				// Each component has to fit in a byte: in a view of 100 by 80 the largest are 99 *
				// 2 = 198 and 79 * 3 = 237. Blue reaches 200 at the fifth generation and would
				// pass 255 at the seventh, so keep that in mind when adding parts to the test.
				SetHighColor(x * 2, y * 3, fGeneration * 40);
				FillRect(BRect(x, y, x, y));
			}
		}
	}

	int32 fGeneration = 0;
};


// Only the invalidated part is drawn and put on the screen again: the
// screen must show the window's own picture, where it is, after each.
TEST_F(X11DisplayTest, PartialUpdatesShowThePictureWhereItBelongs)
{
	const int32 kWidth = 100;
	const int32 kHeight = 80;
	Open("x11 partial", BRect(620, 420, 620 + kWidth - 1, 420 + kHeight - 1));
	fWindow->Lock();
	PlacePainter* painter = new PlacePainter(fWindow->Bounds());
	fWindow->AddChild(painter);
	fWindow->Unlock();
	settle(fWindow);
	int left, top;
	// The contents' place on the screen is asked for, not taken from the frame, because a window
	// manager may put the window elsewhere.
	ASSERT_TRUE(client_origin(window_id("x11 partial"), &left, &top));
	ScreenPixels screen(getenv("DISPLAY"));
	ASSERT_TRUE(screen.IsOpen());

	const BRect parts[] = {
		BRect(30, 20, 69, 49),	// inside
		BRect(0, 0, 9, 9),		// at the origin
		BRect(90, 70, 99, 79),	// at the far corner
		BRect(75, -10, 140, 5), // over the edges
		BRect(10, 40, 10, 40),	// one pixel
	};
	for (const BRect& part : parts) {
		fWindow->Lock();
		// The generation changes under the same lock as the invalidation, so no Draw() can run
		// between the two.
		painter->fGeneration++;
		painter->Invalidate(part);
		fWindow->Unlock();
		settle(fWindow);

		std::vector<unsigned long> shown = screen.Area(left, top, kWidth,
			kHeight);
		// The loops index the area row by row, (30, 20) being at 20 * 100 + 30 = 2030, so a short
		// result must end the test here.
		ASSERT_EQ(size_t(kWidth * kHeight), shown.size());
		int wrong = 0;
		std::string first;
		for (int32 y = 0; y < kHeight; y++) {
			for (int32 x = 0; x < kWidth; x++) {
				// The screen is compared with the window's own picture, not with the painter's
				// formula. The mask leaves only red, green and blue.
				uint32 drawn = BPrivate::WindowPrivate::PixelAt(fWindow, x, y)
					& 0xffffff;
				if (shown[size_t(y) * kWidth + x] == drawn)
					continue;
				// Every wrong pixel is counted but only the first is described, so a misplaced
				// part gives one message instead of thousands.
				if (wrong++ == 0) {
					char text[80];
					snprintf(text, sizeof(text), "(%d, %d): %06lx, drawn %06x",
						(int)x, (int)y, shown[size_t(y) * kWidth + x],
						(unsigned)drawn);
					first = text;
				}
			}
		}
		// The invalidated part was drawn anew; the rest kept its picture.
		int32 inside = (int32)std::max(part.left, 0.0f);
		// A part may begin outside the view: (75, -10) is moved to (75, 0), the first pixel of it
		// that can be drawn.
		int32 row = (int32)std::max(part.top, 0.0f);
		// Blue alone tells the generation, 120 for the third part. Without this check a part that
		// was never redrawn would pass, as the screen and the picture would still agree.
		EXPECT_EQ(uint32(painter->fGeneration * 40),
			BPrivate::WindowPrivate::PixelAt(fWindow, inside, row) & 0xff);
		EXPECT_EQ(0, wrong)
			<< "after invalidating (" << part.left << ", " << part.top << ")-("
			<< part.right << ", " << part.bottom << "), first at " << first;
	}
}


TEST_F(X11DisplayTest, CloseBoxAsksTheWindowToQuit)
{
	Open("x11 close box", BRect(200, 60, 299, 139));
	settle(fWindow);
	// The window is found by its title, so each test uses a title of its own.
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
	// 150 by 90 pixels make a right edge of 149 and a bottom edge of 89. The view follows all
	// sides, so it must have grown with the window.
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
	KeysymMapping eacute("eacute");
	ASSERT_TRUE(eacute.IsMapped());
	// The click comes before the typing and lands inside the window. The two escaped bytes are the
	// UTF-8 form of the accented letter, and the locale makes xdotool read them so.
	run_command("LC_ALL=C.UTF-8 xdotool mousemove --sync 600 100 click 1 "
				"type --delay 20 'ab \xc3\xa9'");
	EXPECT_TRUE(Eventually([&] {
		return strcmp(text->Text(), "ab \xc3\xa9") == 0;
	})) << text->Text();
	// A drag over the text selects it.
	run_command(
		"xdotool mousemove --sync 503 65 mousedown 1 mousemove --sync 660 66 "
		"mouseup 1");
	// Selection offsets count bytes: "ab " is three and the accented letter two, so the whole text
	// ends at 5, not 4.
	EXPECT_TRUE(Eventually([&] {
		int32 from, to;
		text->GetSelection(&from, &to);
		return from == 0 && to == 5;
	}));
}


// Records what the keyboard and the mouse bring, in the platform's terms.
class InputRecorder : public BView {
public:
	InputRecorder(BRect frame) :
		BView(frame, "input", B_FOLLOW_ALL_SIDES, 0)
	{
	}

	void KeyDown(const char* bytes, int32 numBytes) override
	{
		// Should the field be missing, -1 has all the bits that the test compares, which no row of
		// its table expects.
		int32 modifiers = -1;
		// A missing field leaves the value it started with.
		(void)Window()->CurrentMessage()->FindInt32("modifiers", &modifiers);
		fBytes.push_back(std::string(bytes, numBytes));
		fModifiers.push_back(modifiers);
	}

	void MouseDown(BPoint /*where*/) override
	{
		// No single button equals -1, so a missing field fails the comparison.
		int32 buttons = -1;
		// A missing field leaves the value it started with.
		(void)Window()->CurrentMessage()->FindInt32("buttons", &buttons);
		fButtons.push_back(buttons);
	}

	std::vector<std::string> fBytes;
	std::vector<int32> fModifiers;
	std::vector<int32> fButtons;
};


TEST_F(X11DisplayTest, KeysModifiersAndButtonsArriveInThePlatformsCodes)
{
	Open("x11 codes", BRect(50, 200, 249, 279));
	fWindow->Lock();
	InputRecorder* recorder = new InputRecorder(fWindow->Bounds());
	fWindow->AddChild(recorder);
	recorder->MakeFocus(true);
	fWindow->Unlock();
	settle(fWindow);
	run_command("xdotool mousemove --sync 150 240");

	// Only these modifiers are compared, so the state of others, such as a lock key, does not
	// matter.
	const uint32 kHeld = B_SHIFT_KEY | B_CONTROL_KEY | B_COMMAND_KEY;
	const struct {
		const char* keys;
		std::string bytes;
		uint32 modifiers;
	} keys[] = {
		{"BackSpace", std::string(1, B_BACKSPACE), 0},
		{"Return", std::string(1, B_RETURN), 0},
		{"shift+Left", std::string(1, B_LEFT_ARROW), B_SHIFT_KEY},
		{"Page_Down", std::string(1, B_PAGE_DOWN), 0},
		{"Delete", std::string(1, B_DELETE), 0},
		{"shift+a", "A", B_SHIFT_KEY},
		{"alt+b", "b", B_COMMAND_KEY},
	};
	for (const auto& key : keys) {
		SCOPED_TRACE(key.keys);
		// Emptied before each key, so that the wait below ends with this key and not with the one
		// before.
		fWindow->Lock();
		recorder->fBytes.clear();
		recorder->fModifiers.clear();
		fWindow->Unlock();
		run_command(std::string("xdotool key ") + key.keys);
		ASSERT_TRUE(Eventually([&] { return !recorder->fBytes.empty(); }));
		fWindow->Lock();
		// The first record is checked, so a KeyDown() for the modifier's own press would fail the
		// row.
		EXPECT_EQ(key.bytes, recorder->fBytes.front());
		EXPECT_EQ(key.modifiers, uint32(recorder->fModifiers.front()) & kHeld);
		fWindow->Unlock();
	}

	// X counts the middle button as 2 and the right one as 3, while the platform calls the right
	// one secondary and the middle one tertiary.
	const struct {
		int button;
		int32 buttons;
	} clicks[] = {
		{1, B_PRIMARY_MOUSE_BUTTON},
		{2, B_TERTIARY_MOUSE_BUTTON},
		{3, B_SECONDARY_MOUSE_BUTTON},
	};
	for (const auto& click : clicks) {
		SCOPED_TRACE(click.button);
		fWindow->Lock();
		recorder->fButtons.clear();
		fWindow->Unlock();
		run_command("xdotool click " + std::to_string(click.button));
		ASSERT_TRUE(Eventually([&] { return !recorder->fButtons.empty(); }));
		fWindow->Lock();
		EXPECT_EQ(click.buttons, recorder->fButtons.front());
		fWindow->Unlock();
	}
}


// A press whose hook runs after the release has been reported: the hook's
// first GetMouse() learns the press's buttons, later ones the release.
class LatePressView : public BView {
public:
	LatePressView(BRect frame) :
		BView(frame, "late", B_FOLLOW_ALL_SIDES, 0)
	{
	}

	void MouseDown(BPoint where) override
	{
		// Starts nonzero so that the loop runs at least once. It gives up after 1000 waits of 10
		// ms, about ten seconds.
		uint32 live = 1;
		for (int i = 0; i < 1000 && live != 0; i++) {
			// With false, GetMouse() reports the present state and leaves the queued mouse
			// messages for the two calls after the loop.
			GetMouse(&where, &live, false);
			if (live != 0)
				usleep(10000);
		}
		// Tells a release that was seen from a loop that ran out of tries.
		fReleaseSeen = live == 0;
		GetMouse(&where, &fFirst, true);
		GetMouse(&where, &fSecond, true);
		fPressed = true;
	}

	bool fPressed = false;
	bool fReleaseSeen = false;
	uint32 fFirst = 0;
	// Neither starting value is the one the test expects, so a call that stores nothing is
	// noticed.
	uint32 fSecond = 99;
};


TEST_F(X11DisplayTest, APressHandledAfterItsReleaseKeepsItsButtons)
{
	Open("x11 late press", BRect(50, 200, 249, 279));
	fWindow->Lock();
	LatePressView* view = new LatePressView(fWindow->Bounds());
	fWindow->AddChild(view);
	fWindow->Unlock();
	settle(fWindow);
	run_command("xdotool mousemove --sync 150 240 click 3");
	ASSERT_TRUE(Eventually([&] { return view->fPressed; }));
	fWindow->Lock();
	EXPECT_TRUE(view->fReleaseSeen);
	EXPECT_EQ(uint32(B_SECONDARY_MOUSE_BUTTON), view->fFirst);
	EXPECT_EQ(0u, view->fSecond);
	fWindow->Unlock();
}


// What a window's look and flags ask of the window manager, as it reads
// them from the window's properties.
TEST_F(X11DisplayTest, LookAndFlagsReachTheWindowManagersHints)
{
	const struct {
		window_look look;
		uint32 flags;
		const char* type;
		// A null minimum means that no size limits may be set at all. Otherwise a fixed direction
		// has equal limits, here the frame's 100 or 80 pixels, and a free one runs from 1 to
		// 32767.
		const char* minimum;
		const char* maximum;
		// The Motif function bits: 0x3e allows resizing, moving, minimizing, maximizing and
		// closing. Without resizing (0x02) and closing (0x20) it is 0x1c, and with those two alone
		// 0x22.
		const char* functions;
	} cases[] = {
		{B_TITLED_WINDOW_LOOK, 0, "_NET_WM_WINDOW_TYPE_NORMAL", nullptr,
			nullptr, "0x3e"},
		{B_FLOATING_WINDOW_LOOK, B_NOT_RESIZABLE | B_NOT_CLOSABLE,
			"_NET_WM_WINDOW_TYPE_UTILITY", "100 by 80", "100 by 80", "0x1c"},
		{B_TITLED_WINDOW_LOOK, B_NOT_H_RESIZABLE, "_NET_WM_WINDOW_TYPE_NORMAL",
			"100 by 1", "100 by 32767", "0x3e"},
		{B_TITLED_WINDOW_LOOK,
			B_NOT_V_RESIZABLE | B_NOT_MOVABLE | B_NOT_MINIMIZABLE
				| B_NOT_ZOOMABLE,
			"_NET_WM_WINDOW_TYPE_NORMAL", "1 by 80", "32767 by 80", "0x22"},
	};
	int index = 0;
	for (const auto& c : cases) {
		std::string title = "x11 hints " + std::to_string(index++);
		SCOPED_TRACE(title);
		// This window is not the fixture's, so the loop closes it itself, once its properties have
		// been read.
		BWindow* window = new BWindow(BRect(50, 320, 149, 399), title.c_str(),
			c.look, B_NORMAL_WINDOW_FEEL, c.flags);
		window->Show();
		settle(window);
		std::string id = window_id(title.c_str());
		ASSERT_FALSE(id.empty());
		std::string properties = run_command("xprop -id " + id
			+ " _NET_WM_WINDOW_TYPE _MOTIF_WM_HINTS WM_NORMAL_HINTS");
		window->Lock();
		window->Quit();

		EXPECT_NE(std::string::npos,
			properties.find(std::string("= ") + c.type))
			<< properties;
		// The leading 0x1 says that only the functions field is set. The comma after the value
		// keeps a longer number from matching.
		EXPECT_NE(std::string::npos,
			properties.find(std::string("= 0x1, ") + c.functions + ","))
			<< properties;
		if (c.minimum == nullptr) {
			EXPECT_EQ(std::string::npos, properties.find("minimum size"))
				<< properties;
		} else {
			EXPECT_NE(std::string::npos,
				properties.find(std::string("minimum size: ") + c.minimum))
				<< properties;
			EXPECT_NE(std::string::npos,
				properties.find(std::string("maximum size: ") + c.maximum))
				<< properties;
		}
	}
}


} // namespace
