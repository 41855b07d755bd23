/*
 * Serves the notification interface over GDBus from a thread with its own main context and loop.
 * Start() launches the thread and waits until it has either got the bus name or given up. From
 * then on Call() answers each request on that thread and stores what Notify carries, while
 * Notices() hands out a copy from the caller's thread. The mutex in Impl guards the notices and
 * the start-up flags shared by both sides.
 */
#include "NotificationServer.h"

#include <condition_variable>
#include <mutex>
#include <thread>

#include <gio/gio.h>

namespace {

const char* const kIntrospection =
	"<node>"
	" <interface name='org.freedesktop.Notifications'>"
	"  <method name='Notify'>"
	"   <arg type='s' direction='in'/><arg type='u' direction='in'/>"
	"   <arg type='s' direction='in'/><arg type='s' direction='in'/>"
	"   <arg type='s' direction='in'/><arg type='as' direction='in'/>"
	"   <arg type='a{sv}' direction='in'/><arg type='i' direction='in'/>"
	"   <arg type='u' direction='out'/>"
	"  </method>"
	"  <method name='GetCapabilities'><arg type='as' direction='out'/></method>"
	"  <method name='CloseNotification'><arg type='u' direction='in'/></method>"
	"  <method name='GetServerInformation'>"
	"   <arg type='s' direction='out'/><arg type='s' direction='out'/>"
	"   <arg type='s' direction='out'/><arg type='s' direction='out'/>"
	"  </method>"
	" </interface>"
	"</node>";

} // namespace


struct NotificationServer::Impl {
	std::mutex lock;
	std::condition_variable changed;
	std::vector<Notice> notices;
	bool owned = false;
	bool finished = false;
	GMainContext* context = NULL;
	GMainLoop* loop = NULL;
	std::thread thread;
	guint nextId = 1;

	// Handles the methods of the introspection data, with the Impl as user data. CloseNotification
	// reaches the last branch and gets an empty reply.
	static void Call(GDBusConnection* /*connection*/, const gchar* /*sender*/,
		const gchar* /*path*/, const gchar* /*interface*/, const gchar* method,
		GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data)
	{
		Impl* impl = static_cast<Impl*>(data);
		if (g_strcmp0(method, "Notify") == 0) {
			const gchar* application;
			const gchar* summary;
			const gchar* body;
			// "&s" borrows the strings from parameters instead of copying them; the Notice made
			// below holds its own copies. Arguments 0, 3 and 4 are the ones kept.
			g_variant_get_child(parameters, 0, "&s", &application);
			g_variant_get_child(parameters, 3, "&s", &summary);
			g_variant_get_child(parameters, 4, "&s", &body);
			guint id;
			{
				std::lock_guard<std::mutex> guard(impl->lock);
				impl->notices.push_back({application, summary, body});
				// The first notification is answered with 1, the second with 2. The id is taken
				// under the same lock as the notice, so ids follow the order of the list.
				id = impl->nextId++;
			}
			g_dbus_method_invocation_return_value(invocation,
				g_variant_new("(u)", id));
		} else if (g_strcmp0(method, "GetCapabilities") == 0) {
			const gchar* capabilities[] = {"body", "body-markup", NULL};
			g_dbus_method_invocation_return_value(invocation,
				g_variant_new("(^as)", capabilities));
		} else if (g_strcmp0(method, "GetServerInformation") == 0) {
			g_dbus_method_invocation_return_value(invocation,
				g_variant_new("(ssss)", "test", "test", "1", "1.2"));
		} else
			g_dbus_method_invocation_return_value(invocation, NULL);
	}

	void Run()
	{
		// GDBus delivers calls to an object in the context that was the thread's default when it
		// was registered. Without this push they would go to the global context, which this loop
		// does not run.
		g_main_context_push_thread_default(context);
		GError* error = NULL;
		GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
			g_getenv("DBUS_SESSION_BUS_ADDRESS"),
			(GDBusConnectionFlags)(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT
				| G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
			NULL, NULL, &error);
		GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection,
			NULL);
		guint object = 0;
		if (bus != NULL) {
			static const GDBusInterfaceVTable kTable = {Call, NULL, NULL, {0}};
			// Registered before the name is requested, so a client that finds the name also finds
			// the object.
			object = g_dbus_connection_register_object(bus,
				"/org/freedesktop/Notifications", node->interfaces[0], &kTable,
				this, NULL, NULL);
			GVariant* reply = g_dbus_connection_call_sync(bus,
				"org.freedesktop.DBus", "/org/freedesktop/DBus",
				"org.freedesktop.DBus", "RequestName",
				g_variant_new("(su)", "org.freedesktop.Notifications", 4u),
				G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000, NULL,
				NULL);
			// Stays 0 when the request fails or times out after 5 seconds, which then counts as
			// not owning the name.
			guint32 result = 0;
			if (reply != NULL) {
				g_variant_get(reply, "(u)", &result);
				g_variant_unref(reply);
			}
			std::lock_guard<std::mutex> guard(lock);
			owned = result == 1;
		} else
			g_clear_error(&error);
		{
			std::lock_guard<std::mutex> guard(lock);
			// Tells Start() that the thread has given up, so it returns at once instead of waiting
			// out its 10 seconds.
			finished = !owned;
		}
		changed.notify_all();
		if (owned)
			g_main_loop_run(loop);
		if (object != 0)
			g_dbus_connection_unregister_object(bus, object);
		if (bus != NULL) {
			g_dbus_connection_close_sync(bus, NULL, NULL);
			g_object_unref(bus);
		}
		g_dbus_node_info_unref(node);
		g_main_context_pop_thread_default(context);
	}
};


NotificationServer::NotificationServer() :
	fImpl(new Impl)
{
	fImpl->context = g_main_context_new();
	fImpl->loop = g_main_loop_new(fImpl->context, FALSE);
}


NotificationServer::~NotificationServer()
{
	if (fImpl->thread.joinable()) {
		g_main_loop_quit(fImpl->loop);
		g_main_context_wakeup(fImpl->context);
		// The thread uses the loop and the context until it ends, so both are released only after
		// the join.
		fImpl->thread.join();
	}
	g_main_loop_unref(fImpl->loop);
	g_main_context_unref(fImpl->context);
	delete fImpl;
}


bool
NotificationServer::Start()
{
	fImpl->thread = std::thread([this] { fImpl->Run(); });
	std::unique_lock<std::mutex> guard(fImpl->lock);
	// The condition is tested before waiting, so a result that came before this point is not
	// missed.
	fImpl->changed.wait_for(guard, std::chrono::seconds(10),
		[this] { return fImpl->owned || fImpl->finished; });
	return fImpl->owned;
}


std::vector<NotificationServer::Notice>
NotificationServer::Notices()
{
	std::lock_guard<std::mutex> guard(fImpl->lock);
	return fImpl->notices;
}
