/*
 * Reads and changes single fields of a file's stat on top of GetStat() and set_stat(). The getters
 * fetch a whole fresh stat through get_field() and hand out one member, so nothing is cached
 * between calls. The setters go the other way: they fill one member of a zeroed stat and pass the
 * B_STAT_ flag that names it.
 */
#include <Statable.h>

#include <Node.h>
#include <Volume.h>

namespace {

// Reads one field of the stat into value.
template <typename Value, typename Field>
status_t
get_field(const BStatable& statable, Value* value, Field field)
{
	if (value == NULL)
		return B_BAD_VALUE;
	struct stat st;
	status_t status = statable.GetStat(&st);
	// The caller's value is written only on success; after an error it still holds what it held
	// before.
	if (status == B_OK)
		*value = field(st);
	return status;
}

} // namespace


BStatable::~BStatable()
{
}


bool
BStatable::IsFile() const
{
	// A failed GetStat() also gives false, so false does not prove that the entry is of another
	// kind.
	struct stat st;
	return GetStat(&st) == B_OK && S_ISREG(st.st_mode);
}


bool
BStatable::IsDirectory() const
{
	struct stat st;
	return GetStat(&st) == B_OK && S_ISDIR(st.st_mode);
}


bool
BStatable::IsSymLink() const
{
	struct stat st;
	return GetStat(&st) == B_OK && S_ISLNK(st.st_mode);
}


status_t
BStatable::GetNodeRef(node_ref* ref) const
{
	return get_field(*this, ref,
		[](const struct stat& st) { return node_ref(st.st_dev, st.st_ino); });
}


status_t
BStatable::GetOwner(uid_t* owner) const
{
	return get_field(*this, owner,
		[](const struct stat& st) { return st.st_uid; });
}


status_t
BStatable::SetOwner(uid_t owner)
{
	// The flag tells set_stat() which member counts; the zeros in the others are filler, not
	// values to store.
	struct stat st = {};
	st.st_uid = owner;
	return set_stat(st, B_STAT_UID);
}


status_t
BStatable::GetGroup(gid_t* group) const
{
	return get_field(*this, group,
		[](const struct stat& st) { return st.st_gid; });
}


status_t
BStatable::SetGroup(gid_t group)
{
	struct stat st = {};
	st.st_gid = group;
	return set_stat(st, B_STAT_GID);
}


status_t
BStatable::GetPermissions(mode_t* permissions) const
{
	// Drops the file type bits that share st_mode: 0100644 is handed out as 0644.
	return get_field(*this, permissions,
		[](const struct stat& st) { return (mode_t)(st.st_mode & 07777); });
}


status_t
BStatable::SetPermissions(mode_t permissions)
{
	struct stat st = {};
	st.st_mode = permissions & 07777;
	return set_stat(st, B_STAT_MODE);
}


status_t
BStatable::GetSize(off_t* size) const
{
	return get_field(*this, size,
		[](const struct stat& st) { return st.st_size; });
}


status_t
BStatable::GetModificationTime(time_t* mtime) const
{
	return get_field(*this, mtime,
		[](const struct stat& st) { return st.st_mtime; });
}


status_t
BStatable::SetModificationTime(time_t mtime)
{
	struct stat st = {};
	st.st_mtime = mtime;
	return set_stat(st, B_STAT_MODIFICATION_TIME);
}


status_t
BStatable::GetAccessTime(time_t* atime) const
{
	return get_field(*this, atime,
		[](const struct stat& st) { return st.st_atime; });
}


status_t
BStatable::SetAccessTime(time_t atime)
{
	struct stat st = {};
	st.st_atime = atime;
	return set_stat(st, B_STAT_ACCESS_TIME);
}


status_t
BStatable::GetVolume(BVolume* volume) const
{
	if (volume == NULL)
		return B_BAD_VALUE;
	struct stat st;
	status_t status = GetStat(&st);
	// A failed stat leaves the volume as it was, whereas a failed SetTo() leaves it without a
	// device.
	if (status != B_OK)
		return status;
	return volume->SetTo(st.st_dev);
}
