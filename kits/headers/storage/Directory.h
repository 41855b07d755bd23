#ifndef _DIRECTORY_H
#define _DIRECTORY_H

#include <Node.h>

class BFile;

// An open folder: its entries one at a time, and entries found or made by
// paths relative to it. The listing leaves out "." and "..".
class BDirectory : public BNode {
public:
							BDirectory();
							BDirectory(const BDirectory& dir);
							BDirectory(const entry_ref* ref);
							BDirectory(const node_ref* nref);
							BDirectory(const BEntry* entry);
							BDirectory(const char* path);
							BDirectory(const BDirectory* dir, const char* path);
	virtual					~BDirectory();

	[[nodiscard]] status_t	SetTo(const entry_ref* ref);
	[[nodiscard]] status_t	SetTo(const node_ref* nref);
	[[nodiscard]] status_t	SetTo(const BEntry* entry);
	[[nodiscard]] status_t	SetTo(const char* path);
	[[nodiscard]] status_t	SetTo(const BDirectory* dir, const char* path);
	void					Unset();

	[[nodiscard]] status_t	GetEntry(BEntry* entry) const;
	bool					IsRootDirectory() const;

	// B_ENTRY_NOT_FOUND when there is no such entry (entry is unset then).
	[[nodiscard]] status_t	FindEntry(const char* path, BEntry* entry,
								bool traverse = false) const;
	// Whether the entry lies below this folder and is of one of the kinds.
	bool					Contains(const char* path,
								int32 nodeFlags = B_ANY_NODE) const;
	bool					Contains(const BEntry* entry,
								int32 nodeFlags = B_ANY_NODE) const;

	// B_ENTRY_NOT_FOUND after the last entry.
	[[nodiscard]] status_t	GetNextEntry(BEntry* entry, bool traverse = false);
	[[nodiscard]] status_t	GetNextRef(entry_ref* ref);
	[[nodiscard]] status_t	Rewind();
	// Counts the entries; the listing starts again afterwards.
	int32					CountEntries();

	[[nodiscard]] status_t	CreateDirectory(const char* path, BDirectory* dir);
	// Opens read-write, creating or emptying the file.
	[[nodiscard]] status_t	CreateFile(const char* path, BFile* file,
								bool failIfExists = false);

	BDirectory&				operator=(const BDirectory& dir);

private:
	[[nodiscard]] status_t	_Opened(status_t status);
	[[nodiscard]] status_t	_NextName(const char** name);
	[[nodiscard]] status_t	_CurrentPath(char** path) const;

	void*					fListing;
	dev_t					fDevice;
	ino_t					fNode;
};

#endif
