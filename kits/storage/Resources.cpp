/*
 * Loads the resource table of a program file into memory once and answers lookups from that copy.
 * SetTo() finds the ELF section, reads it whole and has it parsed; fTable is set only when all of
 * that succeeds, so it is non-NULL exactly when the status is B_OK. Lookups by type with id or
 * name go through _Find(), while two GetResourceInfo() forms walk by index. Data and name pointers
 * given to callers belong to the table and die with the next SetTo(), Unset() or destruction.
 */
#include <Resources.h>

#include <string.h>

#include <vector>

#include <File.h>

#include "host/ElfSections.h"
#include "storage/ResourceTable.h"

using BPrivate::ResourceEntry;

namespace {

// A program's icons and strings; a larger section is damage.
const size_t kMaxTableSize = 16 * 1024 * 1024;


// Adapts BFile to the callback that the ELF lookup takes; the cookie must be a BFile.
ssize_t
read_file_at(void* cookie, off_t offset, void* buffer, size_t size)
{
	return static_cast<BFile*>(cookie)->ReadAt(offset, buffer, size);
}

} // namespace


// The class only declares this type, so the definition must precede the code here that deletes or
// walks fTable.
struct BResources::Table {
	std::vector<ResourceEntry> entries;
};


BResources::BResources() :
	fTable(NULL),
	fStatus(B_NO_INIT)
{
}


BResources::BResources(const BFile* file, bool clobber) :
	fTable(NULL),
	fStatus(B_NO_INIT)
{
	// InitCheck() keeps the outcome.
	(void)SetTo(file, clobber);
}


BResources::~BResources()
{
	Unset();
}


// The old table is dropped before any check, so a failed call leaves no resources loaded. Asking
// to clobber is refused with B_UNSUPPORTED.
status_t
BResources::SetTo(const BFile* file, bool clobber)
{
	Unset();
	if (file == NULL || file->InitCheck() != B_OK)
		return fStatus = B_BAD_VALUE;
	if (clobber)
		return fStatus = B_UNSUPPORTED;

	// Our own descriptor: reading moves no position of the caller's file.
	BFile reader(*file);
	if (reader.InitCheck() != B_OK || !reader.IsReadable())
		return fStatus = B_BAD_VALUE;

	off_t offset;
	size_t size;
	status_t status = host_find_elf_section(read_file_at, &reader,
		BPrivate::kResourceSection, &offset, &size);
	if (status != B_OK)
		return fStatus = status;
	// Checked before the buffer is allocated, since the size comes from the file.
	if (size > kMaxTableSize)
		return fStatus = B_BAD_DATA;

	std::string bytes(size, '\0');
	// A short read counts as damage, like an error. An empty section skips the read and is then
	// rejected by the parser, which needs at least the 12 header bytes.
	if (size > 0 && reader.ReadAt(offset, &bytes[0], size) != (ssize_t)size)
		return fStatus = B_BAD_DATA;
	Table* table = new Table;
	status = BPrivate::parse_resource_table(bytes.data(), bytes.size(),
		table->entries);
	if (status != B_OK) {
		delete table;
		return fStatus = status;
	}
	fTable = table;
	return fStatus = B_OK;
}


void
BResources::Unset()
{
	delete fTable;
	fTable = NULL;
	fStatus = B_NO_INIT;
}


status_t
BResources::InitCheck() const
{
	return fStatus;
}


// Linear search in table order: if a type and id occur twice, the first entry wins.
const ResourceEntry*
BResources::_Find(type_code type, int32 id) const
{
	if (fTable == NULL)
		return NULL;
	for (const ResourceEntry& entry : fTable->entries) {
		if (entry.type == type && entry.id == id)
			return &entry;
	}
	return NULL;
}


const ResourceEntry*
BResources::_Find(type_code type, const char* name) const
{
	if (fTable == NULL || name == NULL)
		return NULL;
	for (const ResourceEntry& entry : fTable->entries) {
		// Compares the full stored length, so a name holding a NUL byte never matches.
		if (entry.type == type && entry.name == name)
			return &entry;
	}
	return NULL;
}


// An empty resource still yields a non-NULL pointer with size 0, so NULL means not found; outSize
// is then left unwritten.
const void*
BResources::LoadResource(type_code type, int32 id, size_t* outSize)
{
	const ResourceEntry* entry = _Find(type, id);
	if (entry == NULL)
		return NULL;
	if (outSize != NULL)
		*outSize = entry->data.size();
	return entry->data.data();
}


const void*
BResources::LoadResource(type_code type, const char* name, size_t* outSize)
{
	const ResourceEntry* entry = _Find(type, name);
	if (entry == NULL)
		return NULL;
	if (outSize != NULL)
		*outSize = entry->data.size();
	return entry->data.data();
}


bool
BResources::HasResource(type_code type, int32 id)
{
	return _Find(type, id) != NULL;
}


bool
BResources::HasResource(type_code type, const char* name)
{
	return _Find(type, name) != NULL;
}


bool
BResources::GetResourceInfo(int32 index, type_code* typeFound, int32* idFound,
	const char** nameFound, size_t* lengthFound)
{
	// The negative test must come before the cast, which would turn -1 into a huge position.
	if (fTable == NULL || index < 0 || (size_t)index >= fTable->entries.size())
		return false;
	const ResourceEntry& entry = fTable->entries[index];
	if (typeFound != NULL)
		*typeFound = entry.type;
	if (idFound != NULL)
		*idFound = entry.id;
	if (nameFound != NULL)
		*nameFound = entry.name.c_str();
	if (lengthFound != NULL)
		*lengthFound = entry.data.size();
	return true;
}


bool
BResources::GetResourceInfo(type_code type, int32 index, int32* idFound,
	const char** nameFound, size_t* lengthFound)
{
	if (fTable == NULL || index < 0)
		return false;
	for (const ResourceEntry& entry : fTable->entries) {
		// The type test short-circuits, so index counts down only on entries of the wanted type.
		// With types A, B, A and index 1, the first A lowers it to 0, B leaves it alone and the
		// second A is reported.
		if (entry.type != type || index-- > 0)
			continue;
		if (idFound != NULL)
			*idFound = entry.id;
		if (nameFound != NULL)
			*nameFound = entry.name.c_str();
		if (lengthFound != NULL)
			*lengthFound = entry.data.size();
		return true;
	}
	return false;
}


// The number here is a resource id, not a position as in the overload above.
bool
BResources::GetResourceInfo(type_code type, int32 id, const char** nameFound,
	size_t* lengthFound)
{
	const ResourceEntry* entry = _Find(type, id);
	if (entry == NULL)
		return false;
	if (nameFound != NULL)
		*nameFound = entry->name.c_str();
	if (lengthFound != NULL)
		*lengthFound = entry->data.size();
	return true;
}


// With several entries of the same type and name, only the first one's id can be learned here;
// walking by index reaches the others.
bool
BResources::GetResourceInfo(type_code type, const char* name, int32* idFound,
	size_t* lengthFound)
{
	const ResourceEntry* entry = _Find(type, name);
	if (entry == NULL)
		return false;
	if (idFound != NULL)
		*idFound = entry->id;
	if (lengthFound != NULL)
		*lengthFound = entry->data.size();
	return true;
}
