/*
 * Wraps POSIX descriptors and folder streams, turning errno into status codes. host_fd_open makes
 * the descriptors that the other calls work on; those returning a count or position carry an error
 * in the same value. Opening, writing and syncing ask host_fault first and return its error
 * without touching the file. host_set_stat runs the change_* helpers, which use the descriptor or,
 * when it is negative, the path.
 */
#include "host/FileDescriptors.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdio.h>
#include <string.h>
#include <sys/file.h>
#include <unistd.h>

#include <new>

#include "host/Clock.h"
#include "host/HostFaults.h"
#include "host/HostStatus.h"

// Owns its stream and, through it, a descriptor of its own; host_folder_close gives up both.
struct host_folder {
	DIR* listing;
};

namespace {

// A call that a signal may interrupt before it has done anything.
template <typename Call>
ssize_t
retried(Call call)
{
	ssize_t result;
	do
		result = call();
	while (result < 0 && errno == EINTR);
	return result < 0 ? status_from_last_errno() : result;
}


status_t
change_mode(int fd, const char* path, mode_t mode)
{
	if (fd < 0) {
		return fchmodat(AT_FDCWD, path, mode, AT_SYMLINK_NOFOLLOW) < 0
			? status_from_last_errno()
			: B_OK;
	}
	if (fchmod(fd, mode) == 0)
		return B_OK;
	// A path descriptor takes no fchmod; the path does the same.
	if (errno != EBADF || chmod(path, mode) < 0)
		return status_from_last_errno();
	return B_OK;
}


status_t
change_owner(int fd, const char* path, uid_t owner, gid_t group)
{
	int result = fd >= 0 ? fchown(fd, owner, group)
						 : lchown(path, owner, group);
	return result < 0 ? status_from_last_errno() : B_OK;
}


status_t
change_size(int fd, const char* path, off_t size)
{
	int result = fd >= 0 ? ftruncate(fd, size) : truncate(path, size);
	return result < 0 ? status_from_last_errno() : B_OK;
}


status_t
change_times(int fd, const char* path, const struct timespec times[2])
{
	int result = fd >= 0
		? futimens(fd, times)
		: utimensat(AT_FDCWD, path, times, AT_SYMLINK_NOFOLLOW);
	return result < 0 ? status_from_last_errno() : B_OK;
}

} // namespace


status_t
host_fd_open(const char* path, uint32 how, int* fd)
{
	status_t status = host_fault(kHostFileOpen);
	if (status != B_OK)
		return status;
	int flags;
	// The read-write value serves as the mask, and whatever is neither write nor read-write opens
	// for reading only.
	switch (how & kHostOpenReadWrite) {
		case kHostOpenWrite:
			flags = O_WRONLY;
			break;
		case kHostOpenReadWrite:
			flags = O_RDWR;
			break;
		default:
			flags = O_RDONLY;
			break;
	}
	if ((how & kHostOpenCreate) != 0) {
		flags |= O_CREAT;
		if ((how & kHostOpenExclusive) != 0)
			flags |= O_EXCL;
	}
	if ((how & kHostOpenTruncate) != 0)
		flags |= O_TRUNC;
	if ((how & kHostOpenAppend) != 0)
		flags |= O_APPEND;
	if ((how & kHostOpenFolder) != 0)
		flags |= O_DIRECTORY;
	// This overwrites the flags gathered above, so opening a node never creates, truncates or
	// appends.
	if ((how & kHostOpenNode) != 0)
		flags = O_RDONLY;

	// A pipe's open waits for its other end, a device's for the device:
	// opened without waiting, and then, but for a node, put back to the
	// blocking reads and writes that callers expect.
	int result = open(path, flags | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW, 0666);
	// O_NOFOLLOW makes a symbolic link fail with ELOOP, and a node without read permission fails
	// with EACCES. O_PATH can open both, giving a descriptor that names the node but cannot read
	// or write it.
	if (result < 0 && (how & kHostOpenNode) != 0
		&& (errno == ELOOP || errno == EACCES)) {
		result = open(path, O_PATH | O_NOFOLLOW | O_CLOEXEC);
	}
	if (result < 0)
		return status_from_last_errno();
	// F_SETFL ignores the access mode and creation bits in flags, so this clears O_NONBLOCK and
	// leaves O_APPEND as asked.
	if ((how & kHostOpenNode) == 0
		&& fcntl(result, F_SETFL, flags & ~O_NONBLOCK) != 0) {
		// Taken before close, which may change errno.
		status_t status = status_from_last_errno();
		close(result);
		return status;
	}
	*fd = result;
	return B_OK;
}


void
host_fd_close(int fd)
{
	close(fd);
}


status_t
host_fd_dup(int fd, int* copy)
{
	int result = fcntl(fd, F_DUPFD_CLOEXEC, 0);
	if (result < 0)
		return status_from_last_errno();
	*copy = result;
	return B_OK;
}


// The path works only while fd is open, and only within this process.
std::string
host_fd_path(int fd)
{
	char path[64];
	snprintf(path, sizeof(path), "/proc/self/fd/%d", fd);
	return path;
}


ssize_t
host_fd_read(int fd, void* buffer, size_t size)
{
	// Only an interrupted call is repeated. A short count is returned as it is, so a caller that
	// needs all the bytes must loop.
	return retried([&] { return read(fd, buffer, size); });
}


ssize_t
host_fd_read_at(int fd, off_t position, void* buffer, size_t size)
{
	return retried([&] { return pread(fd, buffer, size, position); });
}


ssize_t
host_fd_write(int fd, const void* buffer, size_t size)
{
	status_t status = host_fault(kHostFileWrite);
	if (status != B_OK)
		return status;
	return retried([&] { return write(fd, buffer, size); });
}


ssize_t
host_fd_write_at(int fd, off_t position, const void* buffer, size_t size)
{
	status_t status = host_fault(kHostFileWrite);
	if (status != B_OK)
		return status;
	// On Linux a descriptor opened with O_APPEND writes at the end of the file whatever the
	// position says.
	return retried([&] { return pwrite(fd, buffer, size, position); });
}


off_t
host_fd_seek(int fd, off_t position, int whence)
{
	off_t result = lseek(fd, position, whence);
	return result < 0 ? (off_t)status_from_last_errno() : result;
}


status_t
host_fd_set_size(int fd, off_t size)
{
	return ftruncate(fd, size) < 0 ? status_from_last_errno() : B_OK;
}


status_t
host_fd_sync(int fd)
{
	status_t status = host_fault(kHostFileSync);
	if (status != B_OK)
		return status;
	return fsync(fd) < 0 ? status_from_last_errno() : B_OK;
}


status_t
host_fd_stat(int fd, struct stat* st)
{
	return fstat(fd, st) < 0 ? status_from_last_errno() : B_OK;
}


status_t
host_fd_wait(int fd, bool forWriting, bigtime_t timeout)
{
	bool forever = timeout == kHostForever || timeout < 0;
	// A fixed deadline keeps repeated signals from lengthening the wait.
	bigtime_t deadline = forever ? 0 : host_clock_now() + timeout;
	for (;;) {
		int milliseconds = -1;
		if (!forever) {
			bigtime_t left = deadline - host_clock_now();
			// Rounded up so that poll does not wake before the deadline: 1500 microseconds left
			// become 2 milliseconds, and 1 becomes 1.
			bigtime_t rounded = left <= 0 ? 0 : (left + 999) / 1000;
			milliseconds = rounded > 0x7fffffff ? 0x7fffffff : (int)rounded;
		}
		pollfd entry = {fd, short(forWriting ? POLLOUT : POLLIN), 0};
		int ready = poll(&entry, 1, milliseconds);
		// Errors and hang-ups also make poll return, so B_OK means that the next read or write
		// will not wait, not that it will succeed.
		if (ready > 0)
			return B_OK;
		if (ready == 0)
			return B_TIMED_OUT;
		// A signal only cuts the wait short.
		if (errno != EINTR)
			return status_from_last_errno();
	}
}


status_t
host_fd_lock(int fd)
{
	// The lock belongs to the open file, not the process: copies from host_fd_dup share it, while
	// a second open of the same file gets B_BUSY.
	if (flock(fd, LOCK_EX | LOCK_NB) < 0)
		return errno == EWOULDBLOCK ? B_BUSY : status_from_last_errno();
	return B_OK;
}


status_t
host_fd_unlock(int fd)
{
	return flock(fd, LOCK_UN) < 0 ? status_from_last_errno() : B_OK;
}


// Applies the chosen fields in turn and stops at the first failure; changes made before it stay in
// place.
status_t
host_set_stat(int fd, const char* path, const struct stat& st, uint32 what)
{
	status_t status = B_OK;
	// The mask drops the file type bits that st_mode also holds.
	if ((what & kHostStatMode) != 0)
		status = change_mode(fd, path, st.st_mode & 07777);
	if (status == B_OK && (what & (kHostStatOwner | kHostStatGroup)) != 0) {
		// An id of -1 tells the system to leave that one as it is.
		uid_t owner = (what & kHostStatOwner) != 0 ? st.st_uid : (uid_t)-1;
		gid_t group = (what & kHostStatGroup) != 0 ? st.st_gid : (gid_t)-1;
		status = change_owner(fd, path, owner, group);
	}
	if (status == B_OK && (what & kHostStatSize) != 0)
		status = change_size(fd, path, st.st_size);
	// Times come after the size, as changing the size updates the modification time.
	if (status == B_OK
		&& (what & (kHostStatAccessTime | kHostStatModificationTime)) != 0) {
		struct timespec times[2];
		times[0].tv_sec = st.st_atime;
		// UTIME_OMIT keeps the time the file has; a time that is set gets whole seconds.
		times[0].tv_nsec = (what & kHostStatAccessTime) != 0 ? 0 : UTIME_OMIT;
		times[1].tv_sec = st.st_mtime;
		times[1].tv_nsec = (what & kHostStatModificationTime) != 0 ? 0
																   : UTIME_OMIT;
		status = change_times(fd, path, times);
	}
	return status;
}


status_t
host_folder_open(int folderFd, host_folder** folder)
{
	int fd;
	// fdopendir takes over its descriptor and closedir closes it, so a copy keeps folderFd open
	// for the caller. Both share one read position: if the folder was already listed through
	// folderFd, call host_folder_rewind to start over.
	status_t status = host_fd_dup(folderFd, &fd);
	if (status != B_OK)
		return status;
	DIR* listing = fdopendir(fd);
	if (listing == NULL) {
		status = status_from_last_errno();
		close(fd);
		return status;
	}
	*folder = new (std::nothrow) host_folder{listing};
	if (*folder == NULL) {
		closedir(listing);
		return B_NO_MEMORY;
	}
	return B_OK;
}


// The name lies in the stream's own storage: copy it before the next call on this folder or its
// closing. The end of the listing is B_ENTRY_NOT_FOUND.
status_t
host_folder_next(host_folder* folder, const char** name)
{
	for (;;) {
		// readdir returns NULL both at the end and on an error; only an errno cleared beforehand
		// tells them apart.
		errno = 0;
		struct dirent* entry = readdir(folder->listing);
		if (entry == NULL)
			return errno != 0 ? status_from_last_errno() : B_ENTRY_NOT_FOUND;
		if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0)
			continue;
		*name = entry->d_name;
		return B_OK;
	}
}


void
host_folder_rewind(host_folder* folder)
{
	rewinddir(folder->listing);
}


void
host_folder_close(host_folder* folder)
{
	closedir(folder->listing);
	delete folder;
}
