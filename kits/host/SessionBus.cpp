/*
 * Finds the user's session bus, opens private connections to it and runs GIO's main loop on one
 * background thread. Both ways of opening a connection start from the same address lookup; the
 * blocking one also ties a main context to the connection, which the matching close call needs to
 * finish GIO's leftover work. Work for the thread goes through a locked queue that an idle source
 * empties in order. Waiting for work is built on posting it, with a shortcut for callers already
 * on the thread.
 */
#include "host/SessionBus.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include <gio/gio.h>

namespace BPrivate {

// With XDG_RUNTIME_DIR=/run/user/1000 and a socket there, the result is
// "unix:path=/run/user/1000/bus". The path is escaped because characters such as a comma have a
// meaning of their own in a D-Bus address.
std::string
session_bus_address()
{
	const char* address = getenv("DBUS_SESSION_BUS_ADDRESS");
	if (address != NULL && address[0] != '\0')
		return address;
	const char* runtime = getenv("XDG_RUNTIME_DIR");
	if (runtime == NULL || runtime[0] == '\0')
		return "";
	std::string path = std::string(runtime) + "/bus";
	struct stat info;
	if (stat(path.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode))
		return "";
	gchar* escaped = g_dbus_address_escape_value(path.c_str());
	std::string result = std::string("unix:path=") + escaped;
	g_free(escaped);
	return result;
}


GDBusConnection*
open_session_bus(GError** error)
{
	std::string address = session_bus_address();
	if (address.empty())
		return NULL;
	// As a message bus connection it also says Hello to the bus, which gives it the unique name
	// later calls depend on.
	GDBusConnection*
		connection = g_dbus_connection_new_for_address_sync(address.c_str(),
			(GDBusConnectionFlags)(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT
				| G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
			NULL, NULL, error);
	if (connection != NULL)
		g_dbus_connection_set_exit_on_close(connection, FALSE);
	return connection;
}


namespace {

const char* const kContextKey = "kits-blocking-context";

} // namespace


GDBusConnection*
open_blocking_session_bus(GError** error)
{
	// The context has to be the thread's default during the opening, since that is when GIO picks
	// it. Of its two references the connection's data keeps one and the local one is dropped at
	// the end, so a failed opening frees the context.
	GMainContext* context = g_main_context_new();
	g_main_context_push_thread_default(context);
	GDBusConnection* connection = open_session_bus(error);
	g_main_context_pop_thread_default(context);
	if (connection != NULL) {
		g_object_set_data_full(G_OBJECT(connection), kContextKey,
			g_main_context_ref(context), (GDestroyNotify)g_main_context_unref);
	}
	g_main_context_unref(context);
	return connection;
}


void
close_blocking_session_bus(GDBusConnection* connection)
{
	if (connection == NULL)
		return;
	GMainContext* context = static_cast<GMainContext*>(
		g_object_get_data(G_OBJECT(connection), kContextKey));
	// Dropping the connection below may free its data and the context reference in it, so the
	// context needs another reference to be run afterwards.
	if (context != NULL)
		g_main_context_ref(context);
	if (!g_dbus_connection_is_closed(connection))
		g_dbus_connection_close_sync(connection, NULL, NULL);
	g_object_unref(connection);
	if (context == NULL)
		return;
	// What GIO left there for the connection holds the last reference.
	while (g_main_context_iteration(context, FALSE))
		;
	g_main_context_unref(context);
}


struct SessionBusThread::Data {
	GMainContext* context = NULL;
	GMainLoop* loop = NULL;
	std::thread::id id;

	// The work handed to the thread, in order; one idle source drains it.
	// The queue's own lock, not GLib's, orders the hand-over, so that it
	// is seen as ordered by the race checker too.
	std::mutex lock;
	std::deque<std::function<void()>> queue;
	// True from the moment a source is attached until drain() finds the queue empty; guarded by
	// the lock, like the queue.
	bool draining = false;
};


namespace {

gboolean
drain(gpointer data)
{
	SessionBusThread::Data* d = static_cast<SessionBusThread::Data*>(data);
	while (true) {
		std::function<void()> work;
		{
			// Testing for an empty queue and clearing the flag under one lock leaves no gap: a
			// concurrent Post() either has its work taken here or sees the flag cleared and
			// attaches a new source.
			std::lock_guard<std::mutex> guard(d->lock);
			if (d->queue.empty()) {
				d->draining = false;
				return G_SOURCE_REMOVE;
			}
			work = std::move(d->queue.front());
			d->queue.pop_front();
		}
		// Runs without the lock, so that the work may itself call Post().
		work();
	}
}

} // namespace


SessionBusThread&
SessionBusThread::Default()
{
	// Never destroyed: the thread runs until the process ends.
	static SessionBusThread* sThread = new SessionBusThread;
	return *sThread;
}


SessionBusThread::SessionBusThread() :
	fData(new Data)
{
	fData->context = g_main_context_new();
	fData->loop = g_main_loop_new(fData->context, FALSE);
	std::mutex lock;
	std::condition_variable started;
	bool running = false;
	// The thread borrows the constructor's locals, so the constructor must not return before the
	// thread is done with them. Notifying while the mutex is held ensures that. The wait also
	// means the thread's id is set before anyone can ask for it.
	std::thread([&] {
		g_main_context_push_thread_default(fData->context);
		{
			std::lock_guard<std::mutex> guard(lock);
			fData->id = std::this_thread::get_id();
			running = true;
			started.notify_all();
		}
		g_main_loop_run(fData->loop);
	}).detach();
	std::unique_lock<std::mutex> guard(lock);
	started.wait(guard, [&] { return running; });
}


void
SessionBusThread::Post(std::function<void()> work)
{
	{
		std::lock_guard<std::mutex> guard(fData->lock);
		fData->queue.push_back(std::move(work));
		if (fData->draining)
			return;
		fData->draining = true;
	}
	// An idle source always runs on the thread that runs the context.
	GSource* source = g_idle_source_new();
	g_source_set_callback(source, drain, fData, NULL);
	g_source_attach(source, fData->context);
	g_source_unref(source);
}


void
SessionBusThread::Run(std::function<void()> work)
{
	if (IsCurrent()) {
		work();
		return;
	}
	std::mutex lock;
	std::condition_variable condition;
	bool done = false;
	// The work may refer to the caller's locals, as Run() returns after it has finished. On the
	// bus thread itself this wait would block the loop that has to do the work, hence the direct
	// call above, which overtakes work still queued.
	Post([&] {
		work();
		std::lock_guard<std::mutex> guard(lock);
		done = true;
		condition.notify_all();
	});
	std::unique_lock<std::mutex> guard(lock);
	condition.wait(guard, [&] { return done; });
}


bool
SessionBusThread::IsCurrent() const
{
	return std::this_thread::get_id() == fData->id;
}

} // namespace BPrivate
