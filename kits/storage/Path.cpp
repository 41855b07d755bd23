/*
 * Keeps one path string together with a status that records how the last attempt to set it went.
 * Refs, entries, folders and plain strings each have a SetTo(); text is made absolute, then either
 * resolved through the file system or only stripped of surplus slashes, and _Adopt() stores a
 * private copy. Unset() resets the status to B_NO_INIT, so error paths must call it before they
 * assign their own code. Path() and Leaf() return pointers into the stored string, which go stale
 * at the next change.
 */
#include <Path.h>

#include <stdlib.h>
#include <string.h>

#include <string>

#include <Directory.h>
#include <Entry.h>

#include "host/FileSystem.h"
#include "storage/StoragePrivate.h"

namespace {

// Whether the path holds "." or ".." components, which only the file system
// can resolve.
bool
has_dot_components(const std::string& path)
{
	size_t start = 0;
	// "<=" admits the empty component after a trailing slash; substr() accepts a start equal to
	// the size. Whole components are compared, so "/a/../b" matches but "/a/..b" does not.
	while (start <= path.size()) {
		size_t end = path.find('/', start);
		if (end == std::string::npos)
			end = path.size();
		std::string component = path.substr(start, end - start);
		if (component == "." || component == "..")
			return true;
		start = end + 1;
	}
	return false;
}


// Turns "//a///b/" into "/a/b". The size test in the last loop keeps the root "/" from being
// emptied.
std::string
without_extra_slashes(const std::string& path)
{
	std::string result;
	for (char c : path) {
		if (c == '/' && !result.empty() && result.back() == '/')
			continue;
		result += c;
	}
	while (result.size() > 1 && result.back() == '/')
		result.pop_back();
	return result;
}


status_t
normalized(const std::string& path, std::string* result)
{
	// Resolves the folder; the leaf itself need not exist and a link there
	// is kept, not followed.
	return storage_entry_path(path.c_str(), false, result);
}

} // namespace


BPath::BPath() :
	fName(NULL),
	fCStatus(B_NO_INIT)
{
}


// fName must be NULL before the assignment, which frees it through Unset().
BPath::BPath(const BPath& path) :
	fName(NULL),
	fCStatus(B_NO_INIT)
{
	*this = path;
}


BPath::BPath(const entry_ref* ref) :
	fName(NULL),
	fCStatus(B_NO_INIT)
{
	// InitCheck() keeps the outcome.
	(void)SetTo(ref);
}


BPath::BPath(const BEntry* entry) :
	fName(NULL),
	fCStatus(B_NO_INIT)
{
	// InitCheck() keeps the outcome.
	(void)SetTo(entry);
}


BPath::BPath(const char* dir, const char* leaf, bool normalize) :
	fName(NULL),
	fCStatus(B_NO_INIT)
{
	// InitCheck() keeps the outcome.
	(void)SetTo(dir, leaf, normalize);
}


BPath::BPath(const BDirectory* dir, const char* leaf, bool normalize) :
	fName(NULL),
	fCStatus(B_NO_INIT)
{
	// InitCheck() keeps the outcome.
	(void)SetTo(dir, leaf, normalize);
}


BPath::~BPath()
{
	Unset();
}


status_t
BPath::InitCheck() const
{
	return fCStatus;
}


status_t
BPath::SetTo(const entry_ref* ref)
{
	Unset();
	std::string path;
	status_t status = storage_ref_path(ref, &path);
	if (status != B_OK)
		return fCStatus = status;
	return _Adopt(path.c_str());
}


status_t
BPath::SetTo(const BEntry* entry)
{
	Unset();
	if (entry == NULL)
		return fCStatus = B_BAD_VALUE;
	return fCStatus = entry->GetPath(this);
}


// With "/home" as the current folder, SetTo("docs", "a.txt") builds "/home/docs/a.txt". A leaf may
// hold several components but must not start with a slash; a NULL or empty leaf adds nothing. Any
// failure clears the previous path.
status_t
BPath::SetTo(const char* path, const char* leaf, bool normalize)
{
	if (path == NULL || path[0] == '\0') {
		Unset();
		return fCStatus = B_BAD_VALUE;
	}
	if (leaf != NULL && leaf[0] == '/') {
		Unset();
		return fCStatus = B_BAD_VALUE;
	}

	std::string full;
	if (path[0] != '/') {
		status_t status = host_current_folder(&full);
		if (status != B_OK) {
			Unset();
			return fCStatus = status;
		}
		full += '/';
	}
	full += path;
	if (leaf != NULL && leaf[0] != '\0') {
		full += '/';
		full += leaf;
	}

	std::string result;
	// Dot components force resolution even when normalize is false, so such a path can fail here
	// where a plain one is only tidied as text.
	if (normalize || has_dot_components(full)) {
		status_t status = normalized(full, &result);
		if (status != B_OK) {
			Unset();
			return fCStatus = status;
		}
	} else
		result = without_extra_slashes(full);
	// path may be our own fName (SetTo(Path(), ...)): copy before freeing.
	return _Adopt(result.c_str());
}


status_t
BPath::SetTo(const BDirectory* dir, const char* leaf, bool normalize)
{
	if (dir == NULL || dir->InitCheck() != B_OK) {
		Unset();
		return fCStatus = B_BAD_VALUE;
	}
	BEntry entry;
	status_t status = dir->GetEntry(&entry);
	BPath folder;
	if (status == B_OK)
		status = entry.GetPath(&folder);
	if (status != B_OK) {
		Unset();
		return fCStatus = status;
	}
	// This object is still unchanged here, so leaf may point into our own fName.
	return SetTo(folder.Path(), leaf, normalize);
}


void
BPath::Unset()
{
	free(fName);
	fName = NULL;
	fCStatus = B_NO_INIT;
}


// Early rejections leave the current path and status as they were, but a failure inside SetTo()
// clears both. An empty string succeeds at once, without normalizing even if asked.
status_t
BPath::Append(const char* path, bool normalize)
{
	if (fCStatus != B_OK)
		return B_BAD_VALUE;
	if (path == NULL || path[0] == '/')
		return B_BAD_VALUE;
	if (path[0] == '\0')
		return B_OK;
	std::string current(fName);
	return SetTo(current.c_str(), path, normalize);
}


const char*
BPath::Path() const
{
	return fName;
}


// Gives "b" for "/a/b" and an empty string for "/"; NULL only when no path is set.
const char*
BPath::Leaf() const
{
	if (fName == NULL)
		return NULL;
	const char* slash = strrchr(fName, '/');
	return slash == NULL ? fName : slash + 1;
}


status_t
BPath::GetParent(BPath* path) const
{
	if (path == NULL)
		return B_BAD_VALUE;
	if (fCStatus != B_OK)
		return B_NO_INIT;
	if (strcmp(fName, "/") == 0)
		return B_ENTRY_NOT_FOUND;
	// The parent is held in its own string before path is cleared, so a caller may pass this same
	// object. The early returns above leave *path untouched.
	std::string parent = storage_parent(fName);
	path->Unset();
	return path->_Adopt(parent.c_str());
}


bool
BPath::operator==(const BPath& item) const
{
	return *this == item.Path();
}


bool
BPath::operator==(const char* path) const
{
	// Two unset paths compare equal, and an unset one differs from any string; strcmp() must not
	// see NULL.
	if (fName == NULL || path == NULL)
		return fName == path;
	return strcmp(fName, path) == 0;
}


bool
BPath::operator!=(const BPath& item) const
{
	return !(*this == item);
}


bool
BPath::operator!=(const char* path) const
{
	return !(*this == path);
}


BPath&
BPath::operator=(const BPath& item)
{
	// On self-assignment, Unset() would free the very string to be copied.
	if (this != &item) {
		Unset();
		if (item.fName != NULL)
			// The copy takes the other path's status right after.
			(void)_Adopt(item.fName);
		fCStatus = item.fCStatus;
	}
	return *this;
}


BPath&
BPath::operator=(const char* path)
{
	if (path == NULL)
		Unset();
	else
		// InitCheck() keeps the outcome.
		(void)SetTo(path);
	return *this;
}


// Duplicates before freeing, so the argument may be fName itself. If the copy fails, the old path
// is dropped too.
status_t
BPath::_Adopt(const char* path)
{
	char* copy = strdup(path);
	if (copy == NULL) {
		Unset();
		return fCStatus = B_NO_MEMORY;
	}
	free(fName);
	fName = copy;
	return fCStatus = B_OK;
}
