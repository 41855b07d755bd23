/*
 * Gives access to a file system node through an open host descriptor: its stat data, lock and
 * attributes. The SetTo() overloads for refs, entries and folders reduce their argument to a path,
 * and _SetTo() with a path does the opening for all of them. fFd, fPath and fCStatus change
 * together: while the status is B_OK the other two are valid, and Unset() releases both. Copies
 * duplicate the descriptor, so each object closes its own.
 */
#include <Node.h>

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include <Directory.h>
#include <Entry.h>
#include <Path.h>

#include "host/Attributes.h"
#include "host/EntryResolver.h"
#include "host/FileDescriptors.h"
#include "host/FileSystem.h"
#include "storage/StoragePrivate.h"


// The pair -1, -1 stands for no node.
node_ref::node_ref() :
	device(-1),
	node(-1)
{
}


node_ref::node_ref(dev_t dev, ino_t node) :
	device(dev),
	node(node)
{
}


node_ref::node_ref(const node_ref& ref) :
	device(ref.device),
	node(ref.node)
{
}


bool
node_ref::operator==(const node_ref& ref) const
{
	return device == ref.device && node == ref.node;
}


bool
node_ref::operator!=(const node_ref& ref) const
{
	return !(*this == ref);
}


// Orders by device first and by node only within one device, so (1, 9) comes before (2, 3). It
// agrees with operator==, as a key of an ordered map must.
bool
node_ref::operator<(const node_ref& ref) const
{
	if (device != ref.device)
		return device < ref.device;
	return node < ref.node;
}


node_ref&
node_ref::operator=(const node_ref& ref)
{
	device = ref.device;
	node = ref.node;
	return *this;
}


// #pragma mark - BNode


BNode::BNode() :
	fFd(-1),
	fPath(NULL),
	fCStatus(B_NO_INIT),
	fAttrCookie(0),
	fLocked(false)
{
}


// The delegated constructor sets fFd to -1 and fPath to NULL first. SetTo() begins with Unset(),
// which would otherwise close and free random values. The other constructors follow the same
// order.
BNode::BNode(const entry_ref* ref) :
	BNode()
{
	// InitCheck() keeps the outcome.
	(void)SetTo(ref);
}


BNode::BNode(const BEntry* entry) :
	BNode()
{
	// InitCheck() keeps the outcome.
	(void)SetTo(entry);
}


BNode::BNode(const char* path) :
	BNode()
{
	// InitCheck() keeps the outcome.
	(void)SetTo(path);
}


BNode::BNode(const BDirectory* dir, const char* path) :
	BNode()
{
	// InitCheck() keeps the outcome.
	(void)SetTo(dir, path);
}


// The members need their empty values before the assignment, because operator=() starts by
// releasing what they hold.
BNode::BNode(const BNode& node) :
	BStatable(),
	fFd(-1),
	fPath(NULL),
	fCStatus(B_NO_INIT),
	fAttrCookie(0),
	fLocked(false)
{
	*this = node;
}


BNode::~BNode()
{
	Unset();
}


status_t
BNode::InitCheck() const
{
	return fCStatus;
}


status_t
BNode::GetStat(struct stat* st) const
{
	if (fCStatus != B_OK)
		return B_NO_INIT;
	if (st == NULL)
		return B_BAD_VALUE;
	status_t status = host_fd_stat(fFd, st);
	// The host's figures are adjusted for the path, so callers should use GetStat() rather than
	// query the descriptor themselves.
	if (status == B_OK)
		storage_adjust_stat(fPath, st);
	return status;
}


// A node names what it is opened on, a link included: only a BFile or a
// BDirectory follows a link at the leaf.
static const int kNodeFlags = kHostOpenNode;

status_t
BNode::SetTo(const entry_ref* ref)
{
	return _SetTo(ref, false, kNodeFlags);
}


status_t
BNode::SetTo(const BEntry* entry)
{
	return _SetTo(entry, false, kNodeFlags);
}


status_t
BNode::SetTo(const char* path)
{
	return _SetTo(path, false, kNodeFlags);
}


status_t
BNode::SetTo(const BDirectory* dir, const char* path)
{
	return _SetTo(dir, path, false, kNodeFlags);
}


void
BNode::Unset()
{
	// 0 is a valid descriptor; only negative values mean that none is open.
	if (fFd >= 0)
		host_fd_close(fFd);
	fFd = -1;
	free(fPath);
	fPath = NULL;
	fCStatus = B_NO_INIT;
	fAttrCookie = 0;
	fLocked = false;
}


status_t
BNode::Lock()
{
	if (fCStatus != B_OK)
		return fCStatus;
	// fLocked records only the lock taken through this object. A second Lock() gets B_BUSY without
	// asking the host, and Unlock() without a lock gets B_BAD_VALUE.
	if (fLocked)
		return B_BUSY;
	status_t status = host_fd_lock(fFd);
	if (status == B_OK)
		fLocked = true;
	return status;
}


status_t
BNode::Unlock()
{
	if (fCStatus != B_OK)
		return fCStatus;
	if (!fLocked)
		return B_BAD_VALUE;
	status_t status = host_fd_unlock(fFd);
	if (status == B_OK)
		fLocked = false;
	return status;
}


status_t
BNode::Sync()
{
	if (fCStatus != B_OK)
		return B_FILE_ERROR;
	return host_fd_sync(fFd);
}


ssize_t
BNode::WriteAttr(const char* name, type_code type, off_t offset,
	const void* buffer, size_t length)
{
	if (fCStatus != B_OK)
		return B_FILE_ERROR;
	return host_attr_write(fFd, name, type, offset, buffer, length);
}


// The type asked for is ignored. A caller that cares compares it through GetAttrInfo() first, as
// BNodeInfo::GetType() does.
ssize_t
BNode::ReadAttr(const char* name, type_code /*type*/, off_t offset,
	void* buffer, size_t length) const
{
	if (fCStatus != B_OK)
		return B_FILE_ERROR;
	return host_attr_read(fFd, name, offset, buffer, length);
}


status_t
BNode::RemoveAttr(const char* name)
{
	if (fCStatus != B_OK)
		return B_FILE_ERROR;
	return host_attr_remove(fFd, name);
}


status_t
BNode::RenameAttr(const char* oldName, const char* newName)
{
	if (fCStatus != B_OK)
		return B_FILE_ERROR;
	if (oldName == NULL || newName == NULL)
		return B_BAD_VALUE;
	attr_info info;
	// Looked up before the names are compared, so renaming a missing attribute to itself still
	// reports the error.
	status_t status = GetAttrInfo(oldName, &info);
	if (status != B_OK)
		return status;
	if (strcmp(oldName, newName) == 0)
		return B_OK;
	std::vector<char> data(info.size);
	ssize_t read = host_attr_read(fFd, oldName, 0, data.data(), data.size());
	if (read < 0)
		return read;
	// The old attribute is removed only after the new one is written, so a failed write does not
	// lose the value. If the removal fails, both names remain.
	ssize_t written = host_attr_write(fFd, newName, info.type, 0, data.data(),
		read);
	if (written < 0)
		return written;
	return host_attr_remove(fFd, oldName);
}


status_t
BNode::GetAttrInfo(const char* name, attr_info* info) const
{
	if (fCStatus != B_OK)
		return B_FILE_ERROR;
	if (info == NULL)
		return B_BAD_VALUE;
	type_code type;
	off_t size;
	status_t status = host_attr_stat(fFd, name, &type, &size);
	if (status != B_OK)
		return status;
	info->type = type;
	info->size = size;
	return B_OK;
}


// The buffer must hold B_ATTR_NAME_LENGTH bytes; longer names are cut.
status_t
BNode::GetNextAttrName(char* buffer)
{
	if (buffer == NULL)
		return B_BAD_VALUE;
	buffer[0] = '\0';
	if (fCStatus != B_OK)
		return B_FILE_ERROR;
	std::vector<std::string> names;
	status_t status = host_attr_list(fFd, &names);
	if (status != B_OK)
		return status;
	// The names are listed anew on each call and fAttrCookie is an index into them, so a walk
	// relies on the list staying the same between calls. At the end the cookie stays put, and
	// further calls keep returning B_ENTRY_NOT_FOUND until RewindAttrs().
	if (fAttrCookie < 0 || (size_t)fAttrCookie >= names.size())
		return B_ENTRY_NOT_FOUND;
	const std::string& name = names[fAttrCookie++];
	strncpy(buffer, name.c_str(), B_ATTR_NAME_LENGTH - 1);
	buffer[B_ATTR_NAME_LENGTH - 1] = '\0';
	return B_OK;
}


status_t
BNode::RewindAttrs()
{
	if (fCStatus != B_OK)
		return B_FILE_ERROR;
	fAttrCookie = 0;
	return B_OK;
}


// The new descriptor belongs to the caller; Unset() closes only fFd.
int
BNode::Dup()
{
	if (fCStatus != B_OK)
		return B_FILE_ERROR;
	int fd;
	status_t status = host_fd_dup(fFd, &fd);
	return status != B_OK ? status : fd;
}


bool
BNode::operator==(const BNode& node) const
{
	// Two nodes without a valid status count as equal, whatever their errors. If just one is
	// valid, they differ.
	if (fCStatus != B_OK || node.fCStatus != B_OK)
		return fCStatus != B_OK && node.fCStatus != B_OK;
	node_ref mine;
	node_ref theirs;
	return GetNodeRef(&mine) == B_OK && node.GetNodeRef(&theirs) == B_OK
		&& mine == theirs;
}


bool
BNode::operator!=(const BNode& node) const
{
	return !(*this == node);
}


BNode&
BNode::operator=(const BNode& node)
{
	if (this == &node)
		return *this;
	// This also clears the lock flag and the attribute position, neither of which is taken over
	// from the source.
	Unset();
	if (node.fCStatus != B_OK) {
		fCStatus = node.fCStatus;
		return *this;
	}
	status_t status = host_fd_dup(node.fFd, &fFd);
	if (status == B_OK) {
		fPath = strdup(node.fPath);
		if (fPath == NULL)
			status = B_NO_MEMORY;
	}
	if (status != B_OK) {
		// Releases a descriptor that was duplicated before strdup() failed. The status follows,
		// since Unset() overwrites it.
		Unset();
		fCStatus = status;
		return *this;
	}
	fCStatus = B_OK;
	return *this;
}


// traverse decides whether a link at the leaf is followed. That happens while the path is
// resolved, not while it is opened.
status_t
BNode::_SetTo(const char* path, bool traverse, int flags)
{
	Unset();
	std::string canonical;
	status_t status = storage_entry_path(path, traverse, &canonical);
	if (status != B_OK)
		return fCStatus = status;
	// The path is canonical: its links were followed where asked, so a
	// link that is still at the leaf is the node itself.
	int fd;
	status = host_fd_open(canonical.c_str(), flags, &fd);
	if (status != B_OK)
		return fCStatus = status;

	// Stored before the copy of the path is made, so that Unset() closes the descriptor if memory
	// runs out.
	fFd = fd;
	fPath = strdup(canonical.c_str());
	if (fPath == NULL) {
		Unset();
		return fCStatus = B_NO_MEMORY;
	}
	// Remember the node, so that its node_ref can be watched or opened.
	struct stat st;
	// A failure here only means that the node is not remembered; the object is still valid.
	if (host_fd_stat(fFd, &st) == B_OK) {
		storage_adjust_stat(canonical, &st);
		host_entry_seen(st.st_dev, st.st_ino, canonical.c_str(),
			S_ISDIR(st.st_mode));
	}
	return fCStatus = B_OK;
}


status_t
BNode::_SetTo(const entry_ref* ref, bool traverse, int flags)
{
	Unset();
	std::string path;
	status_t status = storage_ref_path(ref, &path);
	if (status != B_OK)
		return fCStatus = status;
	return _SetTo(path.c_str(), traverse, flags);
}


status_t
BNode::_SetTo(const BEntry* entry, bool traverse, int flags)
{
	Unset();
	if (entry == NULL)
		return fCStatus = B_BAD_VALUE;
	BPath path;
	status_t status = entry->InitCheck();
	if (status == B_OK)
		status = entry->GetPath(&path);
	if (status != B_OK)
		return fCStatus = status;
	return _SetTo(path.Path(), traverse, flags);
}


status_t
BNode::_SetTo(const BDirectory* dir, const char* path, bool traverse, int flags)
{
	Unset();
	// BEntry resolves the path against the folder, and its error becomes the status of this node.
	BEntry entry(dir, path);
	if (entry.InitCheck() != B_OK)
		return fCStatus = entry.InitCheck();
	return _SetTo(&entry, traverse, flags);
}


status_t
BNode::set_stat(struct stat& st, uint32 what)
{
	if (fCStatus != B_OK)
		return B_FILE_ERROR;
	// The caller's field bits are translated to the host's before the change is made.
	return host_set_stat(fFd, fPath, st, storage_host_stat_fields(what));
}
