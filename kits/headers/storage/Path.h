#ifndef _PATH_H
#define _PATH_H

#include <StorageDefs.h>

class BDirectory;
class BEntry;
struct entry_ref;

// An absolute path name. Paths holding "." or ".." components, or asked to
// be normalized, are resolved against the file system (their folder must
// exist); doubled and trailing slashes are removed without looking.
class BPath {
public:
							BPath();
							BPath(const BPath& path);
							BPath(const entry_ref* ref);
							BPath(const BEntry* entry);
							BPath(const char* dir, const char* leaf = NULL,
								bool normalize = false);
							BPath(const BDirectory* dir, const char* leaf,
								bool normalize = false);
	virtual					~BPath();

	[[nodiscard]] status_t	InitCheck() const;

	[[nodiscard]] status_t	SetTo(const entry_ref* ref);
	[[nodiscard]] status_t	SetTo(const BEntry* entry);
	[[nodiscard]] status_t	SetTo(const char* path, const char* leaf = NULL,
								bool normalize = false);
	[[nodiscard]] status_t	SetTo(const BDirectory* dir, const char* leaf = NULL,
								bool normalize = false);
	void					Unset();

	// Adds a relative path below this one.
	[[nodiscard]] status_t	Append(const char* path, bool normalize = false);

	// NULL while not initialized.
	const char*				Path() const;
	// The last component; "" for the root folder.
	const char*				Leaf() const;
	// B_ENTRY_NOT_FOUND for the root folder.
	[[nodiscard]] status_t	GetParent(BPath* path) const;

	bool					operator==(const BPath& item) const;
	bool					operator==(const char* path) const;
	bool					operator!=(const BPath& item) const;
	bool					operator!=(const char* path) const;
	BPath&					operator=(const BPath& item);
	BPath&					operator=(const char* path);

private:
	[[nodiscard]] status_t	_Adopt(const char* path);

	char*					fName;
	status_t				fCStatus;
};

#endif
