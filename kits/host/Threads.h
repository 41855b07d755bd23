#ifndef HOST_THREADS_H
#define HOST_THREADS_H

#include <SupportDefs.h>

// The host's threads, and the process they run in.

typedef void (*host_thread_entry)(void* argument);

// Starts a detached thread that runs entry(argument); B_NO_MORE_THREADS
// when the host has no room for another.
[[nodiscard]] status_t
host_thread_start(host_thread_entry entry, void* argument);

// Names the calling thread for the host's tools (ps, debuggers), which
// show the first 15 bytes; only they read it, so a refusal changes nothing.
void host_thread_set_name(const char* name);

int32 host_process_id();

#endif
