#include "host/FileSystem.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <linux/openat2.h>
#include <pwd.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "host/HostFaults.h"
#include "host/HostStatus.h"

status_t
host_stat(const char* path, bool traverse, struct stat* st)
{
	int result = traverse ? stat(path, st) : lstat(path, st);
	return result < 0 ? status_from_last_errno() : B_OK;
}


status_t
host_make_folder(const char* path, mode_t mode)
{
	status_t status = host_fault(kHostFileMakeFolder);
	if (status != B_OK)
		return status;
	return mkdir(path, mode) < 0 ? status_from_last_errno() : B_OK;
}


status_t
host_remove(const char* path)
{
	status_t status = host_fault(kHostFileRemove);
	if (status != B_OK)
		return status;
	struct stat st;
	if (lstat(path, &st) < 0)
		return status_from_last_errno();
	int result = S_ISDIR(st.st_mode) ? rmdir(path) : unlink(path);
	return result < 0 ? status_from_last_errno() : B_OK;
}


namespace {

// Absolute, without "//", "." or ".." and without a trailing '/': such a
// path is its own real path when it exists and no part of it is a link.
bool
is_plain_path(const char* path)
{
	if (path[0] != '/')
		return false;
	for (const char* part = path; *part == '/';) {
		const char* end = strchr(part + 1, '/');
		size_t length = end != NULL ? end - part - 1 : strlen(part + 1);
		if (length == 0 || (length == 1 && part[1] == '.')
			|| (length == 2 && part[1] == '.' && part[2] == '.')) {
			return path[1] == '\0';
		}
		if (end == NULL)
			break;
		part = end;
	}
	return true;
}


// Whether the path exists without a link on the way: one call where the
// real path's walk asks for every part in turn.
bool
reaches_without_links(const char* path)
{
	struct open_how how = {};
	how.flags = O_PATH | O_CLOEXEC;
	how.resolve = RESOLVE_NO_SYMLINKS;
	int fd = syscall(SYS_openat2, AT_FDCWD, path, &how, sizeof(how));
	if (fd < 0)
		return false;
	close(fd);
	return true;
}

} // namespace


status_t
host_real_path(const char* path, std::string* result)
{
	if (is_plain_path(path) && reaches_without_links(path)) {
		*result = path;
		return B_OK;
	}
	char* resolved = realpath(path, NULL);
	if (resolved == NULL)
		return status_from_last_errno();
	*result = resolved;
	free(resolved);
	return B_OK;
}


status_t
host_read_link(const char* path, std::string* target)
{
	char buffer[PATH_MAX];
	ssize_t length = readlink(path, buffer, sizeof(buffer) - 1);
	if (length < 0)
		return status_from_last_errno();
	target->assign(buffer, length);
	return B_OK;
}


status_t
host_current_folder(std::string* path)
{
	char* cwd = getcwd(NULL, 0);
	if (cwd == NULL)
		return status_from_last_errno();
	*path = cwd;
	free(cwd);
	return B_OK;
}


std::string
host_environment_path(const char* name)
{
	const char* value = getenv(name);
	if (value == NULL || value[0] != '/')
		return std::string();
	return value;
}


status_t
host_home_folder(std::string* path)
{
	*path = host_environment_path("HOME");
	if (!path->empty())
		return B_OK;
	struct passwd entry;
	struct passwd* result = NULL;
	char buffer[4096];
	if (getpwuid_r(getuid(), &entry, buffer, sizeof(buffer), &result) != 0
		|| result == NULL || result->pw_dir == NULL) {
		return B_ENTRY_NOT_FOUND;
	}
	*path = result->pw_dir;
	return B_OK;
}


status_t
host_rename(const char* from, const char* to, bool replace)
{
	status_t status = host_fault(kHostFileRename);
	if (status != B_OK)
		return status;
	if (replace)
		return rename(from, to) < 0 ? status_from_last_errno() : B_OK;

	if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
		return B_OK;
	if (errno != EINVAL && errno != ENOSYS)
		return status_from_last_errno();

	// The file system cannot rename without replacing. A file can still
	// move in one safe step: link it under the new name (which fails when
	// the name is taken) and drop the old name.
	struct stat st;
	if (lstat(from, &st) < 0)
		return status_from_last_errno();
	if (!S_ISDIR(st.st_mode)) {
		if (link(from, to) < 0)
			return status_from_last_errno();
		if (unlink(from) < 0) {
			status_t status = status_from_last_errno();
			unlink(to);
			return status;
		}
		return B_OK;
	}
	// A folder cannot be linked; look before renaming. Only such file
	// systems leave the small window between the two.
	if (lstat(to, &st) == 0)
		return B_FILE_EXISTS;
	if (errno != ENOENT)
		return status_from_last_errno();
	return rename(from, to) < 0 ? status_from_last_errno() : B_OK;
}


status_t
host_file_system_space(const char* path, off_t* capacity, off_t* freeBytes,
	bool* readOnly)
{
	struct statvfs info;
	if (statvfs(path, &info) < 0)
		return status_from_last_errno();
	if (capacity != NULL)
		*capacity = (off_t)info.f_blocks * info.f_frsize;
	if (freeBytes != NULL)
		*freeBytes = (off_t)info.f_bavail * info.f_frsize;
	if (readOnly != NULL)
		*readOnly = (info.f_flag & ST_RDONLY) != 0;
	return B_OK;
}
