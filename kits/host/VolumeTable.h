#ifndef HOST_VOLUME_TABLE_H
#define HOST_VOLUME_TABLE_H

#include <string>
#include <vector>

#include <sys/stat.h>

#include <SupportDefs.h>

// Where the volumes live on the host. The boot volume is the file system
// that holds $HOME; every folder in the volumes folder is a mounted CD
// volume whose root is that folder.
struct host_volume {
	dev_t device;
	bool boot;
	std::string name;
	std::string root; // the root folder's path
	ino_t rootNode;	  // its node number on the host
	int64 order;	  // the roster's order, with rootNode
};

// $BE_VOLUMES_DIR, else $XDG_DATA_HOME/volumes, else
// $HOME/.local/share/volumes (relative values are ignored).
std::string host_volumes_folder();

// The volumes are known without asking the file system again: the boot
// volume is found once for $HOME, the CD volumes are listed again only when
// a look at the volumes folder (one stat) shows that it changed, or when
// the kits changed it themselves. inotify would not do: it misses the
// folders that a FUSE daemon makes in its own mount.

// The boot volume first, then the CD volumes by order and root node,
// after that look.
[[nodiscard]] status_t host_volume_list(std::vector<host_volume>* volumes);
// From what is known; a device that is not is looked for once more after
// that look.
[[nodiscard]] status_t host_volume_find(dev_t device, host_volume* volume);
// The same, with the volume's root checked to be where the table has it:
// for what works on the root's path.
[[nodiscard]] status_t
host_volume_find_checked(dev_t device, host_volume* volume);
// The kits mounted, renamed or removed a volume: list them again.
void host_volumes_changed();

// The kits' device of a path whose folder exists: the CD volume's when the
// path lies in one, else the host file system's folded into int32. st is
// the path's own (not followed) stat, when known, else NULL.
dev_t host_device_for_path(const char* canonicalPath, const struct stat* st);

// The device numbers: CD volumes have bit 30 set, other file systems not.
dev_t host_fold_device(dev_t hostDevice);
dev_t host_cd_device(ino_t folderNode);

#endif
