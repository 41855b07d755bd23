#ifndef HOST_ELF_SECTIONS_H
#define HOST_ELF_SECTIONS_H

#include <SupportDefs.h>

// Finds a named section of a 64-bit little-endian ELF file read through
// `readAt` (which answers the bytes read at an offset). Answers the
// section's offset and size in the file; B_ENTRY_NOT_FOUND when the file
// has no such section, B_BAD_DATA when it is no ELF file or is damaged.
typedef ssize_t (
	*elf_read_func)(void* cookie, off_t offset, void* buffer, size_t size);

[[nodiscard]] status_t host_find_elf_section(elf_read_func readAt, void* cookie,
	const char* name, off_t* offset, size_t* size);

#endif
