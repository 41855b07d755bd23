#ifndef HOST_NODE_WATCHER_H
#define HOST_NODE_WATCHER_H

#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>

#include <SupportDefs.h>

// Linux's inotify behind one reading thread per process, started by the
// first watch, and the path descriptors that name watched nodes whatever
// their paths become.

// What to watch on a node.
enum {
	kHostWatchEntries = 0x01, // entries made, removed, moved out and in
	kHostWatchSelf = 0x02,	  // the node itself moved or removed
	kHostWatchContent = 0x04, // its data written
	kHostWatchMeta = 0x08	  // mode, owner, times, links, attributes
};

enum host_watch_what {
	kHostEntryCreated,
	kHostEntryRemoved,
	kHostEntryMovedFrom, // cookie pairs it with the kHostEntryMovedTo
	kHostEntryMovedTo,
	kHostSelfMoved,
	kHostSelfRemoved,
	kHostContentChanged,
	kHostMetaChanged,
	kHostWatchEnded // the watch is gone (removed, or its node)
};

struct host_watch_event {
	int watch;
	host_watch_what what;
	uint32 cookie;
	bool isFolder;
	std::string name; // the entry's, for the kHostEntry events
};

// Receives every batch of events read at once, on the reading thread. A
// move whose two halves are both watched has them in one batch.
typedef void (*host_watch_handler)(const std::vector<host_watch_event>& events);

// Watches the node open as a path descriptor. Watching a node again
// answers the same watch, now for the new kinds only.
[[nodiscard]] status_t host_watch_add(int nodeFd, uint32 kinds,
	host_watch_handler handler, int* watch);
[[nodiscard]] status_t host_watch_remove(int watch);

// Path descriptors: a node opened without being read, not following a
// link at the leaf.
[[nodiscard]] status_t host_node_open(const char* path, int* fd);
// The node's path now; B_ENTRY_NOT_FOUND once it has been removed.
[[nodiscard]] status_t host_node_path(int fd, std::string* path);
[[nodiscard]] status_t host_node_stat(int fd, struct stat* st);
// The node number of an entry of the folder open as fd.
[[nodiscard]] status_t
host_node_child(int fd, const char* name, struct stat* st);
// The folder's entries with their stats.
[[nodiscard]] status_t host_node_list(int fd,
	std::vector<std::pair<std::string, struct stat>>* entries);

#endif
