// The tray presenter without a tray: the view in a window of the host's own
// on the offscreen display, drawn, and deleted with the presenter.

#include <stdlib.h>

#include <atomic>
#include <memory>

#include <gtest/gtest.h>

#include <View.h>
#include <Window.h>

#include "TestEnvironment.h"
#include "host/GLibThreadSanitizer.h"
#include "deskbar/TrayPresenter.h"
#include "interface/WindowPrivate.h"

namespace {

// Checks who owns a view handed to TrayPresenter::Create: on success the presenter holds it in a
// window and deletes it, on refusal it stays with the caller. The display is chosen in a static
// initialiser, so the variable is set before main runs and before a test can open a window.
// IconView reports its end through a flag that must outlive it.
const int kOffscreen = setenv("TL_DISPLAY", "offscreen", 1);

using BPrivate::TrayPresenter;
using BPrivate::WindowPrivate;


// A 16x16 view filled red that tells when it is deleted.
class IconView : public BView {
public:
	// Coordinates name pixels inclusively, so 0 to 15 is 16 pixels, while Width() gives 15.
	explicit IconView(std::atomic<bool>* deleted) :
		BView(BRect(0, 0, 15, 15), "Icon", B_FOLLOW_NONE, B_WILL_DRAW),
		fDeleted(deleted)
	{
	}

	~IconView() override { *fDeleted = true; }

	void Draw(BRect update) override
	{
		SetHighColor(255, 0, 0);
		FillRect(update);
	}

private:
	std::atomic<bool>* fDeleted;
};


TEST(TrayPresenterTest, OffscreenHoldsDrawsAndDeletesTheView)
{
	Watchdog watchdog(30);
	std::atomic<bool> deleted(false);
	IconView* view = new IconView(&deleted);
	TrayPresenter* presenter = NULL;
	ASSERT_EQ(B_OK, TrayPresenter::Create(view, "Icon", &presenter));
	std::unique_ptr<TrayPresenter> owner(presenter);

	EXPECT_STREQ("offscreen", presenter->Route());
	BWindow* window = presenter->Window();
	ASSERT_NE(nullptr, window);
	EXPECT_EQ(window, view->Window());
	EXPECT_STREQ("Icon", window->Title());
	EXPECT_EQ(15, window->Bounds().Width());
	// Drawing happens in the window's own thread, so it must be finished before a pixel is read.
	ASSERT_EQ(B_OK, WindowPrivate::Flush(window));
	EXPECT_EQ(0xff0000u, WindowPrivate::PixelAt(window, 7, 7));

	// The flag is read right after this, so the view must be gone by the time the presenter's
	// destructor returns.
	owner.reset();
	EXPECT_TRUE(deleted);
}


TEST(TrayPresenterTest, RefusesAViewAlreadyInAWindowAndMissingArguments)
{
	Watchdog watchdog(30);
	std::atomic<bool> deleted(false);
	TrayPresenter* presenter = NULL;
	EXPECT_EQ(B_BAD_VALUE, TrayPresenter::Create(NULL, "Icon", &presenter));

	// Still owned here after the refusal; had Create kept the view, it would be deleted twice.
	std::unique_ptr<IconView> loose(new IconView(&deleted));
	EXPECT_EQ(B_BAD_VALUE,
		TrayPresenter::Create(loose.get(), NULL, &presenter));

	BWindow* window = new BWindow(BRect(0, 0, 15, 15), "other",
		B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0);
	IconView* placed = new IconView(&deleted);
	window->AddChild(placed);
	EXPECT_EQ(B_BAD_VALUE, TrayPresenter::Create(placed, "Icon", &presenter));
	// Deletes the window and the view attached to it, so neither is deleted by hand.
	window->Quit();
}

} // namespace
