#include "interface/MenuWindow.h"

#include <math.h>
#include <string.h>

#include <MenuItem.h>
#include <Message.h>
#include <PopUpMenu.h>

#include "host/WindowLooks.h"
#include "interface/MenuPrivate.h"

namespace BPrivate {

namespace {

// How far the pointer moves before a press is a drag.
const float kDragDistance = 3;

} // namespace


MenuWindow::MenuWindow(BPopUpMenu* menu, BRect frame, bool deliversMessage,
	bool openAnyway, const BRect* clickToOpen, bool async,
	std::shared_ptr<MenuResult> result) :
	BWindow(frame, menu->Name() != NULL ? menu->Name() : "",
		window_look(kMenuWindowLook), B_FLOATING_ALL_WINDOW_FEEL,
		B_NOT_MOVABLE | B_NOT_CLOSABLE | B_NOT_ZOOMABLE | B_NOT_MINIMIZABLE
			| B_NOT_RESIZABLE | B_WILL_ACCEPT_FIRST_CLICK),
	fMenu(menu),
	fResult(result),
	fHasClickToOpen(clickToOpen != NULL),
	fDeliversMessage(deliversMessage),
	fOpenAnyway(openAnyway),
	fAsync(async),
	fSeenPoint(false),
	fDragged(false),
	fPressed(false),
	fOpeningRelease(true)
{
	if (clickToOpen != NULL)
		fClickToOpen = *clickToOpen;
	menu->MoveTo(0, 0);
	AddChild(menu);
}


void
MenuWindow::DispatchMessage(BMessage* message, BHandler* target)
{
	BPoint where;
	int32 buttons = 0;
	switch (message->what) {
		case B_MOUSE_MOVED:
			if (message->FindPoint("where", &where) == B_OK) {
				// A message without buttons counts as none held.
				(void)message->FindInt32("buttons", &buttons);
				_MouseMoved(where, buttons);
			}
			return;
		case B_MOUSE_DOWN:
			if (message->FindPoint("where", &where) == B_OK)
				_MouseDown(where);
			return;
		case B_MOUSE_UP:
			if (message->FindPoint("where", &where) == B_OK)
				_MouseUp(where);
			return;
		case B_KEY_DOWN: {
			const char* bytes = NULL;
			if (message->FindString("bytes", &bytes) == B_OK && bytes != NULL)
				_KeyDown(bytes);
			return;
		}
		case kChooseLabel: {
			const char* label = NULL;
			// A request without a label chooses nothing.
			(void)message->FindString("label", &label);
			int32 index = -1;
			for (int32 i = 0; label != NULL && i < fMenu->CountItems(); i++) {
				if (fMenu->_IsChoosable(i)
					&& strcmp(fMenu->ItemAt(i)->Label(), label) == 0) {
					index = i;
					break;
				}
			}
			BMessage reply(B_REPLY);
			// A fresh reply takes any field; a sender that stopped waiting
			// needs no answer.
			(void)reply.AddInt32("error", index >= 0 ? B_OK : B_NAME_NOT_FOUND);
			(void)message->SendReply(&reply);
			if (index >= 0)
				_Close(index);
			return;
		}
		case kCloseMenu: {
			BMessage reply(B_REPLY);
			// A fresh reply takes any field; a sender that stopped waiting
			// needs no answer.
			(void)reply.AddInt32("error", B_OK);
			(void)message->SendReply(&reply);
			_Close(-1);
			return;
		}
		default:
			BWindow::DispatchMessage(message, target);
	}
}


void
MenuWindow::_MouseMoved(BPoint where, uint32 /*buttons*/)
{
	if (!fSeenPoint) {
		fSeenPoint = true;
		fFirstPoint = where;
	} else if (fabsf(where.x - fFirstPoint.x) > kDragDistance
		|| fabsf(where.y - fFirstPoint.y) > kDragDistance)
		fDragged = true;
	fMenu->_Select(fMenu->_ItemAt(where));
}


void
MenuWindow::_MouseDown(BPoint where)
{
	// The pointer is held by the menu: a press anywhere else closes it.
	if (!Bounds().Contains(where)) {
		_Close(-1);
		return;
	}
	fPressed = true;
	fOpeningRelease = false;
	fMenu->_Select(fMenu->_ItemAt(where));
}


void
MenuWindow::_MouseUp(BPoint where)
{
	int32 index = fMenu->_ItemAt(where);
	bool choosable = fMenu->_IsChoosable(index);
	if (fPressed) {
		fPressed = false;
		if (choosable)
			_Close(index);
		return;
	}
	if (!fOpeningRelease)
		return;
	fOpeningRelease = false;
	// The release of the press that opened the menu chooses only after a
	// drag: the pointer rests on the first item when the menu opens, and
	// a click must not choose it, however late its release is handled.
	if (!fDragged)
		return;
	if (choosable) {
		_Close(index);
		return;
	}
	if (fHasClickToOpen && fClickToOpen.Contains(ConvertToScreen(where)))
		return;
	if (!fOpenAnyway && !Bounds().Contains(where))
		_Close(-1);
}


void
MenuWindow::_KeyDown(const char* bytes)
{
	switch (bytes[0]) {
		case B_UP_ARROW:
		case B_LEFT_ARROW:
			fMenu->_SelectNext(-1);
			break;
		case B_DOWN_ARROW:
		case B_RIGHT_ARROW:
			fMenu->_SelectNext(1);
			break;
		case B_RETURN:
		case B_SPACE:
			if (fMenu->_IsChoosable(fMenu->fSelected))
				_Close(fMenu->fSelected);
			break;
		case B_ESCAPE:
			_Close(-1);
			break;
		default:
			break;
	}
}


void
MenuWindow::_Close(int32 index)
{
	// Once the menu is out of the window its owner may delete it: all that
	// touches it comes first.
	BMenuItem* item = index >= 0 ? fMenu->ItemAt(index) : NULL;
	fMenu->_Select(-1);
	if (item != NULL) {
		if (fMenu->IsRadioMode())
			item->SetMarked(true);
		// An item without a message has nothing to send.
		if (fDeliversMessage)
			(void)item->Invoke();
	}
	BPopUpMenu* menu = fMenu;
	bool destruct = fAsync && menu->AsyncAutoDestruct();
	RemoveChild(menu);
	MenuPrivate::Closed(menu);
	{
		std::lock_guard<std::mutex> guard(fResult->lock);
		fResult->done = true;
		fResult->item = item;
		fResult->condition.notify_all();
	}
	if (destruct)
		delete menu;
	Quit();
}

} // namespace BPrivate
