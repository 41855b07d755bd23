#ifndef HOST_ATTRIBUTES_H
#define HOST_ATTRIBUTES_H

#include <string>
#include <vector>

#include <SupportDefs.h>

// Typed attributes over Linux extended attributes. An attribute "name" is
// the extended attribute "user.name"; its value is the type code as four
// little-endian bytes followed by the data. A value of fewer than four
// bytes (written by something else) reads as kHostRawType data.
//
// The descriptor may be one opened for path operations only (O_PATH).
// Errors: B_ENTRY_NOT_FOUND for a missing attribute, B_UNSUPPORTED for a
// file system without user attributes, else the errno mapping.

// The type of data that carry no type code of their own: 'RAWT'.
const type_code kHostRawType = 0x52415754;

ssize_t host_attr_read(int fd, const char* name, off_t offset, void* buffer,
	size_t size);
// offset 0 replaces the data; a larger offset keeps the data before it and
// fills a gap with zeros.
ssize_t host_attr_write(int fd, const char* name, type_code type, off_t offset,
	const void* buffer, size_t size);
[[nodiscard]] status_t
host_attr_stat(int fd, const char* name, type_code* type, off_t* size);
[[nodiscard]] status_t host_attr_remove(int fd, const char* name);
// The attribute names (without "user."), in the file system's order.
[[nodiscard]] status_t host_attr_list(int fd, std::vector<std::string>* names);

// Whether the file system holding path takes user attributes.
bool host_attr_supported(const char* path);

#endif
