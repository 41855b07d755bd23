#include "host/SessionBus.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include <gio/gio.h>

#if defined(__SANITIZE_THREAD__)
// GLib's bus thread hands memory over through futexes that ThreadSanitizer
// does not see; what it reports from inside GLib's own calls is not ours.
extern "C" __attribute__((visibility("default"), used)) const char*
__tsan_default_suppressions()
{
	return "called_from_lib:libglib-2.0.so.0\n"
		"called_from_lib:libgio-2.0.so.0\n"
		"called_from_lib:libgobject-2.0.so.0\n";
}
#endif

namespace BPrivate {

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


struct SessionBusThread::Data {
	GMainContext*		context = NULL;
	GMainLoop*			loop = NULL;
	std::thread::id		id;
};


namespace {

// Work passes from the posting thread to the bus thread through GLib's own
// locks, which the thread sanitizer cannot see; this lock, taken on both
// sides, shows it the hand-over.
std::mutex sHandOver;


gboolean
run_work(gpointer data)
{
	{
		std::lock_guard<std::mutex> guard(sHandOver);
	}
	(*static_cast<std::function<void()>*>(data))();
	return G_SOURCE_REMOVE;
}


void
free_work(gpointer data)
{
	delete static_cast<std::function<void()>*>(data);
}


// An idle source always runs on the thread that runs the context.
void
attach_work(GMainContext* context, std::function<void()> work)
{
	std::lock_guard<std::mutex> guard(sHandOver);
	GSource* source = g_idle_source_new();
	g_source_set_callback(source, run_work,
		new std::function<void()>(std::move(work)), free_work);
	g_source_attach(source, context);
	g_source_unref(source);
}

}	// namespace


SessionBusThread&
SessionBusThread::Default()
{
	// Never destroyed: the thread runs until the process ends.
	static SessionBusThread* sThread = new SessionBusThread;
	return *sThread;
}


SessionBusThread::SessionBusThread()
	:
	fData(new Data)
{
	fData->context = g_main_context_new();
	fData->loop = g_main_loop_new(fData->context, FALSE);
	std::mutex lock;
	std::condition_variable started;
	bool running = false;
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
	attach_work(fData->context, std::move(work));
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
	attach_work(fData->context, [&] {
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

}	// namespace BPrivate
