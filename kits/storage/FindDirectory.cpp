/*
 * Maps a directory constant to a path taken from the environment or the home folder, and makes
 * folders along with their missing parents. Both find_directory() forms end in folder_path(), the
 * one with a character buffer by way of the one with a BPath, and create_directory() does the
 * making when asked.
 */
#include <FindDirectory.h>

#include <stdlib.h>
#include <string.h>

#include <string>

#include <Path.h>

#include "host/FileSystem.h"

namespace {

// Only an absolute home folder names a place.
status_t
home_folder(std::string* path)
{
	status_t status = host_home_folder(path);
	// An empty string is refused here too, since its element 0 reads as '\0'.
	if (status == B_OK && (*path)[0] != '/')
		status = B_ENTRY_NOT_FOUND;
	return status;
}


status_t
folder_path(directory_which which, std::string* path)
{
	status_t status;
	switch (which) {
		case B_USER_DIRECTORY:
			return home_folder(path);

		// A value from the environment is used whole. Otherwise the folder is built from the home
		// folder: "/home/user" gives "/home/user/.config".
		case B_USER_SETTINGS_DIRECTORY:
			*path = host_environment_path("XDG_CONFIG_HOME");
			if (!path->empty())
				return B_OK;
			status = home_folder(path);
			if (status == B_OK)
				*path += "/.config";
			return status;

		case B_DESKTOP_DIRECTORY:
			status = home_folder(path);
			if (status == B_OK)
				*path += "/Desktop";
			return status;

		case B_COMMON_TEMP_DIRECTORY:
			*path = host_environment_path("TMPDIR");
			if (path->empty())
				*path = "/tmp";
			return B_OK;

		default:
			return B_BAD_VALUE;
	}
}

} // namespace


status_t
find_directory(directory_which which, BPath* path, bool create,
	BVolume* /*volume*/)
{
	if (path == NULL)
		return B_BAD_VALUE;
	std::string folder;
	status_t status = folder_path(which, &folder);
	if (status == B_OK && create)
		status = create_directory(folder.c_str(), 0755);
	if (status == B_OK)
		status = path->SetTo(folder.c_str());
	// After a failure the caller's path is unset and does not keep an earlier value.
	if (status != B_OK)
		path->Unset();
	return status;
}


status_t
find_directory(directory_which which, dev_t /*volume*/, bool create,
	char* returnedPath, int32 pathLength)
{
	if (returnedPath == NULL || pathLength <= 0)
		return B_BAD_VALUE;
	BPath path;
	status_t status = find_directory(which, &path, create, NULL);
	if (status != B_OK)
		return status;
	// pathLength counts the terminator: "/tmp" needs 5. The buffer is written only on success,
	// though with create set the folder may have been made by then.
	if (strlen(path.Path()) >= (size_t)pathLength)
		return B_NAME_TOO_LONG;
	strcpy(returnedPath, path.Path());
	return B_OK;
}


status_t
create_directory(const char* path, mode_t mode)
{
	if (path == NULL || path[0] == '\0')
		return B_BAD_VALUE;
	// A folder that is there already is the common case: one look.
	struct stat st;
	if (host_stat(path, true, &st) == B_OK && S_ISDIR(st.st_mode))
		return B_OK;

	std::string full(path);
	size_t start = full[0] == '/' ? 1 : 0;
	// Makes one prefix after another: "/a/b/c" tries "/a", "/a/b" and "/a/b/c". Prefixes ending in
	// '/', which come from doubled or trailing slashes, are skipped. Folders made before a failure
	// stay.
	for (;;) {
		size_t slash = full.find('/', start);
		std::string prefix = full.substr(0, slash);
		if (!prefix.empty() && prefix.back() != '/') {
			status_t status = host_make_folder(prefix.c_str(), mode);
			// An existing name is fine as long as it is a folder, so parents that are already
			// there do not stop the walk.
			if (status == B_FILE_EXISTS) {
				struct stat st;
				status = host_stat(prefix.c_str(), true, &st);
				if (status == B_OK && !S_ISDIR(st.st_mode))
					status = B_NOT_A_DIRECTORY;
			}
			if (status != B_OK)
				return status;
		}
		if (slash == std::string::npos)
			return B_OK;
		start = slash + 1;
	}
}
