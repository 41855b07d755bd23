/*
 * Turns paths, entry refs and node refs into canonical paths and back, and reads stats with the
 * device number the kits use. Paths from callers are made absolute and then go through
 * canonical_entry(), which resolves the folder and treats the leaf apart, so that an entry can be
 * named before it exists. Refs rely on host_entry_find() to turn a device and node into a folder's
 * path; storage_adjust_stat() feeds that lookup by reporting the folders it meets.
 */
#include "storage/StoragePrivate.h"

#include <string.h>

#include <File.h>
#include <StorageDefs.h>
#include <TypeConstants.h>

#include "host/Attributes.h"
#include "host/EntryResolver.h"
#include "host/FileDescriptors.h"
#include "host/FileSystem.h"
#include "host/VolumeTable.h"

// Attribute types go to and come from the host unchanged.
static_assert(B_RAW_TYPE == kHostRawType, "untyped data read as raw");

namespace {

status_t
absolute(const char* path, std::string* result)
{
	if (path == NULL || path[0] == '\0')
		return B_BAD_VALUE;
	if (path[0] == '/') {
		*result = path;
		return B_OK;
	}
	// The result is absolute but not yet canonical. A current folder of "/" would give "//a",
	// which canonical_entry() still splits into the folder "/" and the leaf "a".
	status_t status = host_current_folder(result);
	if (status != B_OK)
		return status;
	*result += '/';
	*result += path;
	return B_OK;
}


status_t
real_path(const std::string& path, std::string* result)
{
	return host_real_path(path.c_str(), result);
}


std::string
join(const std::string& folder, const std::string& leaf)
{
	// The root already ends in a slash: "/" and "b" must give "/b", not "//b".
	if (folder == "/")
		return "/" + leaf;
	return folder + "/" + leaf;
}


status_t
canonical_entry(const std::string& absolutePath, bool traverse,
	std::string* result)
{
	std::string path = absolutePath;
	// Each round handles one link at the leaf. If "/a/l" links to "../x", the next path is
	// "/a/../x"; its folder "/a/.." resolves to "/", and the result is "/x".
	for (int links = 0;; links++) {
		// Drop trailing slashes: "a/b/" names the entry "b".
		while (path.size() > 1 && path.back() == '/')
			path.pop_back();
		if (path == "/") {
			*result = path;
			return B_OK;
		}
		size_t slash = path.rfind('/');
		// For "/b" the slash is at 0 and substr() would give an empty folder, so the root is named
		// outright.
		std::string folder = slash == 0 ? std::string("/")
										: path.substr(0, slash);
		std::string leaf = path.substr(slash + 1);
		if (leaf.size() >= B_FILE_NAME_LENGTH)
			return B_NAME_TOO_LONG;

		// These leaves name a folder rather than an entry in one, so the whole path is resolved,
		// even when traverse is false.
		if (leaf == "." || leaf == "..")
			return real_path(path, result);

		std::string canonicalFolder;
		status_t status = real_path(folder, &canonicalFolder);
		if (status != B_OK)
			return status;
		struct stat st;
		// The folder must exist and be a directory, even though the leaf itself may be missing.
		status = host_stat(canonicalFolder.c_str(), true, &st);
		if (status != B_OK)
			return status;
		if (!S_ISDIR(st.st_mode))
			return B_NOT_A_DIRECTORY;
		*result = join(canonicalFolder, leaf);

		// A leaf that cannot be read counts as the end of the chain, not as an error. This is how
		// a new file's path or a dangling link's target comes back with B_OK.
		if (!traverse || host_stat(result->c_str(), false, &st) != B_OK
			|| !S_ISLNK(st.st_mode)) {
			return B_OK;
		}
		// Ends loops such as two links that point at each other.
		if (links >= B_MAX_SYMLINKS)
			return B_LINK_LIMIT;
		std::string target;
		status = host_read_link(result->c_str(), &target);
		if (status != B_OK)
			return status;
		// A relative target is meant from the folder that holds the link, not from the current
		// folder.
		path = target[0] == '/' ? target : join(canonicalFolder, target);
	}
}

} // namespace


status_t
storage_entry_path(const char* path, bool traverse, std::string* result)
{
	std::string absolutePath;
	status_t status = absolute(path, &absolutePath);
	if (status != B_OK)
		return status;
	return canonical_entry(absolutePath, traverse, result);
}


status_t
storage_entry_path(const std::string& folder, const char* path, bool traverse,
	std::string* result)
{
	if (path == NULL || path[0] == '\0')
		return B_BAD_VALUE;
	if (path[0] == '/')
		return canonical_entry(path, traverse, result);
	return canonical_entry(join(folder, path), traverse, result);
}


status_t
storage_ref_path(const entry_ref* ref, std::string* result)
{
	if (ref == NULL || ref->name == NULL || ref->name[0] == '\0')
		return B_BAD_VALUE;
	// A ref names one entry of its folder: no path may ride on its name.
	if (strchr(ref->name, '/') != NULL)
		return B_BAD_VALUE;
	// The folder is looked up by node. The joined path says nothing about whether the named entry
	// exists.
	std::string folder;
	status_t status = host_entry_find(ref->device, ref->directory, &folder);
	if (status != B_OK)
		return status;
	// The counterpart of storage_path_ref(), which writes the root as "." in itself.
	if (strcmp(ref->name, ".") == 0) {
		*result = folder;
		return B_OK;
	}
	if (strcmp(ref->name, "..") == 0)
		return real_path(join(folder, ".."), result);
	*result = join(folder, ref->name);
	return B_OK;
}


status_t
storage_node_path(const node_ref* ref, std::string* result)
{
	if (ref == NULL)
		return B_BAD_VALUE;
	return host_entry_find(ref->device, ref->node, result);
}


void
storage_adjust_stat(const std::string& path, struct stat* st)
{
	// The device must be replaced first, since host_entry_seen() records the folder under the new
	// number and later refs carry that one.
	st->st_dev = host_device_for_path(path.c_str(), st);
	if (S_ISDIR(st->st_mode))
		host_entry_seen(st->st_dev, st->st_ino, path.c_str(), true);
}


status_t
storage_stat(const std::string& path, bool traverse, struct stat* st)
{
	// The path is canonical but for its leaf: an entry that is no link is
	// its own target.
	status_t status = host_stat(path.c_str(), false, st);
	if (status != B_OK)
		return status;
	if (traverse && S_ISLNK(st->st_mode)) {
		status = host_stat(path.c_str(), true, st);
		if (status != B_OK)
			return status;
		std::string resolved;
		// A folder reached through a link is remembered under its real path, so that refs into it
		// do not lead back through the link.
		if (real_path(path, &resolved) == B_OK) {
			storage_adjust_stat(resolved, st);
			return B_OK;
		}
	}
	storage_adjust_stat(path, st);
	return B_OK;
}


status_t
storage_path_ref(const std::string& path, entry_ref* ref)
{
	// "/a/b" gives the device and node of "/a" and the name "b". The entry itself is not looked at
	// and need not exist.
	std::string folder = storage_parent(path);
	std::string leaf = storage_leaf(path);
	if (path == "/") {
		// The root has no folder; the platform names it "." in itself.
		folder = "/";
		leaf = ".";
	}
	struct stat st;
	status_t status = storage_stat(folder, false, &st);
	if (status != B_OK)
		return status;
	ref->device = st.st_dev;
	ref->directory = st.st_ino;
	return ref->set_name(leaf.c_str());
}


uint32
storage_host_stat_fields(uint32 what)
{
	static const struct {
		uint32 field;
		uint32 host;
	} kFields[] = {{B_STAT_MODE, kHostStatMode}, {B_STAT_UID, kHostStatOwner},
		{B_STAT_GID, kHostStatGroup}, {B_STAT_SIZE, kHostStatSize},
		{B_STAT_ACCESS_TIME, kHostStatAccessTime},
		{B_STAT_MODIFICATION_TIME, kHostStatModificationTime}};
	uint32 fields = 0;
	// Bits of `what` that are not in the table are dropped without an error.
	for (const auto& field : kFields) {
		if ((what & field.field) != 0)
			fields |= field.host;
	}
	return fields;
}


std::string
storage_parent(const std::string& path)
{
	size_t slash = path.rfind('/');
	// "/a" has its only slash at 0 and belongs to the root; a path without a slash gets the root
	// too.
	if (slash == std::string::npos || slash == 0)
		return "/";
	return path.substr(0, slash);
}


std::string
storage_leaf(const std::string& path)
{
	// The root gives an empty leaf, which is why storage_path_ref() handles "/" apart.
	size_t slash = path.rfind('/');
	if (slash == std::string::npos)
		return path;
	return path.substr(slash + 1);
}


status_t
storage_read_file(BFile& file, off_t limit, std::string* bytes)
{
	off_t size = 0;
	status_t status = file.GetSize(&size);
	if (status != B_OK)
		return status;
	// Checked before resize(), so that the limit also bounds the memory taken.
	if (size <= 0 || size > limit)
		return B_BAD_DATA;
	bytes->resize(size);
	return file.ReadAt(0, &(*bytes)[0], size) == size ? B_OK : B_IO_ERROR;
}
