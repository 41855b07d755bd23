#ifndef HOST_INSPECT_H
#define HOST_INSPECT_H

#include <string>

#include <sys/types.h>

// The real system seen from outside the kits, for tests that check what
// the kits left behind or change a node as another program would. Paths
// name the entry itself: a link is not followed, except where said.

// Whether there is an entry at path (a dangling link is one).
bool path_exists(const std::string& path);
// Whether path names a folder, following links.
bool path_is_folder(const std::string& path);
// The host's node number of the entry, or 0 when there is none.
ino_t path_node(const std::string& path);
// The permission bits (07777) of what path names, following links, or -1
// when there is nothing.
int path_mode(const std::string& path);
// Sets them; false when that fails.
bool set_path_mode(const std::string& path, mode_t mode);

// The process's file-creation mask is set to mask; answers the old one.
mode_t set_creation_mask(mode_t mask);

// The raw bytes of the extended attribute of that full name ("user."
// included), or an empty string when there is none.
std::string raw_attribute(const std::string& path, const char* name);
// Writes them as they are; false when that fails.
bool write_raw_attribute(const std::string& path, const char* name,
	const std::string& bytes);

// The kernel's id of the calling thread.
pid_t current_task();
// Whether that thread of this process is asleep, waiting for something.
bool task_is_sleeping(pid_t task);

#endif
