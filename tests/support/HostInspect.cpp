/*
 * Thin wrappers over system calls and /proc that turn failure into a plain value such as false, 0,
 * -1 or an empty string.
 */
#include "HostInspect.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>
#include <sys/stat.h>
#include <sys/xattr.h>


bool
path_exists(const std::string& path)
{
	struct stat st;
	return lstat(path.c_str(), &st) == 0;
}


bool
path_is_folder(const std::string& path)
{
	struct stat st;
	return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}


ino_t
path_node(const std::string& path)
{
	struct stat st;
	return lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}


int
path_mode(const std::string& path)
{
	struct stat st;
	// A regular file with st_mode 0100644 gives 0644; the mask drops the file type.
	return stat(path.c_str(), &st) == 0 ? (int)(st.st_mode & 07777) : -1;
}


bool
set_path_mode(const std::string& path, mode_t mode)
{
	return chmod(path.c_str(), mode) == 0;
}


mode_t
set_creation_mask(mode_t mask)
{
	return umask(mask);
}


std::string
raw_attribute(const std::string& path, const char* name)
{
	// The first call asks for the size and the second reads the value. If the value grew in
	// between, the read fails with ERANGE and both run again; if it shrank from 10 bytes to 6, the
	// result is cut to 6.
	for (;;) {
		ssize_t size = getxattr(path.c_str(), name, NULL, 0);
		if (size <= 0)
			return std::string();
		std::string bytes(size, '\0');
		ssize_t got = getxattr(path.c_str(), name, &bytes[0], bytes.size());
		if (got >= 0) {
			bytes.resize(got);
			return bytes;
		}
		// Anything but a value that grew meanwhile means there is none.
		if (errno != ERANGE)
			return std::string();
	}
}


bool
write_raw_attribute(const std::string& path, const char* name,
	const std::string& bytes)
{
	// Flags of 0 create the attribute or replace an existing one.
	return setxattr(path.c_str(), name, bytes.data(), bytes.size(), 0) == 0;
}


pid_t
current_task()
{
	return gettid();
}


bool
task_is_sleeping(pid_t task)
{
	char path[64];
	snprintf(path, sizeof(path), "/proc/self/task/%d/stat", int(task));
	FILE* file = fopen(path, "r");
	if (file == NULL)
		return false;
	char line[512];
	bool sleeping = false;
	if (fgets(line, sizeof(line), file) != NULL) {
		// The state follows the name, which is in brackets and may hold
		// anything.
		const char* end = strrchr(line, ')');
		// With "7 (a) b) S 1" the last bracket is the one before " S". Only state S counts, so a
		// running thread gives false, as does one that has ended.
		sleeping = end != NULL && end[1] == ' ' && end[2] == 'S';
	}
	fclose(file);
	return sleeping;
}
