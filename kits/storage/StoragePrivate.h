#ifndef STORAGE_PRIVATE_H
#define STORAGE_PRIVATE_H

#include <string>


#include <Entry.h>
#include <Node.h>

// Paths and refs inside the storage kit. Every path the kit keeps is
// canonical: absolute, its folders free of links, "." and "..".

// The canonical path of an entry; its folder must exist. traverse follows
// links at the leaf (a dangling link gives its target's location).
[[nodiscard]] status_t
storage_entry_path(const char* path, bool traverse, std::string* result);
// The same for a path relative to a folder's canonical path.
[[nodiscard]] status_t storage_entry_path(const std::string& folder,
	const char* path, bool traverse, std::string* result);

// The folder's path of a ref, checked against the file system, joined with
// its name.
[[nodiscard]] status_t
storage_ref_path(const entry_ref* ref, std::string* result);
[[nodiscard]] status_t
storage_node_path(const node_ref* ref, std::string* result);

// stat or lstat of a canonical path, with the kits' device in st_dev; a
// folder is remembered for later refs.
[[nodiscard]] status_t
storage_stat(const std::string& path, bool traverse, struct stat* st);
// Puts the kits' device into a stat of that path and remembers folders.
void storage_adjust_stat(const std::string& path, struct stat* st);

// The entry_ref of a canonical path.
[[nodiscard]] status_t
storage_path_ref(const std::string& path, entry_ref* ref);

// set_stat()'s fields (B_STAT_MODE ...) as host_set_stat() names them.
uint32 storage_host_stat_fields(uint32 what);

class BFile;

// The whole of an open file of 1 to `limit` bytes: B_BAD_DATA when it is
// empty or larger, B_IO_ERROR when it reads short.
[[nodiscard]] status_t
storage_read_file(BFile& file, off_t limit, std::string* bytes);

std::string storage_parent(const std::string& path);
std::string storage_leaf(const std::string& path);

#endif
