#include "deskbar/TrayPresenter.h"

#include <cstring>
#include <new>

#include <Screen.h>
#include <View.h>
#include <Window.h>

#include "interface/WindowPrivate.h"

namespace BPrivate {

namespace {

// Room between the window and the screen's corner, so that a panel along
// the edge does not cover it.
const float kWindowMargin = 32;


// The view in a small window of the host's own at the screen's top right
// corner: the route for a display without a tray, and for no display.
class WindowPresenter : public TrayPresenter {
public:
						WindowPresenter(BView* view, const char* name);
						~WindowPresenter() override;

	const char*			Route() const override { return fRoute; }
	BWindow*			Window() const override { return fWindow; }

private:
	BWindow*			fWindow;
	const char*			fRoute;
};


WindowPresenter::WindowPresenter(BView* view, const char* name)
	:
	fWindow(NULL),
	fRoute(strcmp(WindowPrivate::DisplayName(), "offscreen") == 0
		? "offscreen" : "window")
{
	BRect bounds = view->Bounds();
	BRect screen = BScreen().Frame();
	BRect frame(0, 0, bounds.Width(), bounds.Height());
	frame.OffsetTo(screen.right - kWindowMargin - bounds.Width(),
		screen.top + kWindowMargin);
	fWindow = new BWindow(frame, name, B_FLOATING_WINDOW_LOOK,
		B_FLOATING_ALL_WINDOW_FEEL,
		B_NOT_CLOSABLE | B_NOT_ZOOMABLE | B_NOT_MINIMIZABLE
			| B_NOT_RESIZABLE | B_AVOID_FOCUS | B_WILL_ACCEPT_FIRST_CLICK);
	view->MoveTo(0, 0);
	fWindow->AddChild(view);
	fWindow->Show();
}


WindowPresenter::~WindowPresenter()
{
	// The window deletes its views, the item's view with them, on its own
	// thread.
	if (fWindow->Lock())
		fWindow->Quit();
}

}	// namespace


TrayPresenter::~TrayPresenter()
{
}


status_t
TrayPresenter::Create(BView* view, const char* name,
	TrayPresenter** _presenter)
{
	if (view == NULL || name == NULL || _presenter == NULL)
		return B_BAD_VALUE;
	if (view->Window() != NULL || view->Parent() != NULL)
		return B_BAD_VALUE;
	TrayPresenter* presenter = new (std::nothrow) WindowPresenter(view, name);
	if (presenter == NULL)
		return B_NO_MEMORY;
	*_presenter = presenter;
	return B_OK;
}

}	// namespace BPrivate
