#ifndef _OS_H
#define _OS_H

#include <SupportDefs.h>

#define B_OS_NAME_LENGTH 32
#define B_INFINITE_TIMEOUT (9223372036854775807LL)

typedef int32 thread_id;
typedef int32 team_id;
typedef int32 port_id;
typedef int32 sem_id;

typedef int32 (*thread_func)(void* data);

enum {
	B_LOW_PRIORITY = 5,
	B_NORMAL_PRIORITY = 10,
	B_DISPLAY_PRIORITY = 15,
	B_URGENT_DISPLAY_PRIORITY = 20,
	B_REAL_TIME_DISPLAY_PRIORITY = 100,
	B_URGENT_PRIORITY = 110,
	B_REAL_TIME_PRIORITY = 120
};

typedef enum {
	B_THREAD_RUNNING = 1,
	B_THREAD_READY,
	B_THREAD_RECEIVING,
	B_THREAD_ASLEEP,
	B_THREAD_SUSPENDED,
	B_THREAD_WAITING
} thread_state;

typedef struct {
	thread_id thread;
	team_id team;
	char name[B_OS_NAME_LENGTH];
	thread_state state;
	int32 priority;
} thread_info;

// Threads start suspended: spawn_thread() makes one, resume_thread() lets it
// run. Priorities are recorded but not applied to the host scheduler.
thread_id spawn_thread(thread_func function, const char* name, int32 priority,
	void* data);
[[nodiscard]] status_t resume_thread(thread_id thread);
[[nodiscard]] status_t wait_for_thread(thread_id thread, status_t* exitValue);
// find_thread(NULL) is the calling thread; with a name, the first thread
// of that name that the kits started.
thread_id find_thread(const char* name);
[[nodiscard]] status_t rename_thread(thread_id thread, const char* newName);
[[nodiscard]] status_t get_thread_info(thread_id thread, thread_info* info);
void exit_thread(status_t status);

[[nodiscard]] status_t snooze(bigtime_t microseconds);
bigtime_t system_time(void);

team_id current_team(void);

#endif
