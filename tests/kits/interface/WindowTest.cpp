// Windows and views drawn offscreen: nesting of Hide and Show, the view
// tree, resizing modes, drawing modes and what gets repainted.

#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <vector>

#include <gtest/gtest.h>

#include <Bitmap.h>
#include <Screen.h>
#include <ScrollBar.h>
#include <TextView.h>
#include <View.h>
#include <Window.h>

#include "TestEnvironment.h"
#include "DisplayTestSupport.h"

namespace {

// Initialised for its side effect: the variable is set during static initialisation, before the
// test bodies run, and the 1 replaces a value already in the environment.
const int kOffscreen = setenv("TL_DISPLAY", "offscreen", 1);

using BPrivate::WindowPrivate;


// A window that remembers the sizes its FrameResized hook saw.
class TestWindow : public BWindow {
public:
	TestWindow(BRect frame) :
		BWindow(frame, "test", B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0)
	{
	}

	// Runs in the window's thread, so a test holds the window's lock while it reads fResized.
	void FrameResized(float width, float height) override
	{
		fResized.push_back(BPoint(width, height));
	}

	std::vector<BPoint> fResized;
};


// A view that records the rectangles it was asked to draw.
class RecordingView : public BView {
public:
	RecordingView(BRect frame, const char* name, uint32 mode = B_FOLLOW_NONE) :
		BView(frame, name, mode, B_WILL_DRAW)
	{
	}

	// Rectangles pile up from the first drawing on; a test that wants only later ones clears the
	// vector first.
	void Draw(BRect update) override { fUpdates.push_back(update); }

	std::vector<BRect> fUpdates;
};


class WindowTest : public EnvironmentTest {
protected:
	// Quit() must be called with the window locked and destroys it along with its attached views,
	// so no Unlock() follows. The lock nests, so this also works after an ASSERT has left a test
	// body with the lock still held.
	void TearDown() override
	{
		if (fWindow != nullptr) {
			fWindow->Lock();
			fWindow->Quit();
		}
	}

	// A shown window whose thread runs.
	TestWindow* Open(BRect frame = BRect(100, 100, 299, 199))
	{
		fWindow = new TestWindow(frame);
		fWindow->Show();
		return fWindow;
	}

	// Gives the colour as 0xRRGGBB. Call settle() first, so that pending drawing has reached the
	// pixels.
	uint32 Pixel(int32 x, int32 y)
	{
		return WindowPrivate::PixelAt(fWindow, x, y);
	}

	TestWindow* fWindow = nullptr;
	Watchdog fWatchdog{60, "window test"};
};


// The steps follow a count that starts at 1, with the window hidden while it is above 0: 0, 1, 2,
// 1, 0, -1, 0, 1. The surplus Show is remembered, so the Hide after it leaves the window visible
// and only the next one hides it.
TEST_F(WindowTest, HideAndShowNest)
{
	struct Step {
		bool show;
		bool hiddenAfter;
	};
	// A new window is hidden; each Hide needs its own Show.
	const Step steps[] = {
		{true, false},
		{false, true},
		{false, true},
		{true, true},
		{true, false},
		{true, false},
		{false, false},
		{false, true},
	};
	fWindow = new TestWindow(BRect(0, 0, 99, 99));
	EXPECT_TRUE(fWindow->IsHidden());
	for (const Step& step : steps) {
		// The first Show starts the window's thread, so from then on the state is changed and read
		// under the lock.
		fWindow->Lock();
		if (step.show)
			fWindow->Show();
		else
			fWindow->Hide();
		EXPECT_EQ(step.hiddenAfter, fWindow->IsHidden());
		fWindow->Unlock();
	}
}


TEST_F(WindowTest, FindsViewsAnywhereAndConvertsToTheScreen)
{
	Open();
	fWindow->Lock();
	BView* outer = new BView(BRect(10, 20, 109, 89), "outer", B_FOLLOW_NONE, 0);
	BView* inner = new BView(BRect(5, 5, 49, 49), "inner", B_FOLLOW_NONE, 0);
	outer->AddChild(inner);
	fWindow->AddChild(outer);
	EXPECT_EQ(inner, fWindow->FindView("inner"));
	EXPECT_EQ(nullptr, fWindow->FindView("missing"));
	// A view added straight to the window reports no parent.
	EXPECT_EQ(nullptr, outer->Parent());
	EXPECT_EQ(outer, inner->Parent());
	EXPECT_EQ(fWindow, inner->Window());
	EXPECT_EQ(BPoint(100 + 10 + 5 + 1, 100 + 20 + 5 + 2),
		inner->ConvertToScreen(BPoint(1, 2)));
	EXPECT_EQ(BPoint(1, 2), inner->ConvertFromScreen(BPoint(116, 127)));
	// Scrolling down by 5 moves the children up by 5, so the screen position goes from 127 to 122.
	outer->ScrollTo(0, 5);
	EXPECT_EQ(BPoint(116, 122), inner->ConvertToScreen(BPoint(1, 2)));
	// The point is in window coordinates. After the scroll, inner covers 15 to 59 across and 20 to
	// 64 down.
	EXPECT_EQ(inner, fWindow->FindView(BPoint(20, 30)));
	// Removing a view hands it back to the caller, hence the delete; outer stays with the window.
	EXPECT_TRUE(outer->RemoveChild(inner));
	EXPECT_EQ(nullptr, inner->Window());
	delete inner;
	fWindow->Unlock();
}


TEST_F(WindowTest, ChildrenFollowTheirResizingModes)
{
	struct Case {
		uint32 mode;
		// Each view starts at (10, 10, 49, 29). Following the right edge adds 40 to the left edge
		// as well, giving 50 to 89; following both sides adds it to the right edge only, giving 10
		// to 89; centring adds half, giving 30 to 69.
		BRect after;
	};
	// In a 200 by 100 window (bounds right 199, bottom 99) grown by 40
	// and 20.
	const Case cases[] = {
		{B_FOLLOW_LEFT | B_FOLLOW_TOP, BRect(10, 10, 49, 29)},
		{B_FOLLOW_ALL_SIDES, BRect(10, 10, 89, 49)},
		{B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM, BRect(50, 30, 89, 49)},
		{B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP, BRect(10, 10, 89, 29)},
		{B_FOLLOW_H_CENTER | B_FOLLOW_V_CENTER, BRect(30, 20, 69, 39)},
		{B_FOLLOW_TOP_BOTTOM | B_FOLLOW_LEFT, BRect(10, 10, 49, 49)},
	};
	Open();
	fWindow->Lock();
	std::vector<BView*> views;
	for (const Case& c : cases) {
		BView* view = new BView(BRect(10, 10, 49, 29), "v", c.mode, 0);
		fWindow->AddChild(view);
		views.push_back(view);
	}
	// The children's frames are expected to change before this returns, as they are read under the
	// same lock. The FrameResized hook is checked only after settling.
	fWindow->ResizeBy(40, 20);
	for (size_t i = 0; i < views.size(); i++)
		EXPECT_EQ(cases[i].after, views[i]->Frame()) << "case " << i;
	fWindow->Unlock();

	// Called without the lock, because the window's thread needs it to handle what is waiting.
	display_test::settle(fWindow);
	fWindow->Lock();
	ASSERT_EQ(1u, fWindow->fResized.size());
	// The hook gets right minus left, not a count of pixels: 199 + 40 and 99 + 20.
	EXPECT_EQ(BPoint(239, 119), fWindow->fResized[0]);
	EXPECT_EQ(BRect(100, 100, 339, 219), fWindow->Frame());
	fWindow->Unlock();
}


TEST_F(WindowTest, RepaintsOnlyWhatWasInvalidated)
{
	Open();
	fWindow->Lock();
	RecordingView* view = new RecordingView(BRect(0, 0, 99, 99), "rec");
	fWindow->AddChild(view);
	fWindow->Unlock();
	display_test::settle(fWindow);

	fWindow->Lock();
	// Drops the rectangles of the first drawing, so that only the invalidation below is counted.
	view->fUpdates.clear();
	view->Invalidate(BRect(10, 20, 30, 40));
	fWindow->Unlock();
	display_test::settle(fWindow);

	fWindow->Lock();
	// An ASSERT rather than an EXPECT, since the next line reads element 0.
	ASSERT_EQ(1u, view->fUpdates.size());
	EXPECT_EQ(BRect(10, 20, 30, 40), view->fUpdates[0]);
	fWindow->Unlock();
}


TEST_F(WindowTest, ErasesWithTheViewColourUnlessTransparent)
{
	Open();
	fWindow->Lock();
	BView* back = new BView(BRect(0, 0, 99, 99), "back", B_FOLLOW_NONE, 0);
	back->SetViewColor(0, 0, 255);
	BView* clear = new BView(BRect(10, 10, 19, 19), "clear", B_FOLLOW_NONE, 0);
	clear->SetViewColor(B_TRANSPARENT_COLOR);
	BView* red = new BView(BRect(30, 10, 39, 19), "red", B_FOLLOW_NONE, 0);
	red->SetViewColor(255, 0, 0);
	back->AddChild(clear);
	back->AddChild(red);
	fWindow->AddChild(back);
	fWindow->Unlock();
	display_test::settle(fWindow);

	EXPECT_EQ(0x0000ffu, Pixel(5, 5));
	// This pixel lies in the transparent view, which must leave its parent's blue in place.
	EXPECT_EQ(0x0000ffu, Pixel(15, 15));
	EXPECT_EQ(0xff0000u, Pixel(35, 15));
}


// Draws a 2 by 1 bitmap in a drawing mode over green.
class BitmapView : public BView {
public:
	// The bitmap is borrowed and must outlive the view.
	BitmapView(const BBitmap* bitmap, drawing_mode mode) :
		BView(BRect(0, 0, 9, 9), "bitmap", B_FOLLOW_NONE, B_WILL_DRAW),
		fBitmap(bitmap),
		fMode(mode)
	{
		SetViewColor(0, 255, 0);
	}

	void Draw(BRect) override
	{
		SetDrawingMode(fMode);
		// Blending settings matter only to B_OP_ALPHA; here they take the opacity from each pixel
		// of the bitmap.
		SetBlendingMode(B_PIXEL_ALPHA, B_ALPHA_OVERLAY);
		// The two pixels land at (2, 2) and (3, 2), which the test reads back, while (4, 2) stays
		// green.
		DrawBitmap(fBitmap, BPoint(2, 2));
	}

	const BBitmap* fBitmap;
	drawing_mode fMode;
};


TEST_F(WindowTest, DrawsBitmapsInTheDrawingModes)
{
	BScreen screen;
	uint8 red = screen.IndexForColor(255, 0, 0);
	// Red must be in the palette exactly, or the 0xff0000 expected from the indexed bitmap could
	// not come out.
	ASSERT_EQ(make_color(255, 0, 0), screen.ColorForIndex(red));
	EXPECT_EQ(B_TRANSPARENT_MAGIC_CMAP8,
		screen.IndexForColor(B_TRANSPARENT_COLOR));

	BBitmap cmap(BRect(0, 0, 1, 0), B_CMAP8);
	// Two pixels and two bytes of padding, as rows are filled up to four bytes.
	uint8 indices[4] = {red, B_TRANSPARENT_MAGIC_CMAP8, 0, 0};
	cmap.SetBits(indices, 4, 0, B_CMAP8);
	BBitmap rgba(BRect(0, 0, 1, 0), B_RGBA32);
	// Blue, green, red, alpha: white at half opacity, then black opaque.
	uint8 pixels[8] = {255, 255, 255, 128, 0, 0, 0, 255};
	rgba.SetBits(pixels, 8, 0, B_RGBA32);

	struct Case {
		const BBitmap* bitmap;
		drawing_mode mode;
		uint32 first;
		uint32 second;
	};
	// The transparent index leaves the green alone in B_OP_OVER and B_OP_ALPHA, but B_OP_COPY
	// writes the palette's colour for it. White at 128 of 255 over green gives 128 for red and
	// blue and keeps green at 255, hence 0x80ff80; B_OP_COPY ignores the opacity and gives plain
	// white.
	const Case cases[] = {
		{&cmap, B_OP_OVER, 0xff0000, 0x00ff00},
		{&cmap, B_OP_COPY, 0xff0000, 0x777477},
		{&cmap, B_OP_ALPHA, 0xff0000, 0x00ff00},
		{&rgba, B_OP_ALPHA, 0x80ff80, 0x000000},
		{&rgba, B_OP_COPY, 0xffffff, 0x000000},
	};
	Open();
	for (const Case& c : cases) {
		fWindow->Lock();
		BitmapView* view = new BitmapView(c.bitmap, c.mode);
		fWindow->AddChild(view);
		fWindow->Unlock();
		display_test::settle(fWindow);
		EXPECT_EQ(c.first, Pixel(2, 2)) << "mode " << c.mode;
		EXPECT_EQ(c.second, Pixel(3, 2)) << "mode " << c.mode;
		EXPECT_EQ(0x00ff00u, Pixel(4, 2));
		fWindow->Lock();
		// A view has to leave the window before it is deleted, and the window must be locked for
		// that. Each case then starts with a fresh green view.
		view->RemoveSelf();
		delete view;
		fWindow->Unlock();
	}
}


TEST_F(WindowTest, SavesItsPixelsAsPng)
{
	// Set directly instead of through Open(), so the window is never shown; TearDown() still
	// closes it.
	fWindow = new TestWindow(BRect(0, 0, 49, 29));
	fWindow->Lock();
	BView* view = new BView(fWindow->Bounds(), "v", B_FOLLOW_ALL_SIDES, 0);
	view->SetViewColor(10, 20, 30);
	fWindow->AddChild(view);
	fWindow->Unlock();
	// Hidden windows are drawn for saving too.
	std::string png = fEnvironment.Path("window.png");
	ASSERT_EQ(B_OK, WindowPrivate::SavePNG(fWindow, png.c_str()));
	// Bounds of 49 by 29 make an image of 50 by 30 pixels, since both edges count. The pixel read
	// is near the middle.
	std::string out = run_command("/usr/bin/convert '" + png
		+ "' -format '%w %h %[pixel:p{25,15}]' info:-");
	EXPECT_EQ("50 30 srgb(10,20,30)", out);
	// A file that cannot be created must be reported as an error.
	EXPECT_NE(B_OK, WindowPrivate::SavePNG(fWindow, "/nonexistent/x.png"));
}

} // namespace

namespace {

TEST_F(WindowTest, ScrollBarIsUsableWithTheMouse)
{
	Open(BRect(100, 100, 299, 299));
	fWindow->Lock();
	BView* target = new BView(BRect(0, 0, 184, 199), "target", B_FOLLOW_NONE,
		0);
	// The bar starts right of the target's last column, 184, and scrolls the target through values
	// 0 to 1000.
	BScrollBar* bar = new BScrollBar(BRect(185, 0, 199, 199), "bar", target, 0,
		1000, B_VERTICAL);
	bar->SetSteps(10, 100);
	bar->SetProportion(0.2f);
	fWindow->AddChild(target);
	fWindow->AddChild(bar);
	fWindow->Unlock();

	// Posts the event to the window's queue, so it takes the normal path to the view under the
	// pointer. Positions are in window coordinates: x = 192 falls in the bar's 185 to 199.
	auto mouse = [this](uint32 what, float x, float y, int32 buttons) {
		BMessage message(what);
		// A message of the test's own takes every field, and the running window
		// takes it.
		(void)message.AddPoint("where", BPoint(x, y));
		(void)message.AddInt32("buttons", buttons);
		(void)BMessenger(fWindow).SendMessage(&message);
	};
	// Waits for the posted events, then checks under the lock that the target has scrolled to the
	// bar's value before returning it.
	auto value = [&] {
		display_test::settle(fWindow);
		fWindow->Lock();
		float result = bar->Value();
		EXPECT_EQ(result, target->Bounds().top);
		fWindow->Unlock();
		return result;
	};

	// The lower arrow steps down, the trough below the thumb pages down,
	// the upper arrow steps back.
	mouse(B_MOUSE_DOWN, 192, 195, 1);
	mouse(B_MOUSE_UP, 192, 195, 0);
	EXPECT_EQ(10, value());
	mouse(B_MOUSE_DOWN, 192, 150, 1);
	mouse(B_MOUSE_UP, 192, 150, 0);
	EXPECT_EQ(110, value());
	mouse(B_MOUSE_DOWN, 192, 5, 1);
	mouse(B_MOUSE_UP, 192, 5, 0);
	EXPECT_EQ(100, value());

	// Dragging the thumb to the bar's end scrolls to the maximum, even
	// when the pointer leaves the bar.
	// At 100 of 1000 showing a fifth, the thumb lies at about 28 to 61.
	mouse(B_MOUSE_DOWN, 192, 40, 1);
	// The point is left of the bar and below the window, whose last row is 199, so the value has
	// to stop at the maximum.
	mouse(B_MOUSE_MOVED, 120, 400, 1);
	mouse(B_MOUSE_UP, 120, 400, 0);
	EXPECT_EQ(1000, value());
}

} // namespace

namespace {

// Paints each row in a colour of its own and, when told, marks a band.
class StripedView : public BView {
public:
	StripedView(BRect frame) :
		BView(frame, "striped", B_FOLLOW_NONE, B_WILL_DRAW)
	{
	}

	// The colour depends on the row's own coordinate, so a row copied to the wrong place shows:
	// row 50 has red 50 and green 350 & 255 = 94, row 51 has 51 and 101.
	void Draw(BRect update) override
	{
		for (float y = update.top; y <= update.bottom; y++) {
			int32 row = int32(y);
			bool band = row >= fBandTop && row < fBandTop + 8;
			SetHighColor(band ? 255 : row & 0xff, (row * 7) & 0xff, 40);
			FillRect(BRect(update.left, y, update.right, y));
		}
	}

	// Keeps the band out of sight until a step sets it.
	int32 fBandTop = -100;
};


TEST_F(WindowTest, ScrollingShowsWhatAFullRepaintShows)
{
	Open(BRect(100, 100, 199, 299));
	fWindow->Lock();
	StripedView* view = new StripedView(BRect(0, 0, 99, 199));
	fWindow->AddChild(view);
	fWindow->Unlock();
	display_test::settle(fWindow);

	struct Step {
		int32 bandTop; // changed and invalidated, not yet drawn
		float dy;
	};
	// The scroll offsets add up to 10, -15, -12, 48 and -12, so the view also goes above its
	// origin.
	const Step steps[] = {{40, 10}, {120, -25}, {5, 3}, {150, 60}, {60, -60}};
	for (const Step& step : steps) {
		fWindow->Lock();
		int32 old = view->fBandTop;
		view->fBandTop = step.bandTop;
		// Both bands are invalidated and the view scrolled under one lock, so nothing is repainted
		// in between. The scroll therefore meets stale pixels, and the areas still to be drawn
		// must move along with them. The + 7 covers eight rows, as both edges count.
		view->Invalidate(BRect(0, old, 99, old + 7));
		view->Invalidate(BRect(0, step.bandTop, 99, step.bandTop + 7));
		view->ScrollBy(0, step.dy);
		fWindow->Unlock();
		display_test::settle(fWindow);

		std::vector<uint32> scrolled;
		for (int32 y = 0; y < 200; y++)
			scrolled.push_back(Pixel(50, y));
		// Saving draws the whole window afresh, so Pixel() gives the full repaint from here on.
		// The scrolled pixels must be collected before this.
		ASSERT_EQ(B_OK,
			WindowPrivate::SavePNG(fWindow,
				fEnvironment.Path("full.png").c_str()));
		for (int32 y = 0; y < 200; y++)
			ASSERT_EQ(Pixel(50, y), scrolled[y]) << "row " << y;
	}
}

// A window that counts the pulses it is sent.
class PulseCountingWindow : public BWindow {
public:
	PulseCountingWindow() :
		BWindow(BRect(100, 100, 299, 199), "pulse", B_TITLED_WINDOW_LOOK,
			B_NORMAL_WINDOW_FEEL, 0)
	{
		// The rate is in microseconds, so a pulse is due every 10 milliseconds.
		SetPulseRate(10000);
	}

	void DispatchMessage(BMessage* message, BHandler* target) override
	{
		if (message->what == B_PULSE)
			fPulses++;
		// Without this call no message would get its normal handling, and the views' Pulse() hooks
		// would not run.
		BWindow::DispatchMessage(message, target);
	}

	// Atomic because the window's thread counts while the test reads without the lock.
	std::atomic<int> fPulses{0};
};


// A view of its own that asks for the pulse.
class PulsedView : public BView {
public:
	PulsedView(BRect frame) :
		BView(frame, "pulsed", B_FOLLOW_NONE, B_PULSE_NEEDED)
	{
	}

	void Pulse() override { fPulses++; }

	std::atomic<int> fPulses{0};
};


TEST(WindowPulseTest, PulsesOnlyWhileAShownViewUsesThem)
{
	TestEnvironment environment;
	Watchdog watchdog(60, "pulse test");
	PulseCountingWindow* window = new PulseCountingWindow;
	// A read-only text view asks for the pulse but has no caret to blink.
	BTextView* text = new BTextView(BRect(0, 0, 99, 99), "text",
		BRect(3, 3, 96, 96), B_FOLLOW_NONE, B_WILL_DRAW | B_PULSE_NEEDED);
	text->MakeEditable(false);
	text->MakeSelectable(false);
	PulsedView* pulsed = new PulsedView(BRect(100, 0, 199, 99));
	window->AddChild(text);
	window->AddChild(pulsed);
	// With this view hidden and the text view read-only, nothing uses the pulse when the window is
	// first shown.
	pulsed->Hide();
	window->Show();
	display_test::settle(window);
	// Time enough for about 20 pulses at the rate set, yet none may come.
	usleep(200000);
	display_test::settle(window);
	EXPECT_EQ(0, window->fPulses.load());

	struct Step {
		const char* what;
		bool editable;
		bool focus;
		bool pulsedShown;
		bool pulses;
	};
	// The last step keeps the focus on the text view, which shows that focus without editing is
	// not enough.
	const Step steps[] = {
		{"a view of its own is shown", false, false, true, true},
		{"it is hidden again", false, false, false, false},
		{"the text view can be typed into", true, true, false, true},
		{"it is read-only again", false, true, false, false},
	};
	for (const Step& step : steps) {
		SCOPED_TRACE(step.what);
		window->Lock();
		text->MakeEditable(step.editable);
		text->MakeFocus(step.focus);
		// Hide and Show nest, so each is called only when the state has to change. A second Hide
		// would need a second Show.
		if (step.pulsedShown && pulsed->IsHidden())
			pulsed->Show();
		else if (!step.pulsedShown && !pulsed->IsHidden())
			pulsed->Hide();
		window->Unlock();
		display_test::settle(window);
		// A pulse already on its way may still come.
		usleep(50000);
		display_test::settle(window);
		// Taken after the wait above, so that a late pulse from the previous step is not counted
		// in this one.
		int before = window->fPulses.load();
		if (step.pulses) {
			EXPECT_TRUE(display_test::eventually(window,
				[&] { return window->fPulses.load() >= before + 3; }));
		} else {
			usleep(200000);
			display_test::settle(window);
			EXPECT_EQ(before, window->fPulses.load());
		}
	}
	// The window's count alone does not show that pulses reach the view; its own hook must have
	// run too.
	EXPECT_GT(pulsed->fPulses.load(), 0);

	window->Lock();
	window->Quit();
}

} // namespace
