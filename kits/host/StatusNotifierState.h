#ifndef HOST_STATUS_NOTIFIER_STATE_H
#define HOST_STATUS_NOTIFIER_STATE_H

// What a tray item and its menu object share: the item's state, set by the
// caller's threads and read by GDBus's callbacks on the session bus thread.

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gio/gio.h>

#include "host/StatusNotifier.h"

namespace BPrivate {
namespace status_notifier {

// What the item is, shared between the caller's threads and the bus's.
struct ItemState {
	std::mutex lock;
	std::shared_ptr<StatusNotifierClient> client; // NULL once the item went
	std::string id;
	std::string title;
	std::string busName;
	std::string toolTipTitle;
	std::string toolTipText;
	int32 iconWidth = 0;
	int32 iconHeight = 0;
	std::vector<uint8> iconBytes; // A, R, G, B per pixel
	std::vector<StatusNotifierEntry> entries;
	uint32 revision = 1;
	bool iconPending = false;
	bool toolTipPending = false;
	bool menuPending = false;
	std::atomic<bool> registered{false};

	// Only the bus's thread touches these.
	GDBusConnection* connection = NULL;
	guint itemObject = 0;
	guint menuObject = 0;
	guint watch = 0;
	guint hostSignal = 0;
	GCancellable* cancellable = NULL;

	// Create() waits for the first answer about the watcher.
	std::condition_variable answered;
	bool hasAnswer = false;

	std::shared_ptr<StatusNotifierClient> Client()
	{
		std::lock_guard<std::mutex> guard(lock);
		return client;
	}

	void Answer()
	{
		std::lock_guard<std::mutex> guard(lock);
		hasAnswer = true;
		answered.notify_all();
	}
};

typedef std::shared_ptr<ItemState> StateRef;


// The item's state reaches GDBus's callbacks through a heap copy of the
// shared pointer, freed when GDBus lets go of it.
inline StateRef*
hold(const StateRef& state)
{
	return new StateRef(state);
}


inline void
release(gpointer data)
{
	delete static_cast<StateRef*>(data);
}


// An interface of an introspection text, parsed once by each caller that
// keeps it; it lives on after the rest of the text is gone.
inline GDBusInterfaceInfo*
interface_info(const char* introspection, const char* name)
{
	GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(introspection, NULL);
	GDBusInterfaceInfo* info = g_dbus_interface_info_ref(
		g_dbus_node_info_lookup_interface(node, name));
	g_dbus_node_info_unref(node);
	return info;
}


inline void
emit(ItemState& state, const char* path, const char* interface,
	const char* signal, GVariant* parameters)
{
	if (state.connection == NULL)
		return;
	g_dbus_connection_emit_signal(state.connection, NULL, path, interface,
		signal, parameters, NULL);
}

} // namespace status_notifier
} // namespace BPrivate

#endif
