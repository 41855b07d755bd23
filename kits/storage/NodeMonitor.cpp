#include <NodeMonitor.h>

#include <string.h>

#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <FindDirectory.h>
#include <Message.h>

#include "host/Attributes.h"
#include "host/EntryResolver.h"
#include "host/FileDescriptors.h"
#include "host/FileSystem.h"
#include "host/NodeWatcher.h"
#include "host/VolumeTable.h"
#include "storage/StoragePrivate.h"

namespace {

const uint32 kNodeFlags = B_WATCH_ALL;
const int64 kUnknownNode = -1;

struct Listener {
	BMessenger target;
	uint32 flags;
};

struct Entry {
	ino_t node;
	bool isFolder;
};

// What changes of a node the watchers of its stat and its attributes hear
// of: inotify names both with one event.
struct Signature {
	mode_t mode = 0;
	uid_t owner = 0;
	gid_t group = 0;
	off_t size = 0;
	int64 modified = 0;
	int64 accessed = 0;
	nlink_t links = 0;
	std::string attributes;

	bool SameStat(const Signature& other) const
	{
		return mode == other.mode && owner == other.owner
			&& group == other.group && size == other.size
			&& modified == other.modified && accessed == other.accessed
			&& links == other.links;
	}
};

struct Watched {
	node_ref node;
	int fd = -1;
	int watch = -1;
	std::string path;
	ino_t parent = 0;
	std::vector<Listener> listeners;
	// For folders whose entries are watched: name to node, so that
	// removals and moves can say which node went.
	std::map<std::string, Entry> entries;
	bool listed = false;
	Signature signature;

	uint32 Flags() const
	{
		uint32 flags = 0;
		for (const Listener& listener : listeners)
			flags |= listener.flags;
		return flags;
	}
};

struct Delivery {
	BMessenger target;
	BMessage message;
};

// The tables are never destroyed: the watching thread may still deliver
// a notice while the process exits.
std::mutex sLock;
std::map<node_ref, Watched>& sNodes = *new std::map<node_ref, Watched>;
std::map<int, node_ref>& sByWatch = *new std::map<int, node_ref>;


void handle_events(const std::vector<host_watch_event>& events);


Signature
signature_of(int fd, uint32 flags)
{
	Signature signature;
	struct stat st;
	if (host_node_stat(fd, &st) == B_OK) {
		signature.mode = st.st_mode;
		signature.owner = st.st_uid;
		signature.group = st.st_gid;
		signature.size = st.st_size;
		signature.modified = (int64)st.st_mtim.tv_sec * 1000000000
			+ st.st_mtim.tv_nsec;
		signature.accessed = (int64)st.st_atim.tv_sec * 1000000000
			+ st.st_atim.tv_nsec;
		signature.links = st.st_nlink;
	}
	if ((flags & B_WATCH_ATTR) != 0) {
		std::vector<std::string> names;
		if (host_attr_list(fd, &names) == B_OK) {
			for (const std::string& name : names) {
				type_code type = 0;
				off_t size = 0;
				// An attribute gone meanwhile counts as empty.
				(void)host_attr_stat(fd, name.c_str(), &type, &size);
				std::string value(size, '\0');
				ssize_t read = host_attr_read(fd, name.c_str(), 0, &value[0],
					value.size());
				value.resize(read > 0 ? read : 0);
				signature.attributes += name;
				signature.attributes += '\0';
				signature.attributes.append((const char*)&type, sizeof(type));
				signature.attributes += value;
				signature.attributes += '\0';
			}
		}
	}
	return signature;
}


uint32
host_kinds(uint32 flags)
{
	// The node's own moves and removal are always followed, to keep its
	// record true. The kits hold the node open, so the host tells of a
	// file's removal only as its link count dropping to zero.
	uint32 kinds = kHostWatchSelf;
	if ((flags & B_WATCH_NAME) != 0)
		kinds |= kHostWatchMeta;
	if ((flags & (B_WATCH_DIRECTORY | B_WATCH_MOUNT)) != 0)
		kinds |= kHostWatchEntries;
	if ((flags & B_WATCH_STAT) != 0)
		kinds |= kHostWatchContent | kHostWatchMeta;
	if ((flags & B_WATCH_ATTR) != 0)
		kinds |= kHostWatchMeta;
	return kinds;
}


void
list_entries(Watched& watched)
{
	watched.entries.clear();
	std::vector<std::pair<std::string, struct stat>> entries;
	if (host_node_list(watched.fd, &entries) == B_OK) {
		for (const auto& entry : entries) {
			watched.entries[entry.first] = Entry{entry.second.st_ino,
				S_ISDIR(entry.second.st_mode)};
		}
	}
	watched.listed = true;
}


void
forget(std::map<node_ref, Watched>::iterator found)
{
	Watched& watched = found->second;
	if (watched.watch >= 0) {
		// The host drops the watch of a node that is gone by itself.
		(void)host_watch_remove(watched.watch);
		sByWatch.erase(watched.watch);
	}
	if (watched.fd >= 0)
		host_fd_close(watched.fd);
	sNodes.erase(found);
}


// Sets the host watch to what the listeners ask for now, or ends it.
status_t
update(std::map<node_ref, Watched>::iterator found)
{
	Watched& watched = found->second;
	uint32 flags = watched.Flags();
	if (flags == 0) {
		forget(found);
		return B_OK;
	}
	int watch;
	status_t status = host_watch_add(watched.fd, host_kinds(flags),
		handle_events, &watch);
	if (status != B_OK)
		return status;
	if (watched.watch >= 0 && watched.watch != watch)
		sByWatch.erase(watched.watch);
	watched.watch = watch;
	sByWatch[watch] = watched.node;
	if ((flags & (B_WATCH_DIRECTORY | B_WATCH_MOUNT)) != 0 && !watched.listed)
		list_entries(watched);
	watched.signature = signature_of(watched.fd, flags);
	return B_OK;
}


status_t
open_watched(const node_ref& node, const std::string& path, Watched* watched)
{
	status_t status = host_node_open(path.c_str(), &watched->fd);
	if (status != B_OK)
		return status;
	// The path was looked up for this node: make sure it still is it.
	struct stat st;
	status = host_node_stat(watched->fd, &st);
	if (status == B_OK && st.st_ino != node.node)
		status = B_ENTRY_NOT_FOUND;
	struct stat parent;
	if (status == B_OK && path != "/"
		&& host_stat(storage_parent(path).c_str(), false, &parent) == B_OK) {
		watched->parent = parent.st_ino;
	}
	if (status != B_OK) {
		host_fd_close(watched->fd);
		watched->fd = -1;
		return status;
	}
	watched->node = node;
	watched->path = path;
	return B_OK;
}


// Sets the flags of the target on the node: mask says which of them.
status_t
set_listener(const node_ref& node, const std::string& path, uint32 mask,
	uint32 flags, const BMessenger& target)
{
	std::lock_guard<std::mutex> lock(sLock);
	auto found = sNodes.find(node);
	if (found == sNodes.end()) {
		if (flags == 0)
			return B_BAD_VALUE;
		Watched watched;
		status_t status = open_watched(node, path, &watched);
		if (status != B_OK)
			return status;
		found = sNodes.emplace(node, std::move(watched)).first;
	}

	Watched& watched = found->second;
	bool known = false;
	for (size_t i = 0; i < watched.listeners.size(); i++) {
		Listener& listener = watched.listeners[i];
		if (listener.target != target)
			continue;
		known = true;
		listener.flags = (listener.flags & ~mask) | flags;
		if (listener.flags == 0)
			watched.listeners.erase(watched.listeners.begin() + i);
		break;
	}
	if (!known) {
		if (flags == 0) {
			if (watched.listeners.empty())
				forget(found);
			return B_BAD_VALUE;
		}
		watched.listeners.push_back(Listener{target, flags});
	}

	status_t status = update(found);
	if (status != B_OK) {
		// The host would not watch it: leave nothing half set.
		for (size_t i = 0; i < watched.listeners.size(); i++) {
			if (watched.listeners[i].target == target) {
				watched.listeners.erase(watched.listeners.begin() + i);
				break;
			}
		}
		if (watched.listeners.empty())
			forget(found);
	}
	return status;
}


size_t
remove_target(const BMessenger& target)
{
	size_t removed = 0;
	for (auto found = sNodes.begin(); found != sNodes.end();) {
		auto next = std::next(found);
		std::vector<Listener>& listeners = found->second.listeners;
		for (size_t i = 0; i < listeners.size();) {
			if (listeners[i].target == target) {
				listeners.erase(listeners.begin() + i);
				removed++;
			} else
				i++;
		}
		if (listeners.empty())
			forget(found);
		else
			update(found);
		found = next;
	}
	return removed;
}


// Queues the message for every target of a and b that watches with flag,
// once each: a target watching both folders of a move hears of it once.
void
deliver(std::vector<Delivery>* deliveries, const Watched* a, const Watched* b,
	uint32 flag, const BMessage& message)
{
	std::vector<BMessenger> targets;
	for (const Watched* watched : {a, b}) {
		if (watched == NULL)
			continue;
		for (const Listener& listener : watched->listeners) {
			if ((listener.flags & flag) == 0)
				continue;
			bool known = false;
			for (const BMessenger& target : targets)
				known = known || target == listener.target;
			if (!known)
				targets.push_back(listener.target);
		}
	}
	for (const BMessenger& target : targets)
		deliveries->push_back(Delivery{target, message});
}


BMessage
entry_message(int32 opcode, const Watched& folder, int64 node,
	const std::string& name)
{
	BMessage message(B_NODE_MONITOR);
	// A fresh message takes any field.
	(void)message.AddInt32("opcode", opcode);
	(void)message.AddInt32("device", (int32)folder.node.device);
	(void)message.AddInt64("directory", (int64)folder.node.node);
	(void)message.AddInt64("node", node);
	(void)message.AddString("name", name.c_str());
	return message;
}


BMessage
moved_message(dev_t device, int64 from, int64 to, int64 node,
	const std::string& fromName, const std::string& name)
{
	BMessage message(B_NODE_MONITOR);
	// A fresh message takes any field.
	(void)message.AddInt32("opcode", B_ENTRY_MOVED);
	(void)message.AddInt32("device", (int32)device);
	(void)message.AddInt64("from directory", from);
	(void)message.AddInt64("to directory", to);
	(void)message.AddInt64("node", node);
	(void)message.AddString("name", name.c_str());
	(void)message.AddString("from name", fromName.c_str());
	return message;
}


BMessage
node_message(int32 opcode, const Watched& watched)
{
	BMessage message(B_NODE_MONITOR);
	// A fresh message takes any field.
	(void)message.AddInt32("opcode", opcode);
	(void)message.AddInt32("device", (int32)watched.node.device);
	(void)message.AddInt64("node", (int64)watched.node.node);
	return message;
}


void
mount_message(std::vector<Delivery>* deliveries, const Watched& folder,
	bool mounted, ino_t root)
{
	host_volumes_changed();
	BMessage message(B_NODE_MONITOR);
	if (mounted) {
		// A fresh message takes any field.
		(void)message.AddInt32("opcode", B_DEVICE_MOUNTED);
		(void)message.AddInt32("new device", (int32)host_cd_device(root));
		(void)message.AddInt32("device", (int32)folder.node.device);
		(void)message.AddInt64("directory", (int64)folder.node.node);
	} else {
		(void)message.AddInt32("opcode", B_DEVICE_UNMOUNTED);
		(void)message.AddInt32("device", (int32)host_cd_device(root));
	}
	deliver(deliveries, &folder, NULL, B_WATCH_MOUNT, message);
}


Watched*
watched_for(int watch)
{
	auto byWatch = sByWatch.find(watch);
	if (byWatch == sByWatch.end())
		return NULL;
	auto found = sNodes.find(byWatch->second);
	return found == sNodes.end() ? NULL : &found->second;
}


// An entry that appeared in a folder: its node as it is now. An entry that
// is gone again before it could be looked at has no node to tell of (the
// host names entries only): neither its arrival nor its departure is
// reported, so that no notice names a node that does not exist.
Entry
arrived(Watched& folder, const host_watch_event& event)
{
	Entry entry{(ino_t)kUnknownNode, event.isFolder};
	struct stat st;
	if (host_node_child(folder.fd, event.name.c_str(), &st) == B_OK)
		entry = Entry{st.st_ino, S_ISDIR(st.st_mode)};
	folder.entries[event.name] = entry;
	return entry;
}


// An entry that left a folder: its node as it was.
Entry
departed(Watched& folder, const host_watch_event& event)
{
	Entry entry{(ino_t)kUnknownNode, event.isFolder};
	auto found = folder.entries.find(event.name);
	if (found != folder.entries.end()) {
		entry = found->second;
		folder.entries.erase(found);
	}
	return entry;
}


void
self_moved(std::vector<Delivery>* deliveries, Watched& watched)
{
	std::string path;
	if (host_node_path(watched.fd, &path) != B_OK)
		return;
	int64 from = watched.parent;
	struct stat parent;
	if (host_stat(storage_parent(path).c_str(), false, &parent) == B_OK)
		watched.parent = parent.st_ino;
	std::string fromName = storage_leaf(watched.path);
	if (S_ISDIR(watched.signature.mode))
		host_entry_moved(watched.path.c_str(), path.c_str());
	watched.path = path;
	deliver(deliveries, &watched, NULL, B_WATCH_NAME,
		moved_message(watched.node.device, from, watched.parent,
			watched.node.node, fromName, storage_leaf(path)));
}


void
self_removed(std::vector<Delivery>* deliveries, Watched& watched)
{
	// Named by the folder it was in.
	BMessage message(B_NODE_MONITOR);
	// A fresh message takes any field.
	(void)message.AddInt32("opcode", B_ENTRY_REMOVED);
	(void)message.AddInt32("device", (int32)watched.node.device);
	(void)message.AddInt64("directory", (int64)watched.parent);
	(void)message.AddInt64("node", (int64)watched.node.node);
	(void)message.AddString("name", storage_leaf(watched.path).c_str());
	deliver(deliveries, &watched, NULL, B_WATCH_NAME, message);
	forget(sNodes.find(watched.node));
}


void
handle_events(const std::vector<host_watch_event>& events)
{
	std::vector<Delivery> deliveries;
	{
		std::lock_guard<std::mutex> lock(sLock);
		std::vector<bool> used(events.size(), false);
		for (size_t i = 0; i < events.size(); i++) {
			if (used[i])
				continue;
			const host_watch_event& event = events[i];
			Watched* watched = watched_for(event.watch);
			if (watched == NULL)
				continue;
			bool mounts = (watched->Flags() & B_WATCH_MOUNT) != 0;

			switch (event.what) {
				case kHostEntryCreated: {
					Entry entry = arrived(*watched, event);
					if (entry.node == (ino_t)kUnknownNode)
						break;
					deliver(&deliveries, watched, NULL, B_WATCH_DIRECTORY,
						entry_message(B_ENTRY_CREATED, *watched,
							(int64)entry.node, event.name));
					if (mounts && entry.isFolder)
						mount_message(&deliveries, *watched, true, entry.node);
					break;
				}

				case kHostEntryRemoved: {
					Entry entry = departed(*watched, event);
					if (entry.node == (ino_t)kUnknownNode)
						break;
					deliver(&deliveries, watched, NULL, B_WATCH_DIRECTORY,
						entry_message(B_ENTRY_REMOVED, *watched,
							(int64)entry.node, event.name));
					if (mounts && entry.isFolder)
						mount_message(&deliveries, *watched, false, entry.node);
					break;
				}

				case kHostEntryMovedFrom: {
					Entry entry = departed(*watched, event);
					Watched* to = NULL;
					std::string name = event.name;
					for (size_t j = i + 1; j < events.size(); j++) {
						if (!used[j] && events[j].what == kHostEntryMovedTo
							&& events[j].cookie == event.cookie) {
							used[j] = true;
							to = watched_for(events[j].watch);
							name = events[j].name;
							break;
						}
					}
					if (to != NULL) {
						to->entries[name] = entry;
						if (entry.node == (ino_t)kUnknownNode) {
							host_watch_event toEvent = event;
							toEvent.name = name;
							entry = arrived(*to, toEvent);
						}
					}
					if (entry.node == (ino_t)kUnknownNode)
						break;
					deliver(&deliveries, watched, to, B_WATCH_DIRECTORY,
						moved_message(watched->node.device,
							(int64)watched->node.node,
							to != NULL ? (int64)to->node.node : kUnknownNode,
							(int64)entry.node, event.name, name));
					// A volume renamed in place stays mounted.
					bool toMounts = to != NULL
						&& (to->Flags() & B_WATCH_MOUNT) != 0;
					if (entry.isFolder && to != watched) {
						if (mounts)
							mount_message(&deliveries, *watched, false,
								entry.node);
						if (toMounts)
							mount_message(&deliveries, *to, true, entry.node);
					}
					break;
				}

				case kHostEntryMovedTo: {
					// From a folder nobody watches.
					Entry entry = arrived(*watched, event);
					if (entry.node == (ino_t)kUnknownNode)
						break;
					deliver(&deliveries, watched, NULL, B_WATCH_DIRECTORY,
						moved_message(watched->node.device, kUnknownNode,
							(int64)watched->node.node, (int64)entry.node,
							event.name, event.name));
					if (mounts && entry.isFolder)
						mount_message(&deliveries, *watched, true, entry.node);
					break;
				}

				case kHostSelfMoved:
					self_moved(&deliveries, *watched);
					break;

				case kHostSelfRemoved:
					self_removed(&deliveries, *watched);
					break;

				case kHostContentChanged:
					watched->signature = signature_of(watched->fd,
						watched->Flags());
					deliver(&deliveries, watched, NULL, B_WATCH_STAT,
						node_message(B_STAT_CHANGED, *watched));
					break;

				case kHostMetaChanged: {
					Signature now = signature_of(watched->fd, watched->Flags());
					if (now.links == 0 && !S_ISDIR(now.mode)) {
						self_removed(&deliveries, *watched);
						break;
					}
					if (!now.SameStat(watched->signature)) {
						deliver(&deliveries, watched, NULL, B_WATCH_STAT,
							node_message(B_STAT_CHANGED, *watched));
					}
					if ((watched->Flags() & B_WATCH_ATTR) != 0
						&& now.attributes != watched->signature.attributes) {
						deliver(&deliveries, watched, NULL, B_WATCH_ATTR,
							node_message(B_ATTR_CHANGED, *watched));
					}
					watched->signature = now;
					break;
				}

				case kHostWatchEnded: {
					// The node is gone; the host watch went with it.
					auto found = sNodes.find(watched->node);
					sByWatch.erase(event.watch);
					watched->watch = -1;
					forget(found);
					break;
				}
			}
		}
	}

	// Sent without the lock: a full port may make us wait, and the
	// target's thread may be setting watches meanwhile.
	std::vector<BMessenger> gone;
	for (Delivery& delivery : deliveries) {
		status_t status = delivery.target.SendMessage(&delivery.message,
			(BHandler*)NULL);
		if (status == B_BAD_PORT_ID || status == B_BAD_HANDLER)
			gone.push_back(delivery.target);
	}
	if (!gone.empty()) {
		std::lock_guard<std::mutex> lock(sLock);
		for (const BMessenger& target : gone)
			remove_target(target);
	}
}

} // namespace


status_t
watch_node(const node_ref* node, uint32 flags, BMessenger target)
{
	if (!target.IsValid())
		return B_BAD_VALUE;

	if (node == NULL) {
		if ((flags & kNodeFlags) != 0)
			return B_BAD_VALUE;
		// Mounting and unmounting is what happens in the volumes folder.
		std::string folder = host_volumes_folder();
		if ((flags & B_WATCH_MOUNT) != 0) {
			status_t status = create_directory(folder.c_str(), 0755);
			if (status != B_OK)
				return status;
		}
		std::string path;
		status_t status = storage_entry_path(folder.c_str(), false, &path);
		struct stat st;
		if (status == B_OK)
			status = storage_stat(path, false, &st);
		if (status != B_OK)
			return status;
		node_ref volumes(st.st_dev, st.st_ino);
		return set_listener(volumes, path, B_WATCH_MOUNT, flags & B_WATCH_MOUNT,
			target);
	}

	std::string path;
	status_t status = storage_node_path(node, &path);
	if (status != B_OK)
		return status;
	status = set_listener(*node, path, kNodeFlags, flags & kNodeFlags, target);
	if (status != B_OK || (flags & B_WATCH_MOUNT) == 0)
		return status;
	return watch_node(NULL, B_WATCH_MOUNT, target);
}


status_t
watch_node(const node_ref* node, uint32 flags, const BHandler* handler,
	const BLooper* looper)
{
	status_t status;
	BMessenger target(handler, looper, &status);
	if (status != B_OK)
		return status;
	return watch_node(node, flags, target);
}


status_t
stop_watching(BMessenger target)
{
	std::lock_guard<std::mutex> lock(sLock);
	return remove_target(target) > 0 ? B_OK : B_BAD_VALUE;
}


status_t
stop_watching(const BHandler* handler, const BLooper* looper)
{
	status_t status;
	BMessenger target(handler, looper, &status);
	if (status != B_OK)
		return status;
	return stop_watching(target);
}
