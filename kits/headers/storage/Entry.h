#ifndef _ENTRY_H
#define _ENTRY_H

#include <StorageDefs.h>
#include <Statable.h>

class BDirectory;
class BPath;

// A name in a folder: the folder's volume (device) and node, and the leaf
// name. The kits turn a ref back into a path through the folders they have
// seen (opened, listed or watched) and the volumes' root folders; a ref to
// a folder they have not seen answers B_ENTRY_NOT_FOUND.
struct entry_ref {
							entry_ref();
							entry_ref(dev_t dev, ino_t dir, const char* name);
							entry_ref(const entry_ref& ref);
							~entry_ref();

	[[nodiscard]] status_t	set_name(const char* name);

	bool					operator==(const entry_ref& ref) const;
	bool					operator!=(const entry_ref& ref) const;
	entry_ref&				operator=(const entry_ref& ref);

	dev_t					device;
	ino_t					directory;
	char*					name;
};

// A location in the file system, which need not exist; its folder must.
class BEntry : public BStatable {
public:
							BEntry();
							BEntry(const BDirectory* dir, const char* path,
								bool traverse = false);
							BEntry(const entry_ref* ref, bool traverse = false);
							BEntry(const char* path, bool traverse = false);
							BEntry(const BEntry& entry);
	virtual					~BEntry();

	[[nodiscard]] status_t	InitCheck() const;
	bool					Exists() const;

	[[nodiscard]] virtual status_t	GetStat(struct stat* st) const;

	[[nodiscard]] status_t	SetTo(const BDirectory* dir, const char* path,
								bool traverse = false);
	[[nodiscard]] status_t	SetTo(const entry_ref* ref, bool traverse = false);
	[[nodiscard]] status_t	SetTo(const char* path, bool traverse = false);
	void					Unset();

	[[nodiscard]] status_t	GetRef(entry_ref* ref) const;
	[[nodiscard]] status_t	GetPath(BPath* path) const;
	[[nodiscard]] status_t	GetParent(BEntry* entry) const;
	[[nodiscard]] status_t	GetParent(BDirectory* dir) const;
	[[nodiscard]] status_t	GetName(char* buffer) const;

	// A relative path is taken from the entry's folder. Without clobber an
	// existing entry at the target is never replaced: B_FILE_EXISTS.
	[[nodiscard]] status_t	Rename(const char* path, bool clobber = false);
	[[nodiscard]] status_t	MoveTo(BDirectory* dir, const char* path = NULL,
								bool clobber = false);
	[[nodiscard]] status_t	Remove();

	bool					operator==(const BEntry& item) const;
	bool					operator!=(const BEntry& item) const;
	BEntry&					operator=(const BEntry& item);

private:
	[[nodiscard]] virtual status_t	set_stat(struct stat& st, uint32 what);
	[[nodiscard]] status_t	_SetToPath(const char* path, bool traverse);
	[[nodiscard]] status_t	_MoveTo(const char* target, bool clobber);

	char*					fPath;
	status_t				fCStatus;
};

// The entry_ref of a path, whose folder must exist.
[[nodiscard]] status_t get_ref_for_path(const char* path, entry_ref* ref);
bool operator<(const entry_ref& a, const entry_ref& b);

#endif
