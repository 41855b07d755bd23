#ifndef INTERFACE_MENU_PRIVATE_H
#define INTERFACE_MENU_PRIVATE_H

#include <string>
#include <vector>

#include <OS.h>
#include <Rect.h>

class BMenu;
class BMenuItem;
class BPopUpMenu;
class BWindow;

namespace BPrivate {

// The grey look's measures: room left of a label for the mark, right of
// it, between it and the shortcut, and above and below it.
const float kMenuMarkWidth = 14;
const float kMenuRightMargin = 14;
const float kMenuShortcutGap = 14;
const float kMenuVerticalPadding = 3;


// Someone who shows a view's pop-up menus besides the kits' own menu
// window: a tray whose host draws the item's menu itself, or one that knows
// where a menu at its icon belongs. Its calls come from the thread that
// changed, opened or deleted the menu, never with a kits lock held.
class MenuPresenter {
public:
	virtual ~MenuPresenter() { }
	// Go() was called. True when the presenter shows the menu itself: Go()
	// then opens no window and answers NULL at once, and the presenter
	// delivers a later choice through MenuPrivate::Invoke().
	virtual bool ShowMenu(BPopUpMenu* menu, BPoint where) = 0;
	// The frame, in screen coordinates, that the kits' menu window is about
	// to take; the presenter may move it.
	virtual BRect PlaceMenu(BPopUpMenu* /*menu*/, BRect frame) { return frame; }
	// Items were added or removed, or a label, mark or enabled state
	// changed.
	virtual void MenuChanged(BPopUpMenu* menu) = 0;
	// The menu is going; it must not be reached any more.
	virtual void MenuDeleted(BPopUpMenu* menu) = 0;
};


// What the kits keep about pop-up menus for their presenters and for the
// desktop's scripting.
//
// How a presenter learns a view's menu: every pop-up menu is noted with the
// thread that built it. A view builds its menu while it is made or
// attached, so the tray, right after it has adopted the view, takes the
// newest menu built on its own thread that no one holds yet
// (TakeBuiltMenu). A menu opened later from a window that a presenter
// registered (SetWindowPresenter) is given to that presenter at Go().
class MenuPrivate {
public:
	struct Entry {
		std::string label;
		bool enabled = true;
		bool marked = false;
		bool separator = false;
	};

	static BPopUpMenu*
	TakeBuiltMenu(thread_id builder, MenuPresenter* presenter);
	static void SetPresenter(BPopUpMenu* menu, MenuPresenter* presenter);
	// Every menu the presenter holds is let go.
	static void ForgetPresenter(MenuPresenter* presenter);
	static void SetWindowPresenter(BWindow* window, MenuPresenter* presenter);

	// A copy of the menu's entries, in order; empty for a menu that has
	// gone.
	static std::vector<Entry> Entries(BPopUpMenu* menu);
	// Chooses the entry at `index` as the user would: marks it in radio
	// mode and invokes it. B_BAD_VALUE for a menu that has gone, B_BAD_INDEX
	// for a separator, a disabled entry or none; else Invoke()'s status.
	[[nodiscard]] static status_t Invoke(BPopUpMenu* menu, int32 index);

	// The menu open now, or NULL: in a kits' menu window, or the one a
	// presenter showed last (it never learns when the user dismissed it).
	static BPopUpMenu* OpenMenu();
	// Chooses the open menu's first enabled entry with this label and
	// closes the menu, as a click on it would. B_NAME_NOT_FOUND when there
	// is none, B_ERROR when no menu is open.
	[[nodiscard]] static status_t ChooseOpen(const char* label);
	// Closes the open menu without a choice, as Escape would.
	[[nodiscard]] static status_t CloseOpen();

	// Locks a window that is to end. A synchronous Go() that the window's
	// thread waits in keeps the window from being locked: such a menu
	// closes as if it were dismissed (Go() answers NULL, nothing is
	// invoked), and so does one that opens before the lock is taken. False
	// when the window has gone.
	static bool LockToEnd(BWindow* window);

	// For BMenu and BPopUpMenu.
	static void Lock();
	static void Unlock();
	static void Built(BPopUpMenu* menu);
	static void Deleted(BPopUpMenu* menu);
	static void Changed(BMenu* menu);
	static MenuPresenter* PresenterFor(BPopUpMenu* menu, BWindow* caller);
	// `waiter` is the thread that waits for the menu to close, or -1.
	static void Opened(BPopUpMenu* menu, BWindow* window, thread_id waiter);
	static void Closed(BPopUpMenu* menu);
};

} // namespace BPrivate

#endif
