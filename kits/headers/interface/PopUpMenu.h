#ifndef _POP_UP_MENU_H
#define _POP_UP_MENU_H

#include <Menu.h>
#include <Point.h>

// A menu that opens on its own at a point of the screen and closes when an
// item is chosen, a click falls outside it or Escape is typed.
class BPopUpMenu : public BMenu {
public:
							BPopUpMenu(const char* name,
								bool radioMode = true,
								bool labelFromMarked = true,
								menu_layout layout = B_ITEMS_IN_COLUMN);
	virtual					~BPopUpMenu();

	// Opens the menu with its top left corner at `where` (screen
	// coordinates), moved to stay on the screen. Synchronous (`async`
	// false): tracks the menu on the menu window's thread while the
	// calling thread waits, and answers the chosen item or NULL. With
	// `deliversMessage` the chosen item is invoked too. A release of the
	// button that opened the menu chooses the item under the pointer only
	// after a drag; a click leaves the menu open for the next one, and
	// with `openAnyway` false a release over no item after a drag closes
	// it. Asynchronous: opens the menu and answers NULL
	// at once; the choice is only delivered. A menu that is already open
	// answers NULL.
	BMenuItem*				Go(BPoint where, bool deliversMessage = false,
								bool openAnyway = false, bool async = false);
	BMenuItem*				Go(BPoint where, bool deliversMessage,
								bool openAnyway, BRect clickToOpen,
								bool async = false);

	// An asynchronous menu deletes itself when it closes.
	void					SetAsyncAutoDestruct(bool state);
	bool					AsyncAutoDestruct() const;

private:
	BMenuItem*				_Go(BPoint where, bool deliversMessage,
								bool openAnyway, const BRect* clickToOpen,
								bool async);

	bool					fAutoDestruct;
};

#endif
