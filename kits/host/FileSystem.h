#ifndef HOST_FILE_SYSTEM_H
#define HOST_FILE_SYSTEM_H

#include <string>

#include <sys/stat.h>

#include <SupportDefs.h>

// Paths on the host: their stats, folders made and entries removed, links,
// and the few folders the process starts from.

// stat (traverse) or lstat of path.
[[nodiscard]] status_t
host_stat(const char* path, bool traverse, struct stat* st);

// Makes one folder; B_FILE_EXISTS when an entry of that name is there.
[[nodiscard]] status_t host_make_folder(const char* path, mode_t mode);
// Removes the entry at path, a folder (which must be empty) included; a
// link goes, not its target.
[[nodiscard]] status_t host_remove(const char* path);

// The absolute path of path with every link, "." and ".." resolved; the
// whole path must exist.
[[nodiscard]] status_t host_real_path(const char* path, std::string* result);
// What the link at path points to, as written in it.
[[nodiscard]] status_t host_read_link(const char* path, std::string* target);

// The process's current folder.
[[nodiscard]] status_t host_current_folder(std::string* path);
// The value of an environment variable that holds an absolute path, else
// an empty string.
std::string host_environment_path(const char* name);
// $HOME when it is absolute, else the user database's entry as it is
// written there; B_ENTRY_NOT_FOUND when there is neither.
[[nodiscard]] status_t host_home_folder(std::string* path);

// Renames from to to in one step. Without replace an existing entry at to
// is never touched and the answer is B_FILE_EXISTS.
[[nodiscard]] status_t
host_rename(const char* from, const char* to, bool replace);

// Capacity, free space and the read-only flag of the file system that
// holds path.
[[nodiscard]] status_t host_file_system_space(const char* path, off_t* capacity,
	off_t* freeBytes, bool* readOnly);

#endif
