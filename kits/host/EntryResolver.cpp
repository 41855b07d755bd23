#include "host/EntryResolver.h"

#include <string.h>
#include <sys/stat.h>

#include <map>
#include <mutex>
#include <utility>

#include "host/VolumeTable.h"

namespace {

typedef std::pair<dev_t, ino_t> NodeKey;

// A desktop program sees a few hundred folders at most; past this bound half
// of the table is forgotten rather than growing without end.
const size_t kMaxFolders = 8192;

// Never destroyed: threads still running while the process exits (the
// node monitor's among them) go on resolving.
std::mutex sLock;
std::map<NodeKey, std::string>& sFolders = *new std::map<NodeKey, std::string>;


bool
still_there(dev_t device, ino_t node, const std::string& path)
{
	struct stat st;
	if (lstat(path.c_str(), &st) < 0 || st.st_ino != node) {
		return false;
	}
	return host_device_for_path(path.c_str(), &st) == device;
}

} // namespace


void
host_entry_seen(dev_t device, ino_t node, const char* path)
{
	std::lock_guard<std::mutex> lock(sLock);
	if (sFolders.size() >= kMaxFolders
		&& sFolders.count(NodeKey(device, node)) == 0) {
		auto end = sFolders.begin();
		std::advance(end, sFolders.size() / 2);
		sFolders.erase(sFolders.begin(), end);
	}
	sFolders[NodeKey(device, node)] = path;
}


status_t
host_entry_find(dev_t device, ino_t node, std::string* path)
{
	{
		std::lock_guard<std::mutex> lock(sLock);
		auto found = sFolders.find(NodeKey(device, node));
		if (found != sFolders.end())
			*path = found->second;
		else
			path->clear();
	}
	if (!path->empty()) {
		if (still_there(device, node, *path))
			return B_OK;
		std::lock_guard<std::mutex> lock(sLock);
		auto found = sFolders.find(NodeKey(device, node));
		if (found != sFolders.end() && found->second == *path)
			sFolders.erase(found);
	}

	host_volume volume;
	if (host_volume_find(device, &volume) == B_OK && volume.rootNode == node) {
		*path = volume.root;
		host_entry_seen(device, node, path->c_str());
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
	for (auto& folder : sFolders) {
		std::string& path = folder.second;
		if (path.compare(0, fromLength, from) == 0
			&& (path.size() == fromLength || path[fromLength] == '/')) {
			path = to + path.substr(fromLength);
		}
	}
}
