#ifndef HOST_ENTRY_RESOLVER_H
#define HOST_ENTRY_RESOLVER_H

#include <stddef.h>

#include <string>

#include <SupportDefs.h>

// Turns (device, node) of a folder (or of another node the kits opened) back
// into a path. The host cannot open a node by its number, so the kits
// remember the folders and nodes they have seen; every answer is checked
// against the file system first, so a folder that moved or went away is
// never mistaken for another. The table is bounded: when it is full it
// forgets plain files first and folders still there last, so that the
// folders that refs name keep resolving.

// Records the canonical path of a folder or node.
void host_entry_seen(dev_t device, ino_t node, const char* path, bool folder);

// The folder's current path, or B_ENTRY_NOT_FOUND. Volume roots are found
// without having been seen.
[[nodiscard]] status_t
host_entry_find(dev_t device, ino_t node, std::string* path);

// A folder moved: paths recorded below from now lie below to.
void host_entry_moved(const char* from, const char* to);

// How many nodes the table holds (8192 unless a test asks for fewer).
void host_entry_set_capacity(size_t capacity);

#endif
