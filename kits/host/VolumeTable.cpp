#include "host/VolumeTable.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>

#include "host/FileSystem.h"
#include "host/HostStatus.h"

namespace {

const dev_t kCDDeviceBit = 0x40000000;
const dev_t kDeviceMask = 0x3fffffff;


std::string
home_folder()
{
	std::string home;
	return host_home_folder(&home) == B_OK ? home : std::string("/");
}


bool
canonical(const std::string& path, std::string* result)
{
	return host_real_path(path.c_str(), result) == B_OK;
}


status_t
boot_volume(host_volume* volume)
{
	std::string path;
	if (!canonical(home_folder(), &path))
		path = "/";
	struct stat st;
	if (stat(path.c_str(), &st) < 0)
		return status_from_last_errno();

	// The root is the highest folder above $HOME on the same file system.
	while (path != "/") {
		std::string parent = path.substr(0, path.rfind('/'));
		if (parent.empty())
			parent = "/";
		struct stat parentStat;
		if (stat(parent.c_str(), &parentStat) < 0
			|| parentStat.st_dev != st.st_dev) {
			break;
		}
		path = parent;
		st = parentStat;
	}

	volume->device = host_fold_device(st.st_dev);
	volume->boot = true;
	volume->name = "boot";
	volume->root = path;
	volume->rootNode = st.st_ino;
	volume->order = -1;
	return B_OK;
}


// When the folder was made, in nanoseconds: the order in which volumes were
// mounted, which a rename does not change. 0 where the file system does
// not keep it (the node number decides then).
int64
birth_time(const std::string& path)
{
	struct statx info;
	if (statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BTIME, &info)
			< 0
		|| (info.stx_mask & STATX_BTIME) == 0) {
		return 0;
	}
	return (int64)info.stx_btime.tv_sec * 1000000000 + info.stx_btime.tv_nsec;
}


// The CD volumes: every folder in the volumes folder.
void
cd_volumes(std::vector<host_volume>* volumes)
{
	std::string folder;
	if (!canonical(host_volumes_folder(), &folder))
		return;
	DIR* dir = opendir(folder.c_str());
	if (dir == NULL)
		return;
	while (struct dirent* entry = readdir(dir)) {
		if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0)
			continue;
		host_volume volume;
		volume.root = folder == "/" ? "/" : folder + "/";
		volume.root += entry->d_name;
		struct stat st;
		if (lstat(volume.root.c_str(), &st) < 0 || !S_ISDIR(st.st_mode))
			continue;
		volume.device = host_cd_device(st.st_ino);
		volume.boot = false;
		volume.name = entry->d_name;
		volume.rootNode = st.st_ino;
		volume.order = birth_time(volume.root);
		volumes->push_back(volume);
	}
	closedir(dir);
	std::sort(volumes->begin(), volumes->end(),
		[](const host_volume& a, const host_volume& b) {
			return a.order != b.order ? a.order < b.order
									  : a.rootNode < b.rootNode;
		});
}

} // namespace


std::string
host_volumes_folder()
{
	std::string folder = host_environment_path("BE_VOLUMES_DIR");
	if (!folder.empty())
		return folder;
	folder = host_environment_path("XDG_DATA_HOME");
	if (!folder.empty())
		return folder + "/volumes";
	return home_folder() + "/.local/share/volumes";
}


status_t
host_volume_list(std::vector<host_volume>* volumes)
{
	volumes->clear();
	host_volume boot;
	status_t status = boot_volume(&boot);
	if (status != B_OK)
		return status;
	volumes->push_back(boot);
	cd_volumes(volumes);
	return B_OK;
}


status_t
host_volume_find(dev_t device, host_volume* volume)
{
	std::vector<host_volume> volumes;
	status_t status = host_volume_list(&volumes);
	if (status != B_OK)
		return status;
	for (const host_volume& candidate : volumes) {
		if (candidate.device == device) {
			*volume = candidate;
			return B_OK;
		}
	}
	return B_ENTRY_NOT_FOUND;
}


dev_t
host_device_for_path(const char* canonicalPath, const struct stat* st)
{
	std::string folder;
	if (canonical(host_volumes_folder(), &folder)) {
		folder += '/';
		if (strncmp(canonicalPath, folder.c_str(), folder.size()) == 0) {
			const char* name = canonicalPath + folder.size();
			const char* end = strchr(name, '/');
			std::string root = end == NULL
				? std::string(canonicalPath)
				: std::string(canonicalPath, end - canonicalPath);
			struct stat rootStat;
			if (end == NULL && st != NULL && S_ISDIR(st->st_mode))
				return host_cd_device(st->st_ino);
			if (name[0] != '\0' && lstat(root.c_str(), &rootStat) == 0
				&& S_ISDIR(rootStat.st_mode)) {
				return host_cd_device(rootStat.st_ino);
			}
		}
	}

	if (st != NULL)
		return host_fold_device(st->st_dev);
	// A path that does not exist (yet) lies on its folder's file system.
	std::string path(canonicalPath);
	struct stat pathStat = {};
	while (lstat(path.c_str(), &pathStat) < 0 && path != "/") {
		size_t slash = path.rfind('/');
		path = slash == 0 ? std::string("/") : path.substr(0, slash);
	}
	return host_fold_device(pathStat.st_dev);
}


dev_t
host_fold_device(dev_t hostDevice)
{
	uint64 value = hostDevice;
	return (dev_t)((value ^ (value >> 30) ^ (value >> 60)) & kDeviceMask);
}


dev_t
host_cd_device(ino_t folderNode)
{
	uint64 value = folderNode;
	return kCDDeviceBit
		| (dev_t)((value ^ (value >> 30) ^ (value >> 60)) & kDeviceMask);
}
