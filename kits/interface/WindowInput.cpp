// What a window does with the pointer and the keyboard: the view under the
// pointer (or the one holding it while a button is down) gets the mouse,
// the focus gets the keys, B_TAB moves the focus.

#include <Window.h>

#include <string.h>

#include <algorithm>
#include <vector>

#include <Button.h>
#include <Message.h>
#include <TextView.h>
#include <View.h>

#include "interface/WindowData.h"


void
BWindow::_DispatchMouse(BMessage* message)
{
	BPoint where;
	if (message->FindPoint("where", &where) != B_OK)
		return;
	int32 buttons = 0;
	// A message without these fields counts as no buttons held, at no known
	// time.
	(void)message->FindInt32("buttons", &buttons);
	int64 when = -1;
	(void)message->FindInt64("when", &when);
	fData->client->SetPointer(where, message->what == B_MOUSE_UP ? 0 : buttons,
		when);
	// The display may report the pointer's next moves while the hook
	// runs: its first GetMouse() still learns this message's state.
	fData->messagePointer = true;
	fData->messageWhere = where;
	fData->messageButtons = message->what == B_MOUSE_UP ? 0 : buttons;

	BView* view = NULL;
	switch (message->what) {
		case B_MOUSE_DOWN:
			view = FindView(where);
			fMouseView = view;
			if (view != NULL)
				view->MouseDown(where - view->_WindowOffset());
			break;
		case B_MOUSE_UP:
			view = fMouseView != NULL ? fMouseView : FindView(where);
			fMouseView = NULL;
			if (view != NULL)
				view->MouseUp(where - view->_WindowOffset());
			break;
		case B_MOUSE_MOVED: {
			// While a button is held, the view that took the press follows
			// the pointer wherever it goes.
			view = buttons != 0 && fMouseView != NULL ? fMouseView
													  : FindView(where);
			if (view != fLastMouseView && fLastMouseView != NULL) {
				fLastMouseView->MouseMoved(where
						- fLastMouseView->_WindowOffset(),
					B_EXITED_VIEW, NULL);
			}
			if (view != NULL) {
				BPoint local = where - view->_WindowOffset();
				uint32 transit = view != fLastMouseView ? B_ENTERED_VIEW
					: view->Bounds().Contains(local)	? B_INSIDE_VIEW
														: B_OUTSIDE_VIEW;
				fLastMouseView = view;
				view->MouseMoved(local, transit, NULL);
			}
			fLastMouseView = view;
			break;
		}
	}
	fData->messagePointer = false;
}


void
BWindow::_DispatchKey(BMessage* message)
{
	const char* bytes = NULL;
	if (message->FindString("bytes", &bytes) != B_OK || bytes == NULL)
		return;
	int32 length = strlen(bytes);
	if (fFocus != NULL) {
		if (message->what == B_KEY_DOWN)
			fFocus->KeyDown(bytes, length);
		else
			fFocus->KeyUp(bytes, length);
		return;
	}
	if (message->what == B_KEY_DOWN && length == 1 && bytes[0] == B_TAB) {
		int32 modifiers = 0;
		// A message without modifiers navigates forward.
		(void)message->FindInt32("modifiers", &modifiers);
		_Navigate((modifiers & B_SHIFT_KEY) != 0,
			(modifiers & B_CONTROL_KEY) != 0);
	}
}


void
BWindow::_Navigate(bool backwards, bool jump)
{
	// Every navigable view in the order of the tree, with the group it is
	// in: its nearest B_NAVIGABLE_JUMP ancestor, or the window.
	std::vector<std::pair<BView*, BView*>> navigable;
	std::vector<std::pair<BView*, BView*>> stack(1, {fTopView, fTopView});
	while (!stack.empty()) {
		BView* view = stack.back().first;
		BView* group = stack.back().second;
		stack.pop_back();
		if (view->fHideLevel > 0)
			continue;
		if (view != fTopView && (view->fFlags & B_NAVIGABLE_JUMP) != 0)
			group = view;
		if (view != fTopView && (view->fFlags & B_NAVIGABLE) != 0)
			navigable.push_back({view, group});
		for (auto child = view->fChildren.rbegin();
			 child != view->fChildren.rend(); child++)
			stack.push_back({*child, group});
	}
	if (navigable.empty())
		return;
	auto current = std::find_if(navigable.begin(), navigable.end(),
		[this](const std::pair<BView*, BView*>& entry) {
			return entry.first == fFocus;
		});
	size_t count = navigable.size();
	size_t index;
	if (jump) {
		// To the first view of the next (or previous) group.
		std::vector<size_t> firsts;
		for (size_t i = 0; i < count; i++) {
			if (i == 0 || navigable[i].second != navigable[i - 1].second)
				firsts.push_back(i);
		}
		size_t group = 0;
		size_t position = current == navigable.end()
			? 0
			: current - navigable.begin();
		while (group + 1 < firsts.size() && firsts[group + 1] <= position)
			group++;
		if (current == navigable.end())
			group = backwards ? firsts.size() - 1 : 0;
		else if (backwards)
			group = (group + firsts.size() - 1) % firsts.size();
		else
			group = (group + 1) % firsts.size();
		index = firsts[group];
	} else if (current == navigable.end())
		index = backwards ? count - 1 : 0;
	else {
		size_t position = current - navigable.begin();
		index = backwards ? (position + count - 1) % count
						  : (position + 1) % count;
	}
	navigable[index].first->MakeFocus(true);
}


bool
BPrivate::takes_text(BView* view)
{
	return dynamic_cast<BTextView*>(view) != NULL;
}


void
BWindow::_SetFocus(BView* view, bool focused)
{
	if (focused) {
		if (fFocus == view)
			return;
		BView* old = fFocus;
		fFocus = view;
		if (BPrivate::takes_text(view) && fData->host != NULL)
			fData->host->TakeTextInput();
		if (old != NULL)
			old->MakeFocus(false);
	} else if (fFocus == view)
		fFocus = NULL;
}


void
BWindow::_ViewRemoved(BView* view)
{
	if (fFocus == view)
		fFocus = NULL;
	if (fMouseView == view)
		fMouseView = NULL;
	if (fLastMouseView == view)
		fLastMouseView = NULL;
	if ((BView*)fDefaultButton == view)
		fDefaultButton = NULL;
}
