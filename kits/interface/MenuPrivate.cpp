#include "interface/MenuPrivate.h"

#include <string.h>

#include <map>
#include <mutex>

#include <MenuItem.h>
#include <Message.h>
#include <Messenger.h>
#include <PopUpMenu.h>
#include <Window.h>

#include "interface/MenuWindow.h"

namespace BPrivate {

namespace {

struct MenuRecord {
	thread_id builder = -1;
	uint64 serial = 0;
	MenuPresenter* presenter = NULL;
	// While the menu is open in a window of ours: that window, and the
	// thread that waits in Go() until it closes (-1 for none).
	BMessenger window;
	thread_id waiter = -1;
};

// How long an ending window's lock is waited for before the menus its
// thread may have opened since are closed again.
const bigtime_t kEndingLockWait = 100000;

// The pop-up menus alive, who shows them, and the one open now. One lock
// also guards every menu's list of items and labels, so that a presenter
// may read them from its own thread.
struct MenuRegistry {
	// Recursive, so that a thread inside MenuPrivate::Lock() can call the other methods here
	// without blocking itself.
	std::recursive_mutex lock;
	std::map<BPopUpMenu*, MenuRecord> menus;
	std::map<BWindow*, MenuPresenter*> windows;
	// Counts up before use, so the first menu gets 1 and 0 can stand for none.
	uint64 serial = 0;
	BPopUpMenu* open = NULL;
	BMessenger openWindow;
	// The open menu is shown by its presenter, not in a window of ours.
	bool openPresented = false;
};


MenuRegistry&
registry()
{
	// Outlives static destruction: menus may still be deleted by threads
	// that run while the process exits.
	static MenuRegistry* sRegistry = new MenuRegistry;
	return *sRegistry;
}

} // namespace


void
MenuPrivate::Lock()
{
	registry().lock.lock();
}


void
MenuPrivate::Unlock()
{
	registry().lock.unlock();
}


void
MenuPrivate::Built(BPopUpMenu* menu)
{
	MenuRegistry& r = registry();
	std::lock_guard<std::recursive_mutex> guard(r.lock);
	// Creates the record if the menu has none; a repeated call renews its thread and serial.
	MenuRecord& record = r.menus[menu];
	record.builder = find_thread(NULL);
	record.serial = ++r.serial;
}


void
MenuPrivate::Deleted(BPopUpMenu* menu)
{
	MenuRegistry& r = registry();
	MenuPresenter* presenter = NULL;
	{
		// The entry is erased before the presenter hears of it, so from then on lookups by this
		// pointer fail. The presenter is called once the lock is free.
		std::lock_guard<std::recursive_mutex> guard(r.lock);
		auto found = r.menus.find(menu);
		if (found != r.menus.end()) {
			presenter = found->second.presenter;
			r.menus.erase(found);
		}
		if (r.open == menu) {
			r.open = NULL;
			r.openWindow = BMessenger();
		}
	}
	if (presenter != NULL)
		presenter->MenuDeleted(menu);
}


void
MenuPrivate::Changed(BMenu* menu)
{
	// Menus that are not pop-ups have no record and no presenter.
	BPopUpMenu* popUp = dynamic_cast<BPopUpMenu*>(menu);
	if (popUp == NULL)
		return;
	MenuRegistry& r = registry();
	MenuPresenter* presenter = NULL;
	{
		std::lock_guard<std::recursive_mutex> guard(r.lock);
		auto found = r.menus.find(popUp);
		if (found != r.menus.end())
			presenter = found->second.presenter;
	}
	if (presenter != NULL)
		presenter->MenuChanged(popUp);
}


// Finds the newest menu built by the given thread that has no presenter yet, and attaches this
// one. With serials 3 and 5 free and 7 already taken, the menu with 5 is chosen. Returns NULL when
// there is none; otherwise the presenter must not be NULL, as it is called at once.
BPopUpMenu*
MenuPrivate::TakeBuiltMenu(thread_id builder, MenuPresenter* presenter)
{
	MenuRegistry& r = registry();
	BPopUpMenu* newest = NULL;
	{
		std::lock_guard<std::recursive_mutex> guard(r.lock);
		uint64 serial = 0;
		for (auto& entry : r.menus) {
			if (entry.second.builder == builder
				&& entry.second.presenter == NULL
				&& entry.second.serial > serial) {
				newest = entry.first;
				serial = entry.second.serial;
			}
		}
		if (newest != NULL)
			r.menus[newest].presenter = presenter;
	}
	if (newest != NULL)
		presenter->MenuChanged(newest);
	return newest;
}


void
MenuPrivate::SetPresenter(BPopUpMenu* menu, MenuPresenter* presenter)
{
	MenuRegistry& r = registry();
	{
		std::lock_guard<std::recursive_mutex> guard(r.lock);
		auto found = r.menus.find(menu);
		if (found == r.menus.end())
			return;
		found->second.presenter = presenter;
	}
	if (presenter != NULL)
		presenter->MenuChanged(menu);
}


// Removes the presenter from both menus and windows, so that later lookups no longer return it.
void
MenuPrivate::ForgetPresenter(MenuPresenter* presenter)
{
	MenuRegistry& r = registry();
	std::lock_guard<std::recursive_mutex> guard(r.lock);
	for (auto& entry : r.menus) {
		if (entry.second.presenter == presenter)
			entry.second.presenter = NULL;
	}
	for (auto it = r.windows.begin(); it != r.windows.end();) {
		if (it->second == presenter)
			it = r.windows.erase(it);
		else
			++it;
	}
}


void
MenuPrivate::SetWindowPresenter(BWindow* window, MenuPresenter* presenter)
{
	MenuRegistry& r = registry();
	std::lock_guard<std::recursive_mutex> guard(r.lock);
	if (presenter != NULL)
		r.windows[window] = presenter;
	else
		r.windows.erase(window);
}


// A menu's own presenter comes first. Otherwise the one registered for the calling window is used
// and recorded for the menu, so that later changes reach it too. NULL means that neither exists or
// the menu is unknown.
MenuPresenter*
MenuPrivate::PresenterFor(BPopUpMenu* menu, BWindow* caller)
{
	MenuRegistry& r = registry();
	MenuPresenter* presenter = NULL;
	bool claimed = false;
	{
		std::lock_guard<std::recursive_mutex> guard(r.lock);
		auto found = r.menus.find(menu);
		if (found == r.menus.end())
			return NULL;
		presenter = found->second.presenter;
		if (presenter == NULL && caller != NULL) {
			auto window = r.windows.find(caller);
			if (window != r.windows.end()) {
				presenter = window->second;
				found->second.presenter = presenter;
				claimed = true;
			}
		}
	}
	// A newly attached presenter has not seen the menu yet, so it is told here, outside the lock.
	if (claimed)
		presenter->MenuChanged(menu);
	return presenter;
}


std::vector<MenuPrivate::Entry>
MenuPrivate::Entries(BPopUpMenu* menu)
{
	MenuRegistry& r = registry();
	std::lock_guard<std::recursive_mutex> guard(r.lock);
	std::vector<Entry> entries;
	// The registry is asked before the pointer is used: a deleted menu gives an empty list.
	if (r.menus.find(menu) == r.menus.end())
		return entries;
	for (int32 i = 0; i < menu->CountItems(); i++) {
		BMenuItem* item = menu->ItemAt(i);
		Entry entry;
		entry.separator = item->fSeparator;
		entry.label = item->Label();
		entry.enabled = item->IsEnabled();
		entry.marked = item->IsMarked();
		entries.push_back(entry);
	}
	return entries;
}


status_t
MenuPrivate::Invoke(BPopUpMenu* menu, int32 index)
{
	MenuRegistry& r = registry();
	BMessage message;
	BMessenger target;
	{
		std::lock_guard<std::recursive_mutex> guard(r.lock);
		// Looks the pointer up before touching the menu, which may have been deleted since the
		// caller got it.
		if (r.menus.find(menu) == r.menus.end())
			return B_BAD_VALUE;
		// Rejects an index out of range as well as separators and disabled items.
		if (!menu->_IsChoosable(index))
			return B_BAD_INDEX;
		BMenuItem* item = menu->ItemAt(index);
		if (menu->IsRadioMode())
			item->fMarked = true;
		if (item->Message() == NULL)
			return B_BAD_VALUE;
		// Sent without the lock: the target may be the thread that is
		// about to delete the menu.
		message = *item->Message();
		// A copy of the item's message takes any new field.
		(void)message.AddInt64("when", system_time());
		(void)message.AddPointer("source", item);
		(void)message.AddInt32("index", index);
		// The target is copied along with the message, so the sending needs neither menu nor item.
		target = item->Messenger();
	}
	return target.SendMessage(&message);
}


void
MenuPrivate::Opened(BPopUpMenu* menu, BWindow* window, thread_id waiter)
{
	MenuRegistry& r = registry();
	std::lock_guard<std::recursive_mutex> guard(r.lock);
	r.open = menu;
	r.openWindow = window != NULL ? BMessenger(window) : BMessenger();
	r.openPresented = window == NULL;
	auto found = r.menus.find(menu);
	if (found != r.menus.end() && window != NULL) {
		found->second.window = r.openWindow;
		found->second.waiter = waiter;
	}
}


void
MenuPrivate::Closed(BPopUpMenu* menu)
{
	MenuRegistry& r = registry();
	std::lock_guard<std::recursive_mutex> guard(r.lock);
	auto found = r.menus.find(menu);
	if (found != r.menus.end()) {
		found->second.window = BMessenger();
		found->second.waiter = -1;
	}
	if (r.open == menu) {
		r.open = NULL;
		r.openWindow = BMessenger();
	}
}


BPopUpMenu*
MenuPrivate::OpenMenu()
{
	MenuRegistry& r = registry();
	std::lock_guard<std::recursive_mutex> guard(r.lock);
	return r.open;
}


// Chooses the first choosable item with this label in the open menu. A presented menu is handled
// here through Invoke(); otherwise the menu window gets a request and its reply carries the
// result.
status_t
MenuPrivate::ChooseOpen(const char* label)
{
	if (label == NULL)
		return B_BAD_VALUE;
	BMessenger window;
	BPopUpMenu* presented = NULL;
	int32 index = -1;
	{
		MenuRegistry& r = registry();
		std::lock_guard<std::recursive_mutex> guard(r.lock);
		// The messenger is copied so that the wait for the reply happens without the lock, which
		// the window's thread may need to answer.
		window = r.openWindow;
		// A menu that a presenter shows itself is chosen from here.
		if (r.open != NULL && r.openPresented) {
			presented = r.open;
			for (int32 i = 0; i < presented->CountItems(); i++) {
				if (presented->_IsChoosable(i)
					&& strcmp(presented->ItemAt(i)->Label(), label) == 0) {
					index = i;
					break;
				}
			}
			if (index < 0)
				return B_NAME_NOT_FOUND;
			// The menu counts as closed before its message goes out. If it is deleted in between,
			// Invoke() finds no record and returns an error.
			r.open = NULL;
		}
	}
	if (presented != NULL)
		return Invoke(presented, index);
	BMessage request(MenuWindow::kChooseLabel);
	// A fresh message takes any field.
	(void)request.AddString("label", label);
	BMessage reply;
	if (window.SendMessage(&request, &reply) != B_OK)
		return B_ERROR;
	// Preset, so that a reply lacking the field does not read as success.
	int32 error = B_ERROR;
	// An answer without an error counts as a failure.
	(void)reply.FindInt32("error", &error);
	return error;
}


// A presented menu is closed by clearing the record; a menu window is asked, and the call waits
// for its reply.
status_t
MenuPrivate::CloseOpen()
{
	BMessenger window;
	{
		MenuRegistry& r = registry();
		std::lock_guard<std::recursive_mutex> guard(r.lock);
		window = r.openWindow;
		if (r.open != NULL && r.openPresented) {
			r.open = NULL;
			return B_OK;
		}
	}
	BMessage request(MenuWindow::kCloseMenu);
	BMessage reply;
	if (window.SendMessage(&request, &reply) != B_OK)
		return B_ERROR;
	return B_OK;
}


bool
MenuPrivate::LockToEnd(BWindow* window)
{
	MenuRegistry& r = registry();
	for (;;) {
		thread_id thread = window->Thread();
		std::vector<BMessenger> waitedFor;
		{
			std::lock_guard<std::recursive_mutex> guard(r.lock);
			for (auto& entry : r.menus) {
				if (entry.second.waiter >= 0 && entry.second.waiter == thread)
					waitedFor.push_back(entry.second.window);
			}
		}
		// Posted, not sent: the menu window answers a close, and nothing
		// here needs to wait for it. A menu window that has gone has
		// closed its menu already.
		for (const BMessenger& menuWindow : waitedFor)
			(void)menuWindow.SendMessage(MenuWindow::kCloseMenu);
		status_t status = window->LockWithTimeout(kEndingLockWait);
		if (status == B_OK)
			return true;
		if (status != B_TIMED_OUT)
			return false;
	}
}

} // namespace BPrivate
