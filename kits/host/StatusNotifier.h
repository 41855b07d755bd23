#ifndef HOST_STATUS_NOTIFIER_H
#define HOST_STATUS_NOTIFIER_H

#include <memory>
#include <string>
#include <vector>

#include <SupportDefs.h>

namespace BPrivate {

// What the tray's host asks of an item. Called on the bus's own thread;
// it must not block.
class StatusNotifierClient {
public:
	virtual ~StatusNotifierClient() { }
	// A watcher with a host came (the item is registered with it) or went.
	virtual void WatcherChanged(bool present) = 0;
	// The primary and the middle button on the icon, at a root point.
	virtual void Activated(int32 x, int32 y) = 0;
	virtual void SecondaryActivated(int32 x, int32 y) = 0;
	// The menu's entry at `index` was chosen in the host's menu.
	virtual void MenuEntryChosen(int32 index) = 0;
};


struct StatusNotifierEntry {
	std::string label;
	bool enabled = true;
	bool separator = false;
	// 0: no mark, 1: a check mark, 2: a radio mark.
	int32 toggleType = 0;
	bool marked = false;
};


// An item in the desktop's tray by the StatusNotifierItem protocol on the
// session bus, with its menu as a com.canonical.dbusmenu object that the
// host draws. It registers with every watcher that appears (a tray that
// starts later or restarts) and tells its client when one comes or goes.
class StatusNotifierItem {
public:
	// B_NAME_NOT_FOUND when there is no session bus. The menu is there
	// before any watcher reads it. Waits until it knows whether a watcher
	// is there (IsRegistered()).
	[[nodiscard]] static status_t Create(const char* id, const char* title,
		const std::vector<StatusNotifierEntry>& menu,
		std::shared_ptr<StatusNotifierClient> client,
		StatusNotifierItem** _item);
	// No call reaches the client after the destructor has returned.
	virtual ~StatusNotifierItem() { }

	virtual bool IsRegistered() const = 0;
	// The icon: `width` x `height` pixels 0xAARRGGBB, not premultiplied.
	// Changes are sent as one NewIcon per turn of the bus's thread.
	virtual void SetIcon(int32 width, int32 height, const uint32* pixels) = 0;
	virtual void SetToolTip(const char* title, const char* text) = 0;
	virtual void SetMenu(const std::vector<StatusNotifierEntry>& entries) = 0;
	// The bus's name of the item, "org.kde.StatusNotifierItem-<pid>-<n>".
	virtual std::string BusName() const = 0;
};

} // namespace BPrivate

#endif
