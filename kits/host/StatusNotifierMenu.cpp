// The tray item's menu as a com.canonical.dbusmenu object: the host reads
// its layout and entries and draws it, and reports a pick as a "clicked"
// event of the entry.

#include "host/StatusNotifierMenu.h"

#include <string.h>

namespace BPrivate {
namespace status_notifier {

namespace {

// Answers the desktop host's calls on the menu from the shared ItemState. Entries form one flat
// list: id 0 is the root and the entry at index i has id i + 1, a mapping that the property,
// layout and click code all rely on. GDBus hands calls to menu_method, which builds replies
// through layout_node and entry_properties while it holds the state's lock, and lets go of it
// before it answers or calls the client. export_menu has to register the object before a host can
// reach any of this; announce_menu then makes the host ask again after a change.
const char* kMenuInterface = "com.canonical.dbusmenu";

// GDBus checks a call's arguments against this text before it passes the call on, so the
// g_variant_get formats in menu_method have to agree with the types given here.
const char* kIntrospection =
	"<node>"
	" <interface name='com.canonical.dbusmenu'>"
	"  <property name='Version' type='u' access='read'/>"
	"  <property name='TextDirection' type='s' access='read'/>"
	"  <property name='Status' type='s' access='read'/>"
	"  <property name='IconThemePath' type='as' access='read'/>"
	"  <method name='GetLayout'>"
	"   <arg type='i' name='parentId' direction='in'/>"
	"   <arg type='i' name='recursionDepth' direction='in'/>"
	"   <arg type='as' name='propertyNames' direction='in'/>"
	"   <arg type='u' name='revision' direction='out'/>"
	"   <arg type='(ia{sv}av)' name='layout' direction='out'/>"
	"  </method>"
	"  <method name='GetGroupProperties'>"
	"   <arg type='ai' name='ids' direction='in'/>"
	"   <arg type='as' name='propertyNames' direction='in'/>"
	"   <arg type='a(ia{sv})' name='properties' direction='out'/>"
	"  </method>"
	"  <method name='GetProperty'>"
	"   <arg type='i' name='id' direction='in'/>"
	"   <arg type='s' name='name' direction='in'/>"
	"   <arg type='v' name='value' direction='out'/>"
	"  </method>"
	"  <method name='Event'>"
	"   <arg type='i' name='id' direction='in'/>"
	"   <arg type='s' name='eventId' direction='in'/>"
	"   <arg type='v' name='data' direction='in'/>"
	"   <arg type='u' name='timestamp' direction='in'/>"
	"  </method>"
	"  <method name='EventGroup'>"
	"   <arg type='a(isvu)' name='events' direction='in'/>"
	"   <arg type='ai' name='idErrors' direction='out'/>"
	"  </method>"
	"  <method name='AboutToShow'>"
	"   <arg type='i' name='id' direction='in'/>"
	"   <arg type='b' name='needUpdate' direction='out'/>"
	"  </method>"
	"  <method name='AboutToShowGroup'>"
	"   <arg type='ai' name='ids' direction='in'/>"
	"   <arg type='ai' name='updatesNeeded' direction='out'/>"
	"   <arg type='ai' name='idErrors' direction='out'/>"
	"  </method>"
	"  <signal name='ItemsPropertiesUpdated'>"
	"   <arg type='a(ia{sv})'/><arg type='a(ias)'/></signal>"
	"  <signal name='LayoutUpdated'><arg type='u'/><arg type='i'/></signal>"
	"  <signal name='ItemActivationRequested'>"
	"   <arg type='i'/><arg type='u'/></signal>"
	" </interface>"
	"</node>";


// The properties of a menu entry (0 is the root), those asked for or all.
GVariant*
entry_properties(const ItemState& state, int32 id, GVariant* names)
{
	// An absent or empty list of names asks for every property.
	auto wanted = [names](const char* name) {
		if (names == NULL || g_variant_n_children(names) == 0)
			return true;
		for (gsize i = 0; i < g_variant_n_children(names); i++) {
			const gchar* asked = NULL;
			// "&s" lends a pointer into names, so there is nothing to free.
			g_variant_get_child(names, i, "&s", &asked);
			if (strcmp(asked, name) == 0)
				return true;
		}
		return false;
	};
	GVariantBuilder builder;
	g_variant_builder_init(&builder, G_VARIANT_TYPE("a{sv}"));
	if (id == 0) {
		if (wanted("children-display")) {
			g_variant_builder_add(&builder, "{sv}", "children-display",
				g_variant_new_string("submenu"));
		}
		return g_variant_builder_end(&builder);
	}
	// The caller must have checked the id with valid_id() and must still hold the lock, or the
	// index could miss the vector.
	const StatusNotifierEntry& entry = state.entries[id - 1];
	if (entry.separator) {
		if (wanted("type")) {
			g_variant_builder_add(&builder, "{sv}", "type",
				g_variant_new_string("separator"));
		}
	} else if (wanted("label")) {
		g_variant_builder_add(&builder, "{sv}", "label",
			g_variant_new_string(entry.label.c_str()));
	}
	if (wanted("enabled")) {
		// A separator is reported as disabled whatever its enabled field says.
		g_variant_builder_add(&builder, "{sv}", "enabled",
			g_variant_new_boolean(entry.enabled && !entry.separator));
	}
	if (wanted("visible")) {
		g_variant_builder_add(&builder, "{sv}", "visible",
			g_variant_new_boolean(TRUE));
	}
	// An entry without a mark leaves both toggle properties out, so GetProperty for "toggle-state"
	// on it ends in the UnknownProperty error.
	if (entry.toggleType != 0 && !entry.separator) {
		if (wanted("toggle-type")) {
			g_variant_builder_add(&builder, "{sv}", "toggle-type",
				g_variant_new_string(
					entry.toggleType == 2 ? "radio" : "checkmark"));
		}
		if (wanted("toggle-state")) {
			g_variant_builder_add(&builder, "{sv}", "toggle-state",
				g_variant_new_int32(entry.marked ? 1 : 0));
		}
	}
	return g_variant_builder_end(&builder);
}


// The root counts as valid: with three entries, ids 0 to 3 pass, and 4 and -1 do not.
bool
valid_id(const ItemState& state, int32 id)
{
	return id >= 0 && id <= int32(state.entries.size());
}


// Builds the (id, properties, children) triple of one node as a floating variant, which the
// container it is put in takes over. The caller holds the lock and has checked the id.
GVariant*
layout_node(const ItemState& state, int32 id, int32 depth, GVariant* names)
{
	GVariantBuilder children;
	g_variant_builder_init(&children, G_VARIANT_TYPE("av"));
	// Only the root has children. Depth 0 leaves them out, 1 gives the entries, and a negative
	// depth, the protocol's "no limit", also passes the test; it goes from -1 to -2 in the
	// recursion, which ends anyway because entries have no children.
	if (id == 0 && depth != 0) {
		for (size_t i = 0; i < state.entries.size(); i++) {
			g_variant_builder_add(&children, "v",
				layout_node(state, int32(i) + 1, depth - 1, names));
		}
	}
	return g_variant_new("(i@a{sv}av)", id, entry_properties(state, id, names),
		&children);
}


// Each branch answers the invocation exactly once and returns; a call left unanswered would keep
// the host waiting until its time-out.
void
menu_method(GDBusConnection*, const gchar*, const gchar*, const gchar*,
	const gchar* method, GVariant* parameters,
	GDBusMethodInvocation* invocation, gpointer data)
{
	// A copy of the pointer keeps the state alive for the whole call, even if GDBus releases its
	// own holder meanwhile.
	StateRef state = *static_cast<StateRef*>(data);
	// Client() takes the same mutex, which is not recursive, so it has to be called before the
	// guard below.
	std::shared_ptr<StatusNotifierClient> client = state->Client();
	std::unique_lock<std::mutex> guard(state->lock);
	if (strcmp(method, "GetLayout") == 0) {
		gint32 parent;
		gint32 depth;
		GVariant* names;
		g_variant_get(parameters, "(ii@as)", &parent, &depth, &names);
		if (!valid_id(*state, parent)) {
			g_variant_unref(names);
			guard.unlock();
			g_dbus_method_invocation_return_dbus_error(invocation,
				"com.canonical.dbusmenu.Error.UnknownId", "no such entry");
			return;
		}
		GVariant* node = layout_node(*state, parent, depth, names);
		g_variant_unref(names);
		// Read under the same lock as the layout, so that the number belongs to the entries just
		// described.
		uint32 revision = state->revision;
		guard.unlock();
		g_dbus_method_invocation_return_value(invocation,
			g_variant_new("(u@(ia{sv}av))", revision, node));
		return;
	}
	if (strcmp(method, "GetGroupProperties") == 0) {
		GVariant* ids;
		GVariant* names;
		g_variant_get(parameters, "(@ai@as)", &ids, &names);
		GVariantBuilder builder;
		g_variant_builder_init(&builder, G_VARIANT_TYPE("a(ia{sv})"));
		for (gsize i = 0; i < g_variant_n_children(ids); i++) {
			gint32 id;
			g_variant_get_child(ids, i, "i", &id);
			// An unknown id is skipped without an error; the reply then has fewer elements than
			// the request.
			if (valid_id(*state, id)) {
				g_variant_builder_add(&builder, "(i@a{sv})", id,
					entry_properties(*state, id, names));
			}
		}
		g_variant_unref(ids);
		g_variant_unref(names);
		guard.unlock();
		g_dbus_method_invocation_return_value(invocation,
			g_variant_new("(a(ia{sv}))", &builder));
		return;
	}
	if (strcmp(method, "GetProperty") == 0) {
		gint32 id;
		const gchar* name;
		g_variant_get(parameters, "(i&s)", &id, &name);
		GVariant* value = NULL;
		if (valid_id(*state, id)) {
			GVariant* all = entry_properties(*state, id, NULL);
			// The builder's result is floating; sinking it makes the reference ours, so that the
			// unref below frees it.
			g_variant_ref_sink(all);
			value = g_variant_lookup_value(all, name, NULL);
			g_variant_unref(all);
		}
		guard.unlock();
		// An unknown id and an unknown name both end here with the same error.
		if (value == NULL) {
			g_dbus_method_invocation_return_dbus_error(invocation,
				"com.canonical.dbusmenu.Error.UnknownProperty",
				"no such property");
			return;
		}
		g_dbus_method_invocation_return_value(invocation,
			g_variant_new("(v)", value));
		return;
	}
	// The count is copied because the client must be called without the lock: a callback that
	// needed the state's mutex would otherwise block this thread for good.
	int32 count = int32(state->entries.size());
	guard.unlock();
	// The host reports a choice as a "clicked" event of the entry.
	auto clicked = [&](gint32 id, const gchar* event) {
		// Other events, such as "hovered", are accepted and ignored.
		if (strcmp(event, "clicked") != 0)
			return true;
		// The root cannot be chosen. Separators take up ids too: in Open, separator, Quit, a click
		// on Quit arrives as id 3 and reaches the client as index 2.
		if (id < 1 || id > count)
			return false;
		// Without a client the click is dropped, yet the host still gets a normal answer.
		if (client)
			client->MenuEntryChosen(id - 1);
		return true;
	};
	if (strcmp(method, "Event") == 0) {
		gint32 id;
		const gchar* event;
		g_variant_get(parameters, "(i&svu)", &id, &event, NULL, NULL);
		if (!clicked(id, event)) {
			g_dbus_method_invocation_return_dbus_error(invocation,
				"com.canonical.dbusmenu.Error.UnknownId", "no such entry");
			return;
		}
		g_dbus_method_invocation_return_value(invocation, NULL);
		return;
	}
	if (strcmp(method, "EventGroup") == 0) {
		GVariantIter* events;
		g_variant_get(parameters, "(a(isvu))", &events);
		GVariantBuilder errors;
		g_variant_builder_init(&errors, G_VARIANT_TYPE("ai"));
		gint32 id;
		const gchar* event;
		GVariant* eventData;
		guint32 timestamp;
		// The loop call frees eventData before each next round, so leaving the loop early would
		// need an unref by hand.
		while (g_variant_iter_loop(events, "(i&svu)", &id, &event, &eventData,
			&timestamp)) {
			// A bad id is only noted; the events after it are still delivered.
			if (!clicked(id, event))
				g_variant_builder_add(&errors, "i", id);
		}
		g_variant_iter_free(events);
		g_dbus_method_invocation_return_value(invocation,
			g_variant_new("(ai)", &errors));
		return;
	}
	if (strcmp(method, "AboutToShow") == 0) {
		// No update is needed before showing, since changes are announced by LayoutUpdated.
		g_dbus_method_invocation_return_value(invocation,
			g_variant_new("(b)", FALSE));
		return;
	}
	if (strcmp(method, "AboutToShowGroup") == 0) {
		// An empty array has no element to take its type from, so the type is given.
		g_dbus_method_invocation_return_value(invocation,
			g_variant_new("(@ai@ai)",
				g_variant_new_array(G_VARIANT_TYPE_INT32, NULL, 0),
				g_variant_new_array(G_VARIANT_TYPE_INT32, NULL, 0)));
		return;
	}
	g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR,
		G_DBUS_ERROR_UNKNOWN_METHOD, "no method %s", method);
}


// The menu's own properties do not change.
GVariant*
menu_property(GDBusConnection*, const gchar*, const gchar*, const gchar*,
	const gchar* name, GError** error, gpointer)
{
	if (strcmp(name, "Version") == 0)
		return g_variant_new_uint32(3);
	if (strcmp(name, "TextDirection") == 0)
		return g_variant_new_string("ltr");
	if (strcmp(name, "Status") == 0)
		return g_variant_new_string("normal");
	if (strcmp(name, "IconThemePath") == 0)
		return g_variant_new_strv(NULL, 0);
	// GDBus expects the error to be set whenever the getter returns NULL.
	g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY,
		"no property %s", name);
	return NULL;
}


// No setter is given, as the introspection declares every property read-only.
const GDBusInterfaceVTable kMenuVTable = {menu_method, menu_property, NULL,
	{0}};

} // namespace


guint
export_menu(const StateRef& state, GError** error)
{
	// Parsed on the first call and kept for the process, so later items share it.
	static GDBusInterfaceInfo* sInterface = interface_info(kIntrospection,
		kMenuInterface);
	// The heap copy from hold() belongs to the registration, and release() deletes it when the
	// object is unregistered.
	return g_dbus_connection_register_object(state->connection, kMenuPath,
		sInterface, &kMenuVTable, hold(state), release, error);
}


void
announce_menu(ItemState& state, uint32 revision)
{
	// The parent id 0 is the root, so the host reads the whole menu again.
	emit(state, kMenuPath, kMenuInterface, "LayoutUpdated",
		g_variant_new("(ui)", revision, 0));
}

} // namespace status_notifier
} // namespace BPrivate
