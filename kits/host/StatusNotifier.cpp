// A StatusNotifierItem on a private connection to the session bus, with its
// menu (StatusNotifierMenu.cpp). All GDBus work runs on the session bus
// thread; the item's state that other threads set is guarded by a mutex.

#include "host/StatusNotifier.h"

#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <chrono>

#include <gio/gio.h>

#include "host/SessionBus.h"
#include "host/StatusNotifierMenu.h"

namespace BPrivate {

using namespace status_notifier;

namespace {

const char* kWatcherName = "org.kde.StatusNotifierWatcher";
const char* kWatcherPath = "/StatusNotifierWatcher";
const char* kWatcherInterface = "org.kde.StatusNotifierWatcher";
const char* kItemPath = "/StatusNotifierItem";
const char* kItemInterface = "org.kde.StatusNotifierItem";
// In milliseconds, as GIO counts. It is longer than the first wait in Start(), so an item can be
// handed out while its registration is still under way.
const int kCallTimeout = 5000;
// How long Create() waits to learn whether a watcher is there.
const auto kFirstAnswer = std::chrono::seconds(3);

// GDBus checks incoming calls against this text before the handlers see them, so item_method() can
// unpack its arguments without testing their types. A property added or retyped here needs the
// matching answer in item_property().
const char* kIntrospection =
	"<node>"
	" <interface name='org.kde.StatusNotifierItem'>"
	"  <property name='Category' type='s' access='read'/>"
	"  <property name='Id' type='s' access='read'/>"
	"  <property name='Title' type='s' access='read'/>"
	"  <property name='Status' type='s' access='read'/>"
	"  <property name='WindowId' type='u' access='read'/>"
	"  <property name='IconThemePath' type='s' access='read'/>"
	"  <property name='IconName' type='s' access='read'/>"
	"  <property name='IconPixmap' type='a(iiay)' access='read'/>"
	"  <property name='OverlayIconName' type='s' access='read'/>"
	"  <property name='OverlayIconPixmap' type='a(iiay)' access='read'/>"
	"  <property name='AttentionIconName' type='s' access='read'/>"
	"  <property name='AttentionIconPixmap' type='a(iiay)' access='read'/>"
	"  <property name='AttentionMovieName' type='s' access='read'/>"
	"  <property name='ToolTip' type='(sa(iiay)ss)' access='read'/>"
	"  <property name='ItemIsMenu' type='b' access='read'/>"
	"  <property name='Menu' type='o' access='read'/>"
	"  <method name='ContextMenu'><arg type='i' direction='in'/>"
	"   <arg type='i' direction='in'/></method>"
	"  <method name='Activate'><arg type='i' direction='in'/>"
	"   <arg type='i' direction='in'/></method>"
	"  <method name='SecondaryActivate'><arg type='i' direction='in'/>"
	"   <arg type='i' direction='in'/></method>"
	"  <method name='Scroll'><arg type='i' direction='in'/>"
	"   <arg type='s' direction='in'/></method>"
	"  <method name='ProvideXdgActivationToken'>"
	"   <arg type='s' direction='in'/></method>"
	"  <signal name='NewTitle'/>"
	"  <signal name='NewIcon'/>"
	"  <signal name='NewAttentionIcon'/>"
	"  <signal name='NewOverlayIcon'/>"
	"  <signal name='NewToolTip'/>"
	"  <signal name='NewStatus'><arg type='s'/></signal>"
	" </interface>"
	"</node>";


// Numbers the items of this process, so that several of them get different bus names.
std::atomic<int32> sItemCount(0);


// Gives an array of one picture, or an empty one while no icon is set. The bytes are copied into
// the variant, so the icon may change once the caller releases the state's lock. A 16 by 16 icon
// takes 16 * 16 * 4 = 1024 bytes.
GVariant*
pixmaps(const ItemState& state)
{
	GVariantBuilder builder;
	g_variant_builder_init(&builder, G_VARIANT_TYPE("a(iiay)"));
	if (state.iconWidth > 0 && state.iconHeight > 0) {
		GVariant* bytes = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE,
			state.iconBytes.data(), state.iconBytes.size(), 1);
		g_variant_builder_add(&builder, "(ii@ay)", state.iconWidth,
			state.iconHeight, bytes);
	}
	return g_variant_builder_end(&builder);
}


// With no elements to infer it from, the element type has to be given.
GVariant*
empty_pixmaps()
{
	return g_variant_new_array(G_VARIANT_TYPE("(iiay)"), NULL, 0);
}


// Runs on the bus thread, and so do the client's callbacks made from here. The shared pointer
// keeps the client alive through its callback even if the item is destroyed meanwhile; a client
// already gone just makes the click do nothing. Each method is answered, including those without
// an effect, so that the caller isn't left waiting for a reply.
void
item_method(GDBusConnection*, const gchar*, const gchar*, const gchar*,
	const gchar* method, GVariant* parameters,
	GDBusMethodInvocation* invocation, gpointer data)
{
	std::shared_ptr<StatusNotifierClient>
		client = static_cast<StateRef*>(data)->get()->Client();
	if (strcmp(method, "Activate") == 0
		|| strcmp(method, "SecondaryActivate") == 0) {
		gint32 x;
		gint32 y;
		g_variant_get(parameters, "(ii)", &x, &y);
		if (client) {
			// The first letter is enough to tell the two names apart that reach this point.
			if (method[0] == 'A')
				client->Activated(x, y);
			else
				client->SecondaryActivated(x, y);
		}
	}
	// ContextMenu, Scroll and the activation token have nothing to do:
	// the host draws the menu from the dbusmenu.
	g_dbus_method_invocation_return_value(invocation, NULL);
}


// Answers from the current state under its lock, as the setters may be changing it on other
// threads. The state reference is copied before the guard is made, so the mutex is released before
// that reference goes. A NULL result must come with the error set.
GVariant*
item_property(GDBusConnection*, const gchar*, const gchar*, const gchar*,
	const gchar* name, GError** error, gpointer data)
{
	StateRef state = *static_cast<StateRef*>(data);
	std::lock_guard<std::mutex> guard(state->lock);
	if (strcmp(name, "Category") == 0)
		return g_variant_new_string("ApplicationStatus");
	if (strcmp(name, "Id") == 0)
		return g_variant_new_string(state->id.c_str());
	if (strcmp(name, "Title") == 0)
		return g_variant_new_string(state->title.c_str());
	if (strcmp(name, "Status") == 0)
		return g_variant_new_string("Active");
	if (strcmp(name, "WindowId") == 0)
		return g_variant_new_uint32(0);
	if (strcmp(name, "IconPixmap") == 0)
		return pixmaps(*state);
	if (strcmp(name, "OverlayIconPixmap") == 0
		|| strcmp(name, "AttentionIconPixmap") == 0)
		return empty_pixmaps();
	if (strcmp(name, "IconThemePath") == 0 || strcmp(name, "IconName") == 0
		|| strcmp(name, "OverlayIconName") == 0
		|| strcmp(name, "AttentionIconName") == 0
		|| strcmp(name, "AttentionMovieName") == 0)
		return g_variant_new_string("");
	if (strcmp(name, "ToolTip") == 0) {
		return g_variant_new("(s@a(iiay)ss)", "", empty_pixmaps(),
			state->toolTipTitle.c_str(), state->toolTipText.c_str());
	}
	if (strcmp(name, "ItemIsMenu") == 0)
		return g_variant_new_boolean(FALSE);
	if (strcmp(name, "Menu") == 0)
		return g_variant_new_object_path(kMenuPath);
	g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY,
		"no property %s", name);
	return NULL;
}


// There is no setter, which matches the introspection text, where the properties are read-only.
const GDBusInterfaceVTable kVTable = {item_method, item_property, NULL, {0}};


// #pragma mark - the watcher


void
set_registered(const StateRef& state, bool registered)
{
	// The exchange yields the old value in one step. Answer() comes before the test for a change,
	// because the first news may equal the starting state, for example when no watcher runs, and
	// Start() is waiting for it all the same.
	bool was = state->registered.exchange(registered);
	state->Answer();
	if (was == registered)
		return;
	if (std::shared_ptr<StatusNotifierClient> client = state->Client())
		client->WatcherChanged(registered);
}


// The watcher has a host when it says so; one that cannot say is taken at
// its word that it registered the item.
void
check_host(const StateRef& state)
{
	// The reply arrives later on the bus thread. The call carries a reference to the state of its
	// own, so the state outlives an item deleted in the meantime; the callback copies that
	// reference and then releases the held one.
	g_dbus_connection_call(
		state->connection, kWatcherName, kWatcherPath,
		"org.freedesktop.DBus.Properties", "Get",
		g_variant_new("(ss)", kWatcherInterface,
			"IsStatusNotifierHostRegistered"),
		G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, kCallTimeout,
		state->cancellable,
		[](GObject* source, GAsyncResult* result, gpointer data) {
			StateRef state = *static_cast<StateRef*>(data);
			release(data);
			GError* error = NULL;
			GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(
																source),
				result, &error);
			if (reply == NULL) {
				// A cancelled call means the item is being torn down, so nothing is reported. Any
				// other failure counts as having a host.
				bool cancelled = g_error_matches(error, G_IO_ERROR,
					G_IO_ERROR_CANCELLED);
				g_error_free(error);
				if (!cancelled)
					set_registered(state, true);
				return;
			}
			GVariant* value;
			g_variant_get(reply, "(v)", &value);
			// The property comes wrapped in a variant, whose content may be of any type; reading a
			// boolean from another type would be an error, so such an answer is taken as yes.
			bool host = g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN)
				? g_variant_get_boolean(value)
				: true;
			g_variant_unref(value);
			g_variant_unref(reply);
			// Without a host the item waits for StatusNotifierHostRegistered.
			if (host)
				set_registered(state, true);
			else
				state->Answer();
		},
		hold(state));
}


// First of two steps: a successful registration leads on to check_host(), and not until that has
// its answer is the item marked as registered. A refusal marks it as unregistered, which also ends
// the wait in Start().
void
register_item(const StateRef& state)
{
	g_dbus_connection_call(
		state->connection, kWatcherName, kWatcherPath, kWatcherInterface,
		"RegisterStatusNotifierItem",
		g_variant_new("(s)", state->busName.c_str()), NULL,
		G_DBUS_CALL_FLAGS_NO_AUTO_START, kCallTimeout, state->cancellable,
		[](GObject* source, GAsyncResult* result, gpointer data) {
			StateRef state = *static_cast<StateRef*>(data);
			release(data);
			GError* error = NULL;
			GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(
																source),
				result, &error);
			if (reply == NULL) {
				bool cancelled = g_error_matches(error, G_IO_ERROR,
					G_IO_ERROR_CANCELLED);
				if (!cancelled) {
					fprintf(stderr, "the tray's watcher refused the item: %s\n",
						error->message);
					set_registered(state, false);
				}
				g_error_free(error);
				return;
			}
			g_variant_unref(reply);
			check_host(state);
		},
		hold(state));
}


void
watcher_appeared(GDBusConnection*, const gchar*, const gchar*, gpointer data)
{
	// A watcher that started later, or again, knows nothing of the item.
	register_item(*static_cast<StateRef*>(data));
}


// GIO also calls this when the watch begins and the name has no owner, so a desktop without a
// watcher gives its answer at once instead of using up the wait in Start().
void
watcher_vanished(GDBusConnection*, const gchar*, gpointer data)
{
	set_registered(*static_cast<StateRef*>(data), false);
}


void
host_registered(GDBusConnection*, const gchar*, const gchar*, const gchar*,
	const gchar*, GVariant*, gpointer data)
{
	// The signal says that a tray appeared after the item had registered without one. Registering
	// again repeats the host check, which then marks the item as registered. An item already
	// marked is left alone.
	StateRef state = *static_cast<StateRef*>(data);
	if (!state->registered)
		register_item(state);
}


// #pragma mark - the item


class Item : public StatusNotifierItem {
public:
	Item(StateRef state) :
		fState(state)
	{
	}
	~Item() override;

	bool IsRegistered() const override { return fState->registered; }
	void SetIcon(int32 width, int32 height, const uint32* pixels) override;
	void SetToolTip(const char* title, const char* text) override;
	void SetMenu(const std::vector<StatusNotifierEntry>& entries) override;
	// Read without the lock, since Create() sets the name before Start() lets the bus thread at
	// the state.
	std::string BusName() const override { return fState->busName; }

	status_t Start();

private:
	void _Flush();

	StateRef fState;
};


// Connects, exports and registers the item. The order matters: the objects are exported before the
// name is requested, and the name is held before a watcher hears of it, so a watcher can query the
// item as soon as it is told. On failure the steps already done are left in the state, for the
// destructor to undo.
status_t
Item::Start()
{
	// Without a bus the bus thread is not even started.
	if (session_bus_address().empty())
		return B_NAME_NOT_FOUND;
	status_t status = B_OK;
	StateRef state = fState;
	// The connection is opened on the bus thread so that its signals and method calls are
	// delivered by that thread's loop.
	SessionBusThread::Default().Run([&] {
		GError* error = NULL;
		state->connection = open_session_bus(&error);
		if (state->connection == NULL) {
			if (error != NULL) {
				fprintf(stderr, "no session bus for the tray: %s\n",
					error->message);
				g_error_free(error);
			}
			status = B_NAME_NOT_FOUND;
			return;
		}
		state->cancellable = g_cancellable_new();
		static GDBusInterfaceInfo* sInterface = interface_info(kIntrospection,
			kItemInterface);
		state->itemObject = g_dbus_connection_register_object(state->connection,
			kItemPath, sInterface, &kVTable, hold(state), release, &error);
		if (state->itemObject != 0)
			state->menuObject = export_menu(state, &error);
		// Covers both exports: if the item's object failed, the menu was not tried and its number
		// is still 0. The error is the one from whichever failed.
		if (state->menuObject == 0) {
			fprintf(stderr, "the tray item cannot be exported: %s\n",
				error->message);
			g_error_free(error);
			status = B_ERROR;
			return;
		}
		GVariant* reply = g_dbus_connection_call_sync(state->connection,
			"org.freedesktop.DBus", "/org/freedesktop/DBus",
			"org.freedesktop.DBus", "RequestName",
			g_variant_new("(su)", state->busName.c_str(), 4u),
			G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, kCallTimeout, NULL,
			&error);
		if (reply == NULL) {
			fprintf(stderr, "the tray item's bus name is refused: %s\n",
				error->message);
			g_error_free(error);
			status = B_ERROR;
			return;
		}
		guint32 owner = 0;
		g_variant_get(reply, "(u)", &owner);
		g_variant_unref(reply);
		// 1: the primary owner; anything else means another has the name.
		if (owner != 1) {
			status = B_NAME_IN_USE;
			return;
		}
		// Subscribed before the watch starts the registration, so that a host appearing between
		// the two isn't missed.
		state
			->hostSignal = g_dbus_connection_signal_subscribe(state->connection,
			kWatcherName, kWatcherInterface, "StatusNotifierHostRegistered",
			kWatcherPath, NULL, G_DBUS_SIGNAL_FLAGS_NONE, host_registered,
			hold(state), release);
		// The watch reports the name's present state first and its changes later, so it drives the
		// first registration as well as those after a restart of the watcher.
		state->watch = g_bus_watch_name_on_connection(state->connection,
			kWatcherName, G_BUS_NAME_WATCHER_FLAGS_NONE, watcher_appeared,
			watcher_vanished, hold(state), release);
	});
	if (status != B_OK)
		return status;
	// This wait must stay outside the work above: the answer comes through the bus thread's loop,
	// which that work would be blocking. Running out of time isn't a failure; the item is returned
	// and may still be registered later.
	std::unique_lock<std::mutex> guard(state->lock);
	state->answered.wait_for(guard, kFirstAnswer,
		[&] { return state->hasAnswer; });
	return B_OK;
}


// Undoes as much of Start() as was reached, hence the tests of each field. The client is dropped
// first, so that nothing arriving during the teardown is passed on to it. The teardown then runs
// on the bus thread, and the destructor returns when it is done.
Item::~Item()
{
	{
		std::lock_guard<std::mutex> guard(fState->lock);
		fState->client.reset();
	}
	StateRef state = fState;
	SessionBusThread::Default().Run([state] {
		if (state->cancellable != NULL) {
			// Calls still pending end with a cancelled error, which their callbacks recognise and
			// drop. Those callbacks may run after this work, on their own references to the state.
			g_cancellable_cancel(state->cancellable);
			g_object_unref(state->cancellable);
			state->cancellable = NULL;
		}
		if (state->watch != 0)
			g_bus_unwatch_name(state->watch);
		if (state->connection == NULL)
			return;
		if (state->hostSignal != 0)
			g_dbus_connection_signal_unsubscribe(state->connection,
				state->hostSignal);
		if (state->itemObject != 0)
			g_dbus_connection_unregister_object(state->connection,
				state->itemObject);
		if (state->menuObject != 0)
			g_dbus_connection_unregister_object(state->connection,
				state->menuObject);
		// Closing the connection drops the bus name: the watcher removes
		// the icon at once.
		g_dbus_connection_close_sync(state->connection, NULL, NULL);
		g_object_unref(state->connection);
		state->connection = NULL;
	});
}


// Expects width * height pixels. Each is written with its highest byte first, whatever the
// machine's byte order: 0x80112233 becomes the bytes 80 11 22 33. The conversion is done before
// the lock is taken, to hold it briefly.
void
Item::SetIcon(int32 width, int32 height, const uint32* pixels)
{
	std::vector<uint8> bytes(size_t(width) * height * 4);
	for (size_t i = 0; i < size_t(width) * height; i++) {
		uint32 value = pixels[i];
		bytes[i * 4] = value >> 24;
		bytes[i * 4 + 1] = value >> 16;
		bytes[i * 4 + 2] = value >> 8;
		bytes[i * 4 + 3] = value;
	}
	{
		std::lock_guard<std::mutex> guard(fState->lock);
		// An unchanged icon sends no signal, so callers may set it as often as they like.
		if (fState->iconWidth == width && fState->iconHeight == height
			&& fState->iconBytes == bytes)
			return;
		fState->iconWidth = width;
		fState->iconHeight = height;
		fState->iconBytes.swap(bytes);
		// A flush is already queued and will announce this newer icon too, because the host
		// fetches the property after the signal.
		if (fState->iconPending)
			return;
		fState->iconPending = true;
	}
	_Flush();
}


void
Item::SetToolTip(const char* title, const char* text)
{
	{
		// NULL counts as an empty string, so it clears that part of the tooltip.
		std::lock_guard<std::mutex> guard(fState->lock);
		std::string newTitle(title != NULL ? title : "");
		std::string newText(text != NULL ? text : "");
		if (newTitle == fState->toolTipTitle && newText == fState->toolTipText)
			return;
		fState->toolTipTitle = newTitle;
		fState->toolTipText = newText;
		if (fState->toolTipPending)
			return;
		fState->toolTipPending = true;
	}
	_Flush();
}


void
Item::SetMenu(const std::vector<StatusNotifierEntry>& entries)
{
	{
		std::lock_guard<std::mutex> guard(fState->lock);
		// The loop ends at the first difference. A field added to the entries must be compared
		// here as well, or a change in it alone would be dropped.
		bool same = entries.size() == fState->entries.size();
		for (size_t i = 0; same && i < entries.size(); i++) {
			const StatusNotifierEntry& a = entries[i];
			const StatusNotifierEntry& b = fState->entries[i];
			same = a.label == b.label && a.enabled == b.enabled
				&& a.separator == b.separator && a.toggleType == b.toggleType
				&& a.marked == b.marked;
		}
		if (same)
			return;
		fState->entries = entries;
		// Raised for each accepted change, even when a flush is already pending; three quick
		// changes raise it by 3 but are announced once, with the last number.
		fState->revision++;
		if (fState->menuPending)
			return;
		fState->menuPending = true;
	}
	_Flush();
}


// Changes made in one turn reach the host as one signal each.
void
Item::_Flush()
{
	// The posted work holds the state rather than the item, which may be deleted before the work
	// runs.
	StateRef state = fState;
	SessionBusThread::Default().Post([state] {
		bool icon;
		bool toolTip;
		bool menu;
		uint32 revision;
		{
			std::lock_guard<std::mutex> guard(state->lock);
			// Flags and revision are taken and cleared under one lock, so a change made after this
			// point posts a flush of its own. If icon and tooltip each posted one, the first
			// announces both and the second finds nothing to do.
			icon = state->iconPending;
			toolTip = state->toolTipPending;
			menu = state->menuPending;
			revision = state->revision;
			state->iconPending = state->toolTipPending = false;
			state->menuPending = false;
		}
		// The signals are sent after the lock is released, so setters on other threads don't wait
		// for the bus.
		if (icon)
			emit(*state, kItemPath, kItemInterface, "NewIcon", NULL);
		if (toolTip)
			emit(*state, kItemPath, kItemInterface, "NewToolTip", NULL);
		if (menu)
			announce_menu(*state, revision);
	});
}

} // namespace


// Needs an id and a place for the result, otherwise it answers B_BAD_VALUE; a missing title falls
// back to the id. The result is written on success alone and then belongs to the caller. The call
// can block while the bus is asked and the first answer awaited.
status_t
StatusNotifierItem::Create(const char* id, const char* title,
	const std::vector<StatusNotifierEntry>& menu,
	std::shared_ptr<StatusNotifierClient> client, StatusNotifierItem** _item)
{
	if (id == NULL || _item == NULL)
		return B_BAD_VALUE;
	auto state = std::make_shared<ItemState>();
	state->client = client;
	state->id = id;
	state->title = title != NULL ? title : id;
	// Until SetToolTip() is called, the tooltip shows the title.
	state->toolTipTitle = state->title;
	state->entries = menu;
	// In process 1234 the first item is named "org.kde.StatusNotifierItem-1234-1" and the next one
	// ends in "-2".
	state->busName = "org.kde.StatusNotifierItem-" + std::to_string(getpid())
		+ "-" + std::to_string(++sItemCount);
	Item* item = new Item(state);
	status_t status = item->Start();
	if (status != B_OK) {
		// The destructor closes whatever Start() had opened before it failed.
		delete item;
		return status;
	}
	*_item = item;
	return B_OK;
}

} // namespace BPrivate
