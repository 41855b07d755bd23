#include "host/VolumeTable.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>

#include "host/FileSystem.h"
#include "host/HostStatus.h"

namespace {

const dev_t kCDDeviceBit = 0x40000000;
const dev_t kDeviceMask = 0x3fffffff;
// A folder changed this recently may change again within the same tick of
// its file system's clock, which its times would not show: it is listed
// again at the next look.
const time_t kRacySeconds = 2;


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
boot_volume(const std::string& home, host_volume* volume)
{
	std::string path;
	if (!canonical(home, &path))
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
cd_volumes(const std::string& folder, std::vector<host_volume>* volumes)
{
	volumes->clear();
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


bool
same_time(const struct timespec& a, const struct timespec& b)
{
	return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}


// What the volumes folder looked like: an entry made, removed or renamed in
// it changes its times, and most also its link count or size.
bool
same_look(const struct stat& a, const struct stat& b)
{
	return a.st_dev == b.st_dev && a.st_ino == b.st_ino
		&& a.st_nlink == b.st_nlink && a.st_size == b.st_size
		&& same_time(a.st_mtim, b.st_mtim) && same_time(a.st_ctim, b.st_ctim);
}


// What is known of the volumes, for the $HOME and the volumes folder it was
// made for. Never destroyed, for threads still running while the process
// exits.
struct VolumeTable {
	std::mutex lock;
	std::string home;
	std::string folderSetting;
	bool bootKnown = false;
	host_volume boot;

	bool listed = false;
	bool folderThere = false;
	std::string folder; // canonical, when there
	struct stat look = {};
	bool racy = false;
	std::vector<host_volume> cds;
};

VolumeTable& sTable = *new VolumeTable;


// Under the lock: forgets what was made for other settings (tests change
// $HOME and the folders between their cases).
void
follow_settings(VolumeTable& table)
{
	std::string home = home_folder();
	if (home != table.home) {
		table.home = home;
		table.bootKnown = false;
	}
	std::string folder = host_volumes_folder();
	if (folder != table.folderSetting) {
		table.folderSetting = folder;
		table.listed = false;
		table.folderThere = false;
	}
}


status_t
know_boot(VolumeTable& table)
{
	if (table.bootKnown)
		return B_OK;
	status_t status = boot_volume(table.home, &table.boot);
	table.bootKnown = status == B_OK;
	return status;
}


// Under the lock: one stat of the volumes folder, and the CD volumes listed
// again when it changed since they were (or when forced).
void
look_at_folder(VolumeTable& table, bool force)
{
	struct stat st;
	bool there = stat(table.folderSetting.c_str(), &st) == 0
		&& S_ISDIR(st.st_mode);
	if (!force && table.listed && !table.racy && there == table.folderThere
		&& (!there || same_look(st, table.look))) {
		return;
	}
	if (there
		&& (!table.folderThere || st.st_dev != table.look.st_dev
			|| st.st_ino != table.look.st_ino || table.folder.empty())) {
		if (!canonical(table.folderSetting, &table.folder))
			there = false;
	}
	table.folderThere = there;
	table.listed = true;
	if (!there) {
		table.folder.clear();
		table.cds.clear();
		table.racy = false;
		return;
	}
	cd_volumes(table.folder, &table.cds);
	table.look = st;
	time_t changed = std::max(st.st_mtim.tv_sec, st.st_ctim.tv_sec);
	table.racy = time(NULL) - changed < kRacySeconds;
}


bool
find_known(const VolumeTable& table, dev_t device, host_volume* volume)
{
	if (table.boot.device == device) {
		*volume = table.boot;
		return true;
	}
	for (const host_volume& candidate : table.cds) {
		if (candidate.device == device) {
			*volume = candidate;
			return true;
		}
	}
	return false;
}


// Under the lock.
status_t
find_volume(VolumeTable& table, dev_t device, host_volume* volume)
{
	follow_settings(table);
	status_t status = know_boot(table);
	if (status != B_OK)
		return status;
	if (!table.listed)
		look_at_folder(table, false);
	if (find_known(table, device, volume))
		return B_OK;
	look_at_folder(table, false);
	if (find_known(table, device, volume))
		return B_OK;
	return B_ENTRY_NOT_FOUND;
}


// The root is where the table has it.
bool
root_is_there(const host_volume& volume)
{
	struct stat st;
	return lstat(volume.root.c_str(), &st) == 0 && S_ISDIR(st.st_mode)
		&& st.st_ino == volume.rootNode;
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
	std::lock_guard<std::mutex> lock(sTable.lock);
	follow_settings(sTable);
	status_t status = know_boot(sTable);
	if (status != B_OK)
		return status;
	look_at_folder(sTable, false);
	volumes->reserve(1 + sTable.cds.size());
	volumes->push_back(sTable.boot);
	volumes->insert(volumes->end(), sTable.cds.begin(), sTable.cds.end());
	return B_OK;
}


status_t
host_volume_find(dev_t device, host_volume* volume)
{
	std::lock_guard<std::mutex> lock(sTable.lock);
	return find_volume(sTable, device, volume);
}


status_t
host_volume_find_checked(dev_t device, host_volume* volume)
{
	status_t status = host_volume_find(device, volume);
	if (status != B_OK || root_is_there(*volume))
		return status;
	// Changed behind the table's back (within a tick of the folder's
	// clock, or a mount over the boot volume's path): known anew.
	std::lock_guard<std::mutex> lock(sTable.lock);
	sTable.bootKnown = false;
	look_at_folder(sTable, true);
	status = find_volume(sTable, device, volume);
	if (status == B_OK && !root_is_there(*volume))
		status = B_ENTRY_NOT_FOUND;
	return status;
}


void
host_volumes_changed()
{
	std::lock_guard<std::mutex> lock(sTable.lock);
	sTable.listed = false;
}


dev_t
host_device_for_path(const char* canonicalPath, const struct stat* st)
{
	std::string folder;
	{
		std::lock_guard<std::mutex> lock(sTable.lock);
		follow_settings(sTable);
		if (!sTable.listed || !sTable.folderThere)
			look_at_folder(sTable, false);
		folder = sTable.folder;
	}
	if (!folder.empty()) {
		folder += '/';
		if (strncmp(canonicalPath, folder.c_str(), folder.size()) == 0) {
			const char* name = canonicalPath + folder.size();
			const char* end = strchr(name, '/');
			// A volume's root has the device of its own node; what lies in a
			// volume has its root's.
			if (end == NULL && st != NULL && S_ISDIR(st->st_mode))
				return host_cd_device(st->st_ino);
			std::string root = end == NULL
				? std::string(canonicalPath)
				: std::string(canonicalPath, end - canonicalPath);
			struct stat rootStat;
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
