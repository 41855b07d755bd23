/*
 * Turns inotify records into batches of host_watch_event for one handler, and examines nodes
 * through path descriptors. The first host_watch_add() opens the inotify descriptor and starts
 * read_loop() on a detached thread; later calls only add watches. read_loop() reads the raw
 * records, decode() translates them, and the handler runs on that same thread. The host_node
 * functions share no state with the watches, but host_node_open() makes the kind of descriptor
 * that host_watch_add() takes.
 */
#include "host/NodeWatcher.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <string.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <mutex>
#include <thread>

#include "host/FileDescriptors.h"
#include "host/HostStatus.h"

namespace {

const char kDeletedSuffix[] = " (deleted)";

// Guards the two variables below. The reading thread has its own copies and calls the handler
// without this lock, so a handler may itself add or remove watches.
std::mutex sLock;
int sInotify = -1;
host_watch_handler sHandler = NULL;


uint32
inotify_mask(uint32 kinds)
{
	// IN_MASK_CREATE is not used: a second watch on a node replaces the
	// mask, which is how the caller narrows or widens it.
	uint32 mask = IN_EXCL_UNLINK;
	if ((kinds & kHostWatchEntries) != 0)
		mask |= IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
	if ((kinds & kHostWatchSelf) != 0)
		mask |= IN_MOVE_SELF | IN_DELETE_SELF;
	if ((kinds & kHostWatchContent) != 0)
		mask |= IN_MODIFY;
	if ((kinds & kHostWatchMeta) != 0)
		mask |= IN_ATTRIB;
	return mask;
}


// Appends the events in buffer to batch.
void
decode(const char* buffer, ssize_t length, std::vector<host_watch_event>* batch)
{
	for (ssize_t offset = 0; offset < length;) {
		const struct inotify_event* raw = (const struct inotify_event*)(buffer
			+ offset);
		// Records differ in length: raw->len counts the name with its padding zeros, and is 0
		// without a name. The offset moves on before any continue below, or the loop would stay on
		// a skipped record.
		offset += sizeof(struct inotify_event) + raw->len;

		host_watch_event event;
		event.watch = raw->wd;
		event.cookie = raw->cookie;
		event.isFolder = (raw->mask & IN_ISDIR) != 0;
		if (raw->len > 0)
			event.name = raw->name;

		if ((raw->mask & IN_CREATE) != 0)
			event.what = kHostEntryCreated;
		else if ((raw->mask & IN_DELETE) != 0)
			event.what = kHostEntryRemoved;
		else if ((raw->mask & IN_MOVED_FROM) != 0)
			event.what = kHostEntryMovedFrom;
		else if ((raw->mask & IN_MOVED_TO) != 0)
			event.what = kHostEntryMovedTo;
		else if ((raw->mask & IN_MOVE_SELF) != 0)
			event.what = kHostSelfMoved;
		else if ((raw->mask & IN_DELETE_SELF) != 0)
			event.what = kHostSelfRemoved;
		else if ((raw->mask & IN_IGNORED) != 0)
			event.what = kHostWatchEnded;
		else if ((raw->mask & (IN_MODIFY | IN_ATTRIB)) != 0) {
			// A watched folder also hears of its entries' changes; only the
			// node's own count.
			if (raw->len > 0)
				continue;
			event.what = (raw->mask & IN_MODIFY) != 0 ? kHostContentChanged
													  : kHostMetaChanged;
		} else
			continue;
		batch->push_back(event);
	}
}


void
read_loop(int fd, host_watch_handler handler)
{
	alignas(struct inotify_event) char buffer[64 * 1024];
	for (;;) {
		ssize_t length = read(fd, buffer, sizeof(buffer));
		if (length < 0) {
			if (errno == EINTR)
				continue;
			// Nothing else can fail on a descriptor that the thread owns;
			// should it, the watches simply end.
			perror("node monitor: inotify read");
			return;
		}
		std::vector<host_watch_event> batch;
		decode(buffer, length, &batch);

		// The halves of a rename are queued together, but a full buffer
		// can end between them: take what is already queued.
		while (!batch.empty() && batch.back().what == kHostEntryMovedFrom) {
			// A timeout of 0 only asks and never waits. If nothing is queued, the half move goes
			// out alone, as when an entry leaves for a folder that is not watched.
			struct pollfd waiting = {fd, POLLIN, 0};
			if (poll(&waiting, 1, 0) <= 0)
				break;
			// The buffer can be reused, because decode() has copied the names into the batch.
			length = read(fd, buffer, sizeof(buffer));
			if (length <= 0)
				break;
			decode(buffer, length, &batch);
		}
		if (!batch.empty())
			handler(batch);
	}
}

} // namespace


status_t
host_watch_add(int nodeFd, uint32 kinds, host_watch_handler handler, int* watch)
{
	std::lock_guard<std::mutex> lock(sLock);
	if (sInotify < 0) {
		int fd = inotify_init1(IN_CLOEXEC);
		if (fd < 0)
			return status_from_last_errno();
		sInotify = fd;
		sHandler = handler;
		// The thread lives as long as the process: watches may be set and
		// notices sent until its very end.
		std::thread(read_loop, fd, handler).detach();
	}
	// One thread serves one handler, so the first caller's handler is the only one accepted from
	// then on.
	if (handler != sHandler)
		return B_NOT_ALLOWED;
	int result = inotify_add_watch(sInotify, host_fd_path(nodeFd).c_str(),
		inotify_mask(kinds));
	if (result < 0)
		return status_from_last_errno();
	*watch = result;
	return B_OK;
}


// The kernel answers a removal with IN_IGNORED, so the handler still hears kHostWatchEnded for
// this watch, after events that were already queued.
status_t
host_watch_remove(int watch)
{
	std::lock_guard<std::mutex> lock(sLock);
	if (sInotify < 0)
		return B_BAD_VALUE;
	return inotify_rm_watch(sInotify, watch) < 0 ? status_from_last_errno()
												 : B_OK;
}


status_t
host_node_open(const char* path, int* fd)
{
	int result = open(path, O_PATH | O_NOFOLLOW | O_CLOEXEC);
	if (result < 0)
		return status_from_last_errno();
	*fd = result;
	return B_OK;
}


status_t
host_node_path(int fd, std::string* path)
{
	// readlink() writes no ending zero, hence the byte kept free for it.
	char buffer[PATH_MAX];
	ssize_t length = readlink(host_fd_path(fd).c_str(), buffer,
		sizeof(buffer) - 1);
	if (length < 0)
		return status_from_last_errno();
	buffer[length] = '\0';
	path->assign(buffer, length);
	size_t suffix = sizeof(kDeletedSuffix) - 1;
	// A living file may really be called "notes (deleted)", so the suffix counts only together
	// with a link count of 0. The path has been filled in by then, even when the answer is
	// B_ENTRY_NOT_FOUND.
	if (path->size() > suffix
		&& path->compare(path->size() - suffix, suffix, kDeletedSuffix) == 0) {
		struct stat st;
		if (fstat(fd, &st) == 0 && st.st_nlink == 0)
			return B_ENTRY_NOT_FOUND;
	}
	return B_OK;
}


status_t
host_node_stat(int fd, struct stat* st)
{
	return fstat(fd, st) < 0 ? status_from_last_errno() : B_OK;
}


status_t
host_node_child(int fd, const char* name, struct stat* st)
{
	return fstatat(fd, name, st, AT_SYMLINK_NOFOLLOW) < 0
		? status_from_last_errno()
		: B_OK;
}


status_t
host_node_list(int fd,
	std::vector<std::pair<std::string, struct stat>>* entries)
{
	// A path descriptor cannot be read. Opening "." relative to it gives a readable one for the
	// same folder, whatever its path is now.
	int listFd = openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	if (listFd < 0)
		return status_from_last_errno();
	// On success the stream owns listFd and closedir() closes it; only a failure leaves that to
	// us.
	DIR* dir = fdopendir(listFd);
	if (dir == NULL) {
		status_t status = status_from_last_errno();
		close(listFd);
		return status;
	}
	entries->clear();
	while (struct dirent* entry = readdir(dir)) {
		if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0)
			continue;
		struct stat st;
		// An entry removed since readdir() named it fails here and is left out.
		if (fstatat(listFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0)
			entries->emplace_back(entry->d_name, st);
	}
	closedir(dir);
	return B_OK;
}
