#ifndef _NODE_MONITOR_H
#define _NODE_MONITOR_H

#include <AppDefs.h>
#include <Messenger.h>
#include <Node.h>

// What to watch.
enum {
	B_STOP_WATCHING			= 0x0000,
	B_WATCH_NAME			= 0x0001,
	B_WATCH_STAT			= 0x0002,
	B_WATCH_ATTR			= 0x0004,
	B_WATCH_DIRECTORY		= 0x0008,
	B_WATCH_ALL				= 0x000f,
	B_WATCH_MOUNT			= 0x0010
};

// The "opcode" of a B_NODE_MONITOR message.
enum {
	B_ENTRY_CREATED			= 1,
	B_ENTRY_REMOVED			= 2,
	B_ENTRY_MOVED			= 3,
	B_STAT_CHANGED			= 4,
	B_ATTR_CHANGED			= 5,
	B_DEVICE_MOUNTED		= 6,
	B_DEVICE_UNMOUNTED		= 7
};

// The node monitor sends its target B_NODE_MONITOR messages:
//   B_ENTRY_CREATED, B_ENTRY_REMOVED: "device" (int32), "directory" (int64),
//     "node" (int64), "name" (string)
//   B_ENTRY_MOVED: "device", "from directory", "to directory", "node",
//     "name" (the new name), "from name"; sent to the watchers of both
//     folders. When one side of the move is a folder nobody watches, its
//     node is not known here and reads -1.
//   B_STAT_CHANGED, B_ATTR_CHANGED: "device", "node"
//   B_DEVICE_MOUNTED: "new device", "device", "directory" (where the volume
//     is mounted); B_DEVICE_UNMOUNTED: "device"
// A node of an entry that went before it could be looked at reads -1.
//
// Watching a node again for the same target replaces the flags (apart from
// B_WATCH_MOUNT, which is watched with a NULL node and ends with
// B_STOP_WATCHING and a NULL node, or stop_watching). A target that has
// gone (a looper that has quit) is dropped when the next message to it
// fails. Messages wait for room in a full port rather than being lost.
[[nodiscard]] status_t watch_node(const node_ref* node, uint32 flags, BMessenger target);
[[nodiscard]] status_t watch_node(const node_ref* node, uint32 flags,
	const BHandler* handler, const BLooper* looper = NULL);

// Ends every watch of the target; B_BAD_VALUE when it had none.
[[nodiscard]] status_t stop_watching(BMessenger target);
[[nodiscard]] status_t stop_watching(const BHandler* handler, const BLooper* looper = NULL);

#endif
