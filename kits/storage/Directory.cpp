/*
 * Opens a folder as a node and reads its entries through a host listing. Each SetTo() drops the
 * old state, lets BNode open the folder and passes the result to _Opened(), which records device
 * and node and opens the listing. One listing position is shared by GetNextEntry(), GetNextRef(),
 * CountEntries() and Rewind(), so these calls affect each other. Methods that need the folder's
 * path ask _CurrentPath(), since the folder may have moved after it was opened.
 */
#include <Directory.h>

#include <stdlib.h>
#include <string.h>

#include <string>

#include <Entry.h>
#include <File.h>
#include <Path.h>

#include "host/EntryResolver.h"
#include "host/FileDescriptors.h"
#include "host/FileSystem.h"
#include "host/VolumeTable.h"
#include "storage/StoragePrivate.h"

namespace {

const int kDirectoryFlags = kHostOpenRead | kHostOpenFolder;

} // namespace


BDirectory::BDirectory() :
	fListing(NULL),
	fDevice(-1),
	fNode(-1)
{
}


BDirectory::BDirectory(const BDirectory& dir) :
	BNode(),
	fListing(NULL),
	fDevice(-1),
	fNode(-1)
{
	*this = dir;
}


BDirectory::BDirectory(const entry_ref* ref) :
	BDirectory()
{
	// InitCheck() keeps the outcome.
	(void)SetTo(ref);
}


BDirectory::BDirectory(const node_ref* nref) :
	BDirectory()
{
	// InitCheck() keeps the outcome.
	(void)SetTo(nref);
}


BDirectory::BDirectory(const BEntry* entry) :
	BDirectory()
{
	// InitCheck() keeps the outcome.
	(void)SetTo(entry);
}


BDirectory::BDirectory(const char* path) :
	BDirectory()
{
	// InitCheck() keeps the outcome.
	(void)SetTo(path);
}


BDirectory::BDirectory(const BDirectory* dir, const char* path) :
	BDirectory()
{
	// InitCheck() keeps the outcome.
	(void)SetTo(dir, path);
}


BDirectory::~BDirectory()
{
	Unset();
}


status_t
BDirectory::SetTo(const entry_ref* ref)
{
	Unset();
	return _Opened(_SetTo(ref, true, kDirectoryFlags));
}


status_t
BDirectory::SetTo(const node_ref* nref)
{
	Unset();
	std::string path;
	// A node_ref carries no path, so one is looked up first. If that fails, the status has to be
	// stored by hand, because _Opened() is not reached.
	status_t status = storage_node_path(nref, &path);
	if (status != B_OK) {
		_SetStatus(status);
		return status;
	}
	return _Opened(_SetTo(path.c_str(), true, kDirectoryFlags));
}


status_t
BDirectory::SetTo(const BEntry* entry)
{
	Unset();
	return _Opened(_SetTo(entry, true, kDirectoryFlags));
}


status_t
BDirectory::SetTo(const char* path)
{
	Unset();
	return _Opened(_SetTo(path, true, kDirectoryFlags));
}


status_t
BDirectory::SetTo(const BDirectory* dir, const char* path)
{
	Unset();
	return _Opened(_SetTo(dir, path, true, kDirectoryFlags));
}


void
BDirectory::Unset()
{
	// The listing was opened from the node's descriptor, so it is closed before BNode::Unset()
	// gives up the node.
	if (fListing != NULL)
		host_folder_close((host_folder*)fListing);
	fListing = NULL;
	fDevice = -1;
	fNode = -1;
	BNode::Unset();
}


status_t
BDirectory::GetEntry(BEntry* entry) const
{
	if (entry == NULL)
		return B_BAD_VALUE;
	entry->Unset();
	if (InitCheck() != B_OK)
		return B_NO_INIT;
	// _CurrentPath() hands over a malloc'ed string, set only on success, which the caller frees.
	char* path;
	status_t status = _CurrentPath(&path);
	if (status != B_OK)
		return status;
	status = entry->SetTo(path);
	free(path);
	return status;
}


bool
BDirectory::IsRootDirectory() const
{
	if (InitCheck() != B_OK)
		return false;
	host_volume volume;
	// The top folder of any known volume counts as a root, not just "/". The path is compared only
	// when the device has no volume record.
	if (host_volume_find(fDevice, &volume) == B_OK)
		return volume.rootNode == fNode;
	return strcmp(_Path(), "/") == 0;
}


status_t
BDirectory::FindEntry(const char* path, BEntry* entry, bool traverse) const
{
	if (entry == NULL)
		return B_BAD_VALUE;
	if (path == NULL) {
		entry->Unset();
		return B_BAD_VALUE;
	}
	status_t status = entry->SetTo(this, path, traverse);
	if (status != B_OK)
		return status;
	// SetTo() can succeed for a name that is not there, as when a file is about to be created, so
	// existence is checked separately.
	if (!entry->Exists()) {
		entry->Unset();
		return B_ENTRY_NOT_FOUND;
	}
	return B_OK;
}


bool
BDirectory::Contains(const char* path, int32 nodeFlags) const
{
	if (path == NULL || InitCheck() != B_OK)
		return false;
	BEntry entry(this, path);
	return Contains(&entry, nodeFlags);
}


bool
BDirectory::Contains(const BEntry* entry, int32 nodeFlags) const
{
	if (entry == NULL || !entry->Exists() || InitCheck() != B_OK)
		return false;
	BPath entryPath;
	char* path;
	if (entry->GetPath(&entryPath) != B_OK || _CurrentPath(&path) != B_OK)
		return false;
	std::string folder(path);
	free(path);
	// The closing slash keeps the prefix test to whole names: "/a/b/" matches "/a/b/c" and deeper
	// entries, but neither "/a/bc" nor the folder "/a/b" itself. The root already ends in one.
	if (folder != "/")
		folder += '/';
	if (strncmp(entryPath.Path(), folder.c_str(), folder.size()) != 0)
		return false;

	struct stat st;
	if (host_stat(entryPath.Path(), false, &st) != B_OK)
		return false;
	// The link itself is judged, not its target. Whatever is neither a folder nor a symbolic link,
	// a device or a socket for instance, counts as a file.
	int32 flavor = S_ISDIR(st.st_mode) ? B_DIRECTORY_NODE
		: S_ISLNK(st.st_mode)		   ? B_SYMLINK_NODE
									   : B_FILE_NODE;
	return (nodeFlags & flavor) != 0;
}


status_t
BDirectory::GetNextEntry(BEntry* entry, bool traverse)
{
	if (entry == NULL)
		return B_BAD_VALUE;
	const char* name;
	// This moves the shared position on by one entry; the end of the listing also arrives here as
	// an error status, which leaves the entry unset.
	status_t status = _NextName(&name);
	if (status != B_OK) {
		entry->Unset();
		return status;
	}
	return entry->SetTo(this, name, traverse);
}


status_t
BDirectory::GetNextRef(entry_ref* ref)
{
	if (ref == NULL)
		return B_BAD_VALUE;
	const char* name;
	status_t status = _NextName(&name);
	if (status != B_OK)
		return status;
	// The folder's own device and node identify the parent, so no path has to be looked up for a
	// ref.
	ref->device = fDevice;
	ref->directory = fNode;
	return ref->set_name(name);
}


status_t
BDirectory::Rewind()
{
	if (InitCheck() != B_OK)
		return B_FILE_ERROR;
	host_folder_rewind((host_folder*)fListing);
	return B_OK;
}


int32
BDirectory::CountEntries()
{
	// Counting walks the listing from its start and rewinds it afterwards, so a caller in the
	// middle of GetNextEntry() begins again at the first entry.
	if (Rewind() != B_OK)
		return B_FILE_ERROR;
	int32 count = 0;
	const char* name;
	while (_NextName(&name) == B_OK)
		count++;
	// Rewinding an open folder cannot fail.
	(void)Rewind();
	return count;
}


status_t
BDirectory::CreateDirectory(const char* path, BDirectory* dir)
{
	if (InitCheck() != B_OK)
		return B_NO_INIT;
	BEntry entry(this, path);
	status_t status = entry.InitCheck();
	if (status != B_OK)
		return status;
	BPath newPath;
	status = entry.GetPath(&newPath);
	if (status != B_OK)
		return status;
	status = host_make_folder(newPath.Path(), 0777);
	if (status != B_OK)
		return status;
	// The folder exists by now and stays even if opening it through dir fails.
	return dir != NULL ? dir->SetTo(newPath.Path()) : B_OK;
}


status_t
BDirectory::CreateFile(const char* path, BFile* file, bool failIfExists)
{
	if (InitCheck() != B_OK)
		return B_NO_INIT;
	// Without failIfExists an existing file is opened and loses its contents.
	uint32 openMode = B_READ_WRITE | B_CREATE_FILE | B_ERASE_FILE
		| (failIfExists ? B_FAIL_IF_EXISTS : 0);
	// When the caller wants no file back, this one does the creating and is closed on return.
	BFile local;
	BFile* target = file != NULL ? file : &local;
	return target->SetTo(this, path, openMode);
}


BDirectory&
BDirectory::operator=(const BDirectory& dir)
{
	if (this != &dir) {
		// The copy opens a listing of its own; sharing the pointer would make both objects close
		// it.
		Unset();
		BNode::operator=(dir);
		// InitCheck() keeps the outcome.
		(void)_Opened(InitCheck());
	}
	return *this;
}


// Completes each SetTo() and assignment; a failed status passed in goes straight to the clean-up.
// A folder that cannot be examined or listed is not left half open: Unset() clears everything, and
// the status is stored after it because Unset() would wipe it.
status_t
BDirectory::_Opened(status_t status)
{
	if (status == B_OK) {
		struct stat st;
		status = GetStat(&st);
		if (status == B_OK) {
			fDevice = st.st_dev;
			fNode = st.st_ino;
			host_folder* listing;
			status = host_folder_open(_Descriptor(), &listing);
			if (status == B_OK)
				fListing = listing;
		}
	}
	if (status != B_OK) {
		Unset();
		_SetStatus(status);
	}
	return status;
}


status_t
BDirectory::_NextName(const char** name)
{
	if (InitCheck() != B_OK)
		return B_FILE_ERROR;
	return host_folder_next((host_folder*)fListing, name);
}


// The folder's path now: the one it was opened by, unless the folder has
// moved since (a volume renamed, say), in which case it is looked up anew.
status_t
BDirectory::_CurrentPath(char** path) const
{
	// The opening path is used only if it still leads to a folder with the same node and device.
	// Had the folder been moved and another made in its place, the node number would differ and
	// the search by device and node would take over.
	struct stat st;
	if (host_stat(_Path(), false, &st) == B_OK && S_ISDIR(st.st_mode)
		&& st.st_ino == fNode
		&& host_device_for_path(_Path(), &st) == fDevice) {
		*path = strdup(_Path());
		return *path != NULL ? B_OK : B_NO_MEMORY;
	}
	std::string current;
	status_t status = host_entry_find(fDevice, fNode, &current);
	if (status != B_OK)
		return status;
	*path = strdup(current.c_str());
	return *path != NULL ? B_OK : B_NO_MEMORY;
}
