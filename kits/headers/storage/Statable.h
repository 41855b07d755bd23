#ifndef _STATABLE_H
#define _STATABLE_H

#include <sys/stat.h>
#include <time.h>

#include <SupportDefs.h>

struct node_ref;
class BVolume;

// What set_stat() is asked to change.
enum {
	B_STAT_MODE					= 0x0001,
	B_STAT_UID					= 0x0002,
	B_STAT_GID					= 0x0004,
	B_STAT_SIZE					= 0x0008,
	B_STAT_ACCESS_TIME			= 0x0010,
	B_STAT_MODIFICATION_TIME	= 0x0020
};

// Something with a stat: an entry or a node. The st_dev reported is the
// kits' device number of the volume holding the node (see BVolume), so it
// matches node_ref and entry_ref.
class BStatable {
public:
	virtual					~BStatable();

	[[nodiscard]] virtual status_t	GetStat(struct stat* st) const = 0;

	bool					IsFile() const;
	bool					IsDirectory() const;
	bool					IsSymLink() const;

	[[nodiscard]] status_t	GetNodeRef(node_ref* ref) const;

	[[nodiscard]] status_t	GetOwner(uid_t* owner) const;
	[[nodiscard]] status_t	SetOwner(uid_t owner);
	[[nodiscard]] status_t	GetGroup(gid_t* group) const;
	[[nodiscard]] status_t	SetGroup(gid_t group);
	[[nodiscard]] status_t	GetPermissions(mode_t* permissions) const;
	[[nodiscard]] status_t	SetPermissions(mode_t permissions);

	[[nodiscard]] status_t	GetSize(off_t* size) const;

	[[nodiscard]] status_t	GetModificationTime(time_t* mtime) const;
	[[nodiscard]] status_t	SetModificationTime(time_t mtime);
	[[nodiscard]] status_t	GetAccessTime(time_t* atime) const;
	[[nodiscard]] status_t	SetAccessTime(time_t atime);

	[[nodiscard]] status_t	GetVolume(BVolume* volume) const;

private:
	friend class BEntry;
	friend class BNode;

	[[nodiscard]] virtual status_t	set_stat(struct stat& st, uint32 what) = 0;
};

#endif
