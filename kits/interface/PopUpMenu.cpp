/*
 * Builds pop-up menus and opens them at a screen point, either through a presenter or in a
 * MenuWindow. Both Go() forms end in _Go(), which blocks on a shared MenuResult unless the call is
 * asynchronous. MenuWindow::_Close() fills that result from the window's thread.
 */
#include <PopUpMenu.h>

#include <MenuItem.h>
#include <Screen.h>
#include <Window.h>

#include "interface/MenuPrivate.h"
#include "interface/MenuWindow.h"

using BPrivate::MenuPresenter;
using BPrivate::MenuPrivate;
using BPrivate::MenuResult;
using BPrivate::MenuWindow;


BPopUpMenu::BPopUpMenu(const char* name, bool radioMode, bool labelFromMarked,
	menu_layout layout) :
	BMenu(name, layout),
	fAutoDestruct(false)
{
	SetRadioMode(radioMode);
	if (labelFromMarked)
		SetLabelFromMarked(true);
	MenuPrivate::Built(this);
}


BPopUpMenu::~BPopUpMenu()
{
	MenuPrivate::Deleted(this);
}


BMenuItem*
BPopUpMenu::Go(BPoint where, bool deliversMessage, bool openAnyway, bool async)
{
	return _Go(where, deliversMessage, openAnyway, NULL, async);
}


BMenuItem*
BPopUpMenu::Go(BPoint where, bool deliversMessage, bool openAnyway,
	BRect clickToOpen, bool async)
{
	return _Go(where, deliversMessage, openAnyway, &clickToOpen, async);
}


void
BPopUpMenu::SetAsyncAutoDestruct(bool state)
{
	// Read when the menu closes, and honoured only after an asynchronous Go(): a synchronous
	// caller still gets back an item that belongs to the menu.
	fAutoDestruct = state;
}


bool
BPopUpMenu::AsyncAutoDestruct() const
{
	return fAutoDestruct;
}


BMenuItem*
BPopUpMenu::_Go(BPoint where, bool deliversMessage, bool openAnyway,
	const BRect* clickToOpen, bool async)
{
	// An open menu is a child of its MenuWindow, so a second Go() meanwhile answers NULL.
	if (Window() != NULL || Parent() != NULL)
		return NULL;
	BWindow* caller = dynamic_cast<BWindow*>(
		BLooper::LooperForThread(find_thread(NULL)));
	MenuPresenter* presenter = MenuPrivate::PresenterFor(this, caller);
	if (presenter != NULL && presenter->ShowMenu(this, where)) {
		// Open as far as the desktop's scripting can tell: it may choose
		// from it until the next menu opens.
		MenuPrivate::Opened(this, NULL, -1);
		return NULL;
	}

	float width;
	float height;
	GetPreferredSize(&width, &height);
	BRect frame(where.x, where.y, where.x + width, where.y + height);
	if (presenter != NULL)
		frame = presenter->PlaceMenu(this, frame);
	// Kept on the screen: moved left and up as far as it must, never past
	// the left or the top edge.
	BRect screen = BScreen().Frame();
	// With a right edge of 1023, a frame from 1000 to 1200 moves by -177 to start at 823. Left and
	// top are checked last, so they win for an oversized menu.
	if (frame.right > screen.right)
		frame.OffsetBy(screen.right - frame.right, 0);
	if (frame.bottom > screen.bottom)
		frame.OffsetBy(0, screen.bottom - frame.bottom);
	if (frame.left < screen.left)
		frame.OffsetBy(screen.left - frame.left, 0);
	if (frame.top < screen.top)
		frame.OffsetBy(0, screen.top - frame.top);

	auto result = std::make_shared<MenuResult>();
	MenuWindow* window = new MenuWindow(this, frame, deliversMessage,
		openAnyway, clickToOpen, async, result);
	// Noted before Show(), so that a quick close cannot reach Closed() first.
	MenuPrivate::Opened(this, window, async ? -1 : find_thread(NULL));
	window->Show();
	if (async)
		return NULL;
	std::unique_lock<std::mutex> guard(result->lock);
	// Testing `done` under the lock catches a menu that closed before the wait began.
	result->condition.wait(guard, [&] { return result->done; });
	return result->item;
}
