#include "host/EntryResolver.h"

#include <string.h>
#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "host/VolumeTable.h"

namespace {

typedef std::pair<dev_t, ino_t> NodeKey;

struct Seen {
	std::string path;
	bool folder;
	// When it was last recorded or found: the table forgets the longest
	// unused first.
	uint64 lastUse;
};

// A desktop program sees a few hundred folders and some thousands of files;
// past this bound the table forgets a quarter of itself rather than grow
// without end.
const size_t kDefaultCapacity = 8192;

// Never destroyed: threads still running while the process exits (the
// node monitor's among them) go on resolving.
std::mutex sLock;
std::map<NodeKey, Seen>& sSeen = *new std::map<NodeKey, Seen>;
size_t sCapacity = kDefaultCapacity;
uint64 sClock = 0;


bool
still_there(dev_t device, ino_t node, const std::string& path)
{
	struct stat st;
	if (lstat(path.c_str(), &st) < 0 || st.st_ino != node) {
		return false;
	}
	return host_device_for_path(path.c_str(), &st) == device;
}


// Makes room, under the lock. Refs name entries by their folder, and a ref
// whose folder is forgotten no longer resolves: so plain files go first,
// then folders that are gone, and folders still there only when nothing
// else is left, the longest unused first.
void
forget_some()
{
	std::vector<std::pair<int, std::pair<uint64, NodeKey>>> order;
	order.reserve(sSeen.size());
	for (const auto& seen : sSeen) {
		int rank = 0;
		if (seen.second.folder) {
			rank = still_there(seen.first.first, seen.first.second,
					   seen.second.path)
				? 2
				: 1;
		}
		order.push_back({rank, {seen.second.lastUse, seen.first}});
	}
	std::sort(order.begin(), order.end());
	size_t keep = sCapacity - sCapacity / 4;
	for (size_t i = 0; i < order.size() && sSeen.size() > keep; i++)
		sSeen.erase(order[i].second.second);
}

} // namespace


void
host_entry_seen(dev_t device, ino_t node, const char* path, bool folder)
{
	std::lock_guard<std::mutex> lock(sLock);
	NodeKey key(device, node);
	auto found = sSeen.find(key);
	if (found != sSeen.end()) {
		found->second.path = path;
		// A node once seen as a folder stays one.
		found->second.folder = found->second.folder || folder;
		found->second.lastUse = ++sClock;
		return;
	}
	if (sSeen.size() >= sCapacity)
		forget_some();
	sSeen[key] = Seen{path, folder, ++sClock};
}


status_t
host_entry_find(dev_t device, ino_t node, std::string* path)
{
	{
		std::lock_guard<std::mutex> lock(sLock);
		auto found = sSeen.find(NodeKey(device, node));
		if (found != sSeen.end()) {
			*path = found->second.path;
			found->second.lastUse = ++sClock;
		} else
			path->clear();
	}
	if (!path->empty()) {
		if (still_there(device, node, *path))
			return B_OK;
		std::lock_guard<std::mutex> lock(sLock);
		auto found = sSeen.find(NodeKey(device, node));
		if (found != sSeen.end() && found->second.path == *path)
			sSeen.erase(found);
	}

	host_volume volume;
	if (host_volume_find_checked(device, &volume) == B_OK
		&& volume.rootNode == node) {
		*path = volume.root;
		host_entry_seen(device, node, path->c_str(), true);
		return B_OK;
	}
	path->clear();
	return B_ENTRY_NOT_FOUND;
}


void
host_entry_moved(const char* from, const char* to)
{
	size_t fromLength = strlen(from);
	std::lock_guard<std::mutex> lock(sLock);
	for (auto& seen : sSeen) {
		std::string& path = seen.second.path;
		if (path.compare(0, fromLength, from) == 0
			&& (path.size() == fromLength || path[fromLength] == '/')) {
			path = to + path.substr(fromLength);
		}
	}
}


void
host_entry_set_capacity(size_t capacity)
{
	std::lock_guard<std::mutex> lock(sLock);
	sCapacity = capacity > 4 ? capacity : 4;
	if (sSeen.size() >= sCapacity)
		forget_some();
}
