/*
 * Finds a section by name, reading through the caller's callback: first the file header, then the
 * table of section names, then one section header after another until a name matches. No state is
 * kept, and the results are written only on a match.
 */
#include "host/ElfSections.h"

#include <elf.h>
#include <string.h>

#include <string>

namespace {

const size_t kMaxSections = 65535;
const size_t kMaxNames = 1 << 20;


bool
read_exactly(elf_read_func readAt, void* cookie, off_t offset, void* buffer,
	size_t size)
{
	// A short read counts as a failure, just like a negative result.
	return readAt(cookie, offset, buffer, size) == (ssize_t)size;
}

} // namespace


status_t
host_find_elf_section(elf_read_func readAt, void* cookie, const char* name,
	off_t* _offset, size_t* _size)
{
	Elf64_Ehdr header;
	// The last test also rejects a file without sections, as 0 >= 0 holds.
	if (!read_exactly(readAt, cookie, 0, &header, sizeof(header))
		|| memcmp(header.e_ident, ELFMAG, SELFMAG) != 0
		|| header.e_ident[EI_CLASS] != ELFCLASS64
		|| header.e_ident[EI_DATA] != ELFDATA2LSB
		|| header.e_shentsize != sizeof(Elf64_Shdr)
		|| header.e_shnum > kMaxSections || header.e_shstrndx >= header.e_shnum)
		return B_BAD_DATA;

	Elf64_Shdr names;
	if (!read_exactly(readAt, cookie,
			header.e_shoff + (off_t)header.e_shstrndx * sizeof(Elf64_Shdr),
			&names, sizeof(names))
		|| names.sh_size > kMaxNames)
		return B_BAD_DATA;
	// The string's own terminator ends the last name even if the table lacks one, so strcmp below
	// stays inside it.
	std::string table(names.sh_size, '\0');
	if (!read_exactly(readAt, cookie, names.sh_offset, &table[0], table.size()))
		return B_BAD_DATA;

	for (size_t i = 0; i < header.e_shnum; i++) {
		Elf64_Shdr section;
		if (!read_exactly(readAt, cookie,
				header.e_shoff + (off_t)i * sizeof(Elf64_Shdr), &section,
				sizeof(section)))
			return B_BAD_DATA;
		if (section.sh_name >= table.size())
			continue;
		if (strcmp(table.c_str() + section.sh_name, name) != 0)
			continue;
		// Such a section takes no bytes in the file, so there is no data to point to.
		if (section.sh_type == SHT_NOBITS)
			return B_BAD_DATA;
		*_offset = section.sh_offset;
		*_size = section.sh_size;
		return B_OK;
	}
	return B_ENTRY_NOT_FOUND;
}
