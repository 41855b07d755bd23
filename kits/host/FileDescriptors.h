#ifndef HOST_FILE_DESCRIPTORS_H
#define HOST_FILE_DESCRIPTORS_H

#include <string>

#include <sys/stat.h>

#include <SupportDefs.h>

// The host's file descriptors: nodes opened by path, their data, stats and
// locks, and folder listings. Every call answers a status (or a count, or a
// position, that is negative with the status) and never leaves errno to
// read.

// How to open a node; the first three are its access.
enum {
	kHostOpenRead = 0x0001,
	kHostOpenWrite = 0x0002,
	kHostOpenReadWrite = 0x0003,
	kHostOpenCreate = 0x0004,	 // make a file where there is none
	kHostOpenExclusive = 0x0008, // with kHostOpenCreate: fail if one is
	kHostOpenTruncate = 0x0010,
	kHostOpenAppend = 0x0020, // every write goes to the end
	kHostOpenFolder = 0x0040, // only a folder opens
	// Read-only and without waiting (a pipe does not block its opener);
	// a link, or a node that may not be read, opens as a path descriptor
	// that still reaches its stat and attributes.
	kHostOpenNode = 0x0080
};

// Opens the entry at path, never following a link at the leaf, and never
// waiting in the open (a pipe without its other end opens for reading at
// once, and fails for writing). Descriptors are not inherited by programs
// the process runs.
[[nodiscard]] status_t host_fd_open(const char* path, uint32 how, int* fd);
// Closing a descriptor answers nothing that could be acted on: the data of
// a file are known to be safe only after host_fd_sync.
void host_fd_close(int fd);
[[nodiscard]] status_t host_fd_dup(int fd, int* copy);
// A path that names the node open as fd, whatever its name is now, for the
// calls that take a path only.
std::string host_fd_path(int fd);

// Bytes read or written, or a negative status. The positional forms leave
// the descriptor's position alone.
ssize_t host_fd_read(int fd, void* buffer, size_t size);
ssize_t host_fd_read_at(int fd, off_t position, void* buffer, size_t size);
ssize_t host_fd_write(int fd, const void* buffer, size_t size);
ssize_t
host_fd_write_at(int fd, off_t position, const void* buffer, size_t size);
// whence is SEEK_SET, SEEK_CUR or SEEK_END; the new position, or a
// negative status.
off_t host_fd_seek(int fd, off_t position, int whence);
[[nodiscard]] status_t host_fd_set_size(int fd, off_t size);
[[nodiscard]] status_t host_fd_sync(int fd);
[[nodiscard]] status_t host_fd_stat(int fd, struct stat* st);

// Waits until fd can be read (or written), at most `timeout` (kHostForever,
// or a negative value, for no limit); B_TIMED_OUT when it passed first.
[[nodiscard]] status_t host_fd_wait(int fd, bool forWriting, bigtime_t timeout);

// The advisory lock of a node, exclusive; B_BUSY while another holds it.
[[nodiscard]] status_t host_fd_lock(int fd);
[[nodiscard]] status_t host_fd_unlock(int fd);

// The fields of a stat that host_set_stat changes.
enum {
	kHostStatMode = 0x0001,
	kHostStatOwner = 0x0002,
	kHostStatGroup = 0x0004,
	kHostStatSize = 0x0008,
	kHostStatAccessTime = 0x0010,
	kHostStatModificationTime = 0x0020
};

// Changes the fields of st that what names (times are whole seconds). With fd >= 0 the node open as fd changes, its
// path standing in where its descriptor cannot change the mode; with fd < 0
// the entry at path, a link itself rather than its target.
[[nodiscard]] status_t
host_set_stat(int fd, const char* path, const struct stat& st, uint32 what);

// The entries of a folder, without "." and "..", from a descriptor of its
// own so that the listing keeps its position.
struct host_folder;
[[nodiscard]] status_t host_folder_open(int folderFd, host_folder** folder);
// The next name, valid until the next call; B_ENTRY_NOT_FOUND at the end.
[[nodiscard]] status_t host_folder_next(host_folder* folder, const char** name);
void host_folder_rewind(host_folder* folder);
void host_folder_close(host_folder* folder);

#endif
