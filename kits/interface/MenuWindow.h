#ifndef INTERFACE_MENU_WINDOW_H
#define INTERFACE_MENU_WINDOW_H

#include <condition_variable>
#include <memory>
#include <mutex>

#include <Window.h>

class BMenuItem;
class BPopUpMenu;

namespace BPrivate {

// What a synchronous Go() waits for: the menu closed, and what was chosen.
struct MenuResult {
	std::mutex lock;
	std::condition_variable condition;
	bool done = false;
	BMenuItem* item = NULL;
};


// The window that shows an open pop-up menu and tracks the pointer and the
// keyboard for it. It takes the menu out again before it goes, so that
// the menu outlives it.
class MenuWindow : public BWindow {
public:
	// Messages to the window from the desktop's scripting.
	enum {
		kChooseLabel = '_MCL',
		kCloseMenu = '_MCC'
	};

	MenuWindow(BPopUpMenu* menu, BRect frame, bool deliversMessage,
		bool openAnyway, const BRect* clickToOpen, bool async,
		std::shared_ptr<MenuResult> result);

	void DispatchMessage(BMessage* message, BHandler* target) override;

private:
	void _MouseMoved(BPoint where, uint32 buttons);
	void _MouseDown(BPoint where);
	void _MouseUp(BPoint where);
	void _KeyDown(const char* bytes);
	// Closes the menu with `index` chosen, or none for -1; the window
	// quits.
	void _Close(int32 index);

	BPopUpMenu* fMenu;
	std::shared_ptr<MenuResult> fResult;
	BRect fClickToOpen;
	BPoint fFirstPoint;
	bool fHasClickToOpen;
	bool fDeliversMessage;
	bool fOpenAnyway;
	bool fAsync;
	bool fSeenPoint;
	bool fDragged;
	// Whether the next release ends a press made in this window.
	bool fPressed;
	// The release of the press that opened the menu is still to come.
	bool fOpeningRelease;
};

} // namespace BPrivate

#endif
