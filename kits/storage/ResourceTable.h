#ifndef STORAGE_RESOURCE_TABLE_H
#define STORAGE_RESOURCE_TABLE_H

#include <string>
#include <vector>

#include <SupportDefs.h>

namespace BPrivate {

// The resources of a program or add-on file: a table kept in the ELF
// section kResourceSection, written at build time by the resource compiler
// and read by BResources. All numbers are little-endian 32-bit:
//   "TLRS", version (1), count,
//   count entries of: type, id, name offset, name length, data offset,
//                     data length (offsets from the table's start),
//   then the names (no terminator) and the data.
extern const char* const kResourceSection;

struct ResourceEntry {
	uint32 type = 0;
	int32 id = 0;
	std::string name;
	std::string data;
};

// The table's bytes for these entries.
std::string build_resource_table(const std::vector<ResourceEntry>& entries);

// Reads a table; B_BAD_DATA for anything damaged or out of bounds, and
// then `entries` is left empty.
[[nodiscard]] status_t parse_resource_table(const char* bytes, size_t length,
	std::vector<ResourceEntry>& entries);

} // namespace BPrivate

#endif
