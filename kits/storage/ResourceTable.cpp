/*
 * Converts resource entries to and from one flat byte table. The builder writes a header,
 * fixed-size records and then a tail of names and data; the parser checks each record's offsets
 * against the table length before copying anything out. Both sides share the size constants and
 * the little-endian helpers, so a layout change must be made in both.
 */
#include "storage/ResourceTable.h"

#include <string.h>

namespace BPrivate {

const char* const kResourceSection = ".tl_resources";

namespace {

const char kMagic[4] = {'T', 'L', 'R', 'S'};
const uint32 kVersion = 1;
const size_t kHeaderSize = 12;
const size_t kEntrySize = 24;
// A program's icons and strings; anything larger is damage.
const uint32 kMaxEntries = 4096;


void
put32(std::string& out, uint32 value)
{
	for (int i = 0; i < 4; i++)
		out += (char)((value >> (8 * i)) & 0xff);
}


// Unsigned bytes avoid sign extension, and the cast on the top byte keeps values of 128 and above
// from overflowing a signed shift.
uint32
get32(const char* at)
{
	const unsigned char* bytes = (const unsigned char*)at;
	return bytes[0] | (bytes[1] << 8) | (bytes[2] << 16)
		| ((uint32)bytes[3] << 24);
}


bool
in_bounds(uint32 offset, uint32 length, size_t total)
{
	// The offset is tested first so that the subtraction can't wrap; adding offset and length in
	// 32 bits could.
	return offset <= total && length <= total - offset;
}

} // namespace


std::string
build_resource_table(const std::vector<ResourceEntry>& entries)
{
	std::string table(kMagic, 4);
	put32(table, kVersion);
	put32(table, (uint32)entries.size());

	// The tail starts after all records: one entry named "ab" with 3 data bytes puts the name at
	// 12 + 24 = 36 and the data at 38.
	uint32 offset = kHeaderSize + kEntrySize * entries.size();
	std::string tail;
	for (const ResourceEntry& entry : entries) {
		put32(table, entry.type);
		put32(table, (uint32)entry.id);
		put32(table, offset + tail.size());
		put32(table, entry.name.size());
		tail += entry.name;
		put32(table, offset + tail.size());
		put32(table, entry.data.size());
		tail += entry.data;
	}
	return table + tail;
}


status_t
parse_resource_table(const char* bytes, size_t length,
	std::vector<ResourceEntry>& entries)
{
	entries.clear();
	if (bytes == NULL || length < kHeaderSize || memcmp(bytes, kMagic, 4) != 0
		|| get32(bytes + 4) != kVersion)
		return B_BAD_DATA;
	uint32 count = get32(bytes + 8);
	// The cap comes first and bounds the product, and the length test precedes the allocation
	// below.
	if (count > kMaxEntries || kHeaderSize + kEntrySize * count > length)
		return B_BAD_DATA;

	// Filled aside and swapped in at the end, so a bad later record leaves the caller's vector
	// empty, not half filled.
	std::vector<ResourceEntry> parsed(count);
	for (uint32 i = 0; i < count; i++) {
		const char* at = bytes + kHeaderSize + kEntrySize * i;
		uint32 nameOffset = get32(at + 8);
		uint32 nameLength = get32(at + 12);
		uint32 dataOffset = get32(at + 16);
		uint32 dataLength = get32(at + 20);
		if (!in_bounds(nameOffset, nameLength, length)
			|| !in_bounds(dataOffset, dataLength, length))
			return B_BAD_DATA;
		parsed[i].type = get32(at);
		parsed[i].id = (int32)get32(at + 4);
		parsed[i].name.assign(bytes + nameOffset, nameLength);
		parsed[i].data.assign(bytes + dataOffset, dataLength);
	}
	entries.swap(parsed);
	return B_OK;
}

} // namespace BPrivate
