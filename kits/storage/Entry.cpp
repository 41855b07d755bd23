/*
 * Names places in the file system in two ways: an entry_ref holds device, parent folder node and
 * leaf name, and a BEntry holds a canonical path. The SetTo() variants turn their input into a
 * path and end in _SetToPath(), while GetRef() and get_ref_for_path() go from a path to a ref. A
 * BEntry's fPath is set exactly when fCStatus is B_OK, and the methods check that status before
 * using the path. Rename() and MoveTo() work out a target and share _MoveTo(), which keeps fPath
 * in step with the disk.
 */
#include <Entry.h>

#include <stdlib.h>
#include <string.h>

#include <string>

#include <Directory.h>
#include <Path.h>

#include "host/EntryResolver.h"
#include "host/FileDescriptors.h"
#include "host/FileSystem.h"
#include "storage/StoragePrivate.h"


entry_ref::entry_ref() :
	device(-1),
	directory(-1),
	name(NULL)
{
}


entry_ref::entry_ref(dev_t dev, ino_t dir, const char* name) :
	device(dev),
	directory(dir),
	name(NULL)
{
	// A name that cannot be copied leaves the ref without one, as NULL does.
	(void)set_name(name);
}


entry_ref::entry_ref(const entry_ref& ref) :
	device(ref.device),
	directory(ref.directory),
	name(NULL)
{
	// A name that cannot be copied leaves the ref without one, as NULL does.
	(void)set_name(ref.name);
}


entry_ref::~entry_ref()
{
	free(name);
}


status_t
entry_ref::set_name(const char* newName)
{
	// The copy is made before the old name is freed, so newName may point into the name the ref
	// holds now.
	char* copy = NULL;
	if (newName != NULL) {
		copy = strdup(newName);
		if (copy == NULL)
			return B_NO_MEMORY;
	}
	free(name);
	name = copy;
	return B_OK;
}


bool
entry_ref::operator==(const entry_ref& ref) const
{
	if (device != ref.device || directory != ref.directory)
		return false;
	// Two refs without a name are equal; if only one lacks it, the pointers differ and so do the
	// refs.
	if (name == NULL || ref.name == NULL)
		return name == ref.name;
	return strcmp(name, ref.name) == 0;
}


bool
entry_ref::operator!=(const entry_ref& ref) const
{
	return !(*this == ref);
}


entry_ref&
entry_ref::operator=(const entry_ref& ref)
{
	if (this != &ref) {
		device = ref.device;
		directory = ref.directory;
		// A name that cannot be copied leaves the ref without one, as NULL
		// does.
		(void)set_name(ref.name);
	}
	return *this;
}


// Orders by device, then folder, then name, with a missing name before any other, in agreement
// with operator==. So (1, 5, NULL) comes before (1, 5, "a"), and both come before (1, 6, NULL).
bool
operator<(const entry_ref& a, const entry_ref& b)
{
	if (a.device != b.device)
		return a.device < b.device;
	if (a.directory != b.directory)
		return a.directory < b.directory;
	if (a.name == NULL || b.name == NULL)
		return a.name == NULL && b.name != NULL;
	return strcmp(a.name, b.name) < 0;
}


status_t
get_ref_for_path(const char* path, entry_ref* ref)
{
	if (ref == NULL)
		return B_BAD_VALUE;
	std::string canonical;
	// A symbolic link at the end of the path is not followed: the ref names the link.
	status_t status = storage_entry_path(path, false, &canonical);
	if (status != B_OK)
		return status;
	return storage_path_ref(canonical, ref);
}


// #pragma mark - BEntry


BEntry::BEntry() :
	fPath(NULL),
	fCStatus(B_NO_INIT)
{
}


BEntry::BEntry(const BDirectory* dir, const char* path, bool traverse) :
	fPath(NULL),
	fCStatus(B_NO_INIT)
{
	// InitCheck() keeps the outcome.
	(void)SetTo(dir, path, traverse);
}


BEntry::BEntry(const entry_ref* ref, bool traverse) :
	fPath(NULL),
	fCStatus(B_NO_INIT)
{
	// InitCheck() keeps the outcome.
	(void)SetTo(ref, traverse);
}


BEntry::BEntry(const char* path, bool traverse) :
	fPath(NULL),
	fCStatus(B_NO_INIT)
{
	// InitCheck() keeps the outcome.
	(void)SetTo(path, traverse);
}


BEntry::BEntry(const BEntry& entry) :
	BStatable(),
	fPath(NULL),
	fCStatus(B_NO_INIT)
{
	*this = entry;
}


BEntry::~BEntry()
{
	Unset();
}


status_t
BEntry::InitCheck() const
{
	return fCStatus;
}


bool
BEntry::Exists() const
{
	struct stat st;
	// The status is tested first because fPath is NULL without it. A link whose target is missing
	// still exists.
	return fCStatus == B_OK && host_stat(fPath, false, &st) == B_OK;
}


status_t
BEntry::GetStat(struct stat* st) const
{
	if (fCStatus != B_OK)
		return B_NO_INIT;
	if (st == NULL)
		return B_BAD_VALUE;
	return storage_stat(fPath, false, st);
}


status_t
BEntry::SetTo(const BDirectory* dir, const char* path, bool traverse)
{
	Unset();
	if (dir == NULL || dir->InitCheck() != B_OK || path == NULL)
		return fCStatus = B_BAD_VALUE;
	BEntry dirEntry;
	// The folder is asked for its path as of now, so a relative path resolves correctly even after
	// the folder was moved.
	status_t status = dir->GetEntry(&dirEntry);
	if (status != B_OK)
		return fCStatus = status;
	std::string canonical;
	status = storage_entry_path(dirEntry.fPath, path, traverse, &canonical);
	if (status != B_OK)
		return fCStatus = status;
	// Any link has been followed above if the caller wanted it, so the finished path is taken as
	// it is.
	return _SetToPath(canonical.c_str(), false);
}


status_t
BEntry::SetTo(const entry_ref* ref, bool traverse)
{
	Unset();
	std::string path;
	status_t status = storage_ref_path(ref, &path);
	if (status != B_OK)
		return fCStatus = status;
	return _SetToPath(path.c_str(), traverse);
}


status_t
BEntry::SetTo(const char* path, bool traverse)
{
	Unset();
	return _SetToPath(path, traverse);
}


void
BEntry::Unset()
{
	free(fPath);
	fPath = NULL;
	fCStatus = B_NO_INIT;
}


status_t
BEntry::GetRef(entry_ref* ref) const
{
	if (fCStatus != B_OK)
		return B_NO_INIT;
	if (ref == NULL)
		return B_BAD_VALUE;
	return storage_path_ref(fPath, ref);
}


status_t
BEntry::GetPath(BPath* path) const
{
	if (fCStatus != B_OK)
		return B_NO_INIT;
	if (path == NULL)
		return B_BAD_VALUE;
	return path->SetTo(fPath);
}


status_t
BEntry::GetParent(BEntry* entry) const
{
	if (fCStatus != B_OK)
		return B_NO_INIT;
	if (entry == NULL)
		return B_BAD_VALUE;
	if (strcmp(fPath, "/") == 0) {
		entry->Unset();
		return B_ENTRY_NOT_FOUND;
	}
	// The parent is a separate string before SetTo() frees any path, so an entry may be passed to
	// its own GetParent().
	std::string parent = storage_parent(fPath);
	return entry->SetTo(parent.c_str());
}


status_t
BEntry::GetParent(BDirectory* dir) const
{
	if (fCStatus != B_OK)
		return B_NO_INIT;
	if (dir == NULL)
		return B_BAD_VALUE;
	if (strcmp(fPath, "/") == 0) {
		dir->Unset();
		return B_ENTRY_NOT_FOUND;
	}
	std::string parent = storage_parent(fPath);
	// Unlike the BEntry variant this opens the parent, so it also fails when the folder cannot be
	// read.
	return dir->SetTo(parent.c_str());
}


status_t
BEntry::GetName(char* buffer) const
{
	if (buffer == NULL)
		return B_BAD_VALUE;
	if (fCStatus != B_OK) {
		buffer[0] = '\0';
		return B_NO_INIT;
	}
	std::string leaf = storage_leaf(fPath);
	// The root has no leaf name and is reported as "/".
	if (leaf.empty())
		leaf = "/";
	// The buffer must hold B_FILE_NAME_LENGTH bytes even for a short name, since strncpy() fills
	// the rest with zeros. It adds no terminator to a name that is too long, hence the next line.
	strncpy(buffer, leaf.c_str(), B_FILE_NAME_LENGTH - 1);
	buffer[B_FILE_NAME_LENGTH - 1] = '\0';
	return B_OK;
}


status_t
BEntry::Rename(const char* path, bool clobber)
{
	if (fCStatus != B_OK)
		return B_NO_INIT;
	if (path == NULL || path[0] == '\0')
		return B_BAD_VALUE;
	std::string target;
	// The new name is taken relative to the folder the entry is in: "/a/b" renamed to "c" becomes
	// "/a/c".
	status_t status = storage_entry_path(storage_parent(fPath), path, false,
		&target);
	if (status != B_OK)
		return status;
	return _MoveTo(target.c_str(), clobber);
}


status_t
BEntry::MoveTo(BDirectory* dir, const char* path, bool clobber)
{
	if (fCStatus != B_OK)
		return B_NO_INIT;
	if (dir == NULL || dir->InitCheck() != B_OK)
		return B_BAD_VALUE;
	std::string leaf = storage_leaf(fPath);
	// Without a path the entry keeps its name: "/a/b" moved to the folder "/c" becomes "/c/b".
	BEntry target(dir, path != NULL ? path : leaf.c_str());
	if (target.InitCheck() != B_OK)
		return target.InitCheck();
	return _MoveTo(target.fPath, clobber);
}


status_t
BEntry::Remove()
{
	if (fCStatus != B_OK)
		return B_NO_INIT;
	// The object keeps its path and status after a removal; Exists() is what tells that the entry
	// is gone.
	return host_remove(fPath);
}


bool
BEntry::operator==(const BEntry& item) const
{
	// Two entries that are not set are equal whatever their error codes, and a set one never
	// equals an unset one.
	if (fCStatus != B_OK || item.fCStatus != B_OK)
		return fCStatus != B_OK && item.fCStatus != B_OK;
	// Paths are compared, not nodes, so two hard links to one file are different entries.
	return strcmp(fPath, item.fPath) == 0;
}


bool
BEntry::operator!=(const BEntry& item) const
{
	return !(*this == item);
}


BEntry&
BEntry::operator=(const BEntry& item)
{
	if (this != &item) {
		Unset();
		// The path is canonical already and is copied without resolving it again. An unset source
		// passes on its error code.
		if (item.fCStatus == B_OK) {
			fPath = strdup(item.fPath);
			fCStatus = fPath != NULL ? B_OK : B_NO_MEMORY;
		} else
			fCStatus = item.fCStatus;
	}
	return *this;
}


status_t
BEntry::set_stat(struct stat& st, uint32 what)
{
	if (fCStatus != B_OK)
		return B_NO_INIT;
	// An entry holds no open descriptor, so -1 is passed and the path says what to change.
	return host_set_stat(-1, fPath, st, storage_host_stat_fields(what));
}


// Callers must have called Unset() first: fPath is overwritten here without being freed.
status_t
BEntry::_SetToPath(const char* path, bool traverse)
{
	std::string canonical;
	status_t status = storage_entry_path(path, traverse, &canonical);
	if (status != B_OK)
		return fCStatus = status;
	// Remember the folder, so that refs made from this entry resolve; one
	// that cannot be seen is not remembered, and the entry works without.
	struct stat st;
	(void)storage_stat(storage_parent(canonical), false, &st);
	fPath = strdup(canonical.c_str());
	return fCStatus = fPath != NULL ? B_OK : B_NO_MEMORY;
}


status_t
BEntry::_MoveTo(const char* target, bool clobber)
{
	struct stat st;
	// The type is read before the rename, as nothing is left at the old path afterwards. A missing
	// entry fails here, even if the target is its own path.
	status_t status = host_stat(fPath, false, &st);
	if (status != B_OK)
		return status;
	if (strcmp(target, fPath) == 0)
		return B_OK;
	status = host_rename(fPath, target, clobber);
	if (status != B_OK)
		return status;
	// The resolver finds folders by device and node, so it is told where a moved folder now is;
	// other kinds of entry need no such notice.
	if (S_ISDIR(st.st_mode))
		host_entry_moved(fPath, target);
	char* copy = strdup(target);
	if (copy == NULL)
		return B_NO_MEMORY;
	// From here on the entry follows the move and names the new place.
	free(fPath);
	fPath = copy;
	return B_OK;
}
