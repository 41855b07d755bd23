/*
 * Starts detached pthreads, handing entry and argument to run() in a heap record that the new
 * thread frees.
 */
#include "host/Threads.h"

#include <errno.h>
#include <pthread.h>
#include <string.h>
#include <unistd.h>

#include <new>

#include "host/HostStatus.h"

namespace {

struct Start {
	host_thread_entry entry;
	void* argument;
};


void*
run(void* start)
{
	// Copied so that the record can be freed before entry, which may never return.
	Start what = *static_cast<Start*>(start);
	delete static_cast<Start*>(start);
	what.entry(what.argument);
	return nullptr;
}

} // namespace


status_t
host_thread_start(host_thread_entry entry, void* argument)
{
	Start* start = new (std::nothrow) Start{entry, argument};
	if (start == nullptr)
		return B_NO_MEMORY;
	pthread_attr_t attributes;
	int error = pthread_attr_init(&attributes);
	if (error == 0) {
		error = pthread_attr_setdetachstate(&attributes,
			PTHREAD_CREATE_DETACHED);
		pthread_t handle;
		if (error == 0)
			error = pthread_create(&handle, &attributes, run, start);
		pthread_attr_destroy(&attributes);
	}
	if (error != 0) {
		// No thread took the record, so it is still owned here.
		delete start;
		return error == EAGAIN ? B_NO_MORE_THREADS : status_from_errno(error);
	}
	return B_OK;
}


void
host_thread_set_name(const char* name)
{
	// Linux refuses a name longer than 15 bytes plus the terminator, so it is cut.
	char shown[16];
	strncpy(shown, name, sizeof(shown) - 1);
	shown[sizeof(shown) - 1] = '\0';
	pthread_setname_np(pthread_self(), shown);
}


int32
host_process_id()
{
	return (int32)getpid();
}
