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

	virtual status_t		GetStat(struct stat* st) const = 0;

	bool					IsFile() const;
	bool					IsDirectory() const;
	bool					IsSymLink() const;

	status_t				GetNodeRef(node_ref* ref) const;

	status_t				GetOwner(uid_t* owner) const;
	status_t				SetOwner(uid_t owner);
	status_t				GetGroup(gid_t* group) const;
	status_t				SetGroup(gid_t group);
	status_t				GetPermissions(mode_t* permissions) const;
	status_t				SetPermissions(mode_t permissions);

	status_t				GetSize(off_t* size) const;

	status_t				GetModificationTime(time_t* mtime) const;
	status_t				SetModificationTime(time_t mtime);
	status_t				GetAccessTime(time_t* atime) const;
	status_t				SetAccessTime(time_t atime);

	status_t				GetVolume(BVolume* volume) const;

private:
	friend class BEntry;
	friend class BNode;

	virtual status_t		set_stat(struct stat& st, uint32 what) = 0;
};

#endif
