#ifndef _NODE_H
#define _NODE_H

#include <StorageDefs.h>
#include <Statable.h>
#include <TypeConstants.h>

class BDirectory;
class BEntry;
struct entry_ref;

// A node of a volume: its device and its node number.
struct node_ref {
							node_ref();
							node_ref(dev_t dev, ino_t node);
							node_ref(const node_ref& ref);

	bool					operator==(const node_ref& ref) const;
	bool					operator!=(const node_ref& ref) const;
	bool					operator<(const node_ref& ref) const;
	node_ref&				operator=(const node_ref& ref);

	dev_t					device;
	ino_t					node;
};

// The type and size of an attribute's data.
struct attr_info {
	uint32					type;
	off_t					size;
};

// An open node (file, folder or link) with its typed attributes. Paths are
// followed through links; a BEntry names the node itself.
class BNode : public BStatable {
public:
							BNode();
							BNode(const entry_ref* ref);
							BNode(const BEntry* entry);
							BNode(const char* path);
							BNode(const BDirectory* dir, const char* path);
							BNode(const BNode& node);
	virtual					~BNode();

	[[nodiscard]] status_t	InitCheck() const;

	[[nodiscard]] virtual status_t	GetStat(struct stat* st) const;

	[[nodiscard]] status_t	SetTo(const entry_ref* ref);
	[[nodiscard]] status_t	SetTo(const BEntry* entry);
	[[nodiscard]] status_t	SetTo(const char* path);
	[[nodiscard]] status_t	SetTo(const BDirectory* dir, const char* path);
	void					Unset();

	// An advisory lock of the whole node against other lockers: B_BUSY
	// when another holds it.
	[[nodiscard]] status_t	Lock();
	[[nodiscard]] status_t	Unlock();

	// Flushes the node's data and attributes to the medium.
	[[nodiscard]] status_t	Sync();

	// Attributes. WriteAttr at offset 0 replaces the attribute's data; at
	// a larger offset it keeps the data before it. ReadAttr does not check
	// the type (as the platform does not) and answers the bytes read. A
	// missing attribute is B_ENTRY_NOT_FOUND; a volume without attributes
	// B_UNSUPPORTED.
	ssize_t					WriteAttr(const char* name, type_code type,
								off_t offset, const void* buffer, size_t length);
	ssize_t					ReadAttr(const char* name, type_code type,
								off_t offset, void* buffer, size_t length) const;
	[[nodiscard]] status_t	RemoveAttr(const char* name);
	[[nodiscard]] status_t	RenameAttr(const char* oldName, const char* newName);
	[[nodiscard]] status_t	GetAttrInfo(const char* name, attr_info* info) const;
	// Names one attribute per call (buffer of B_ATTR_NAME_LENGTH bytes);
	// B_ENTRY_NOT_FOUND after the last.
	[[nodiscard]] status_t	GetNextAttrName(char* buffer);
	[[nodiscard]] status_t	RewindAttrs();

	// A new descriptor of the node that the caller closes; negative on
	// failure.
	int						Dup();

	bool					operator==(const BNode& node) const;
	bool					operator!=(const BNode& node) const;
	BNode&					operator=(const BNode& node);

protected:
	// Opens path with the host's open flags; traverse follows a link at
	// the leaf.
	[[nodiscard]] status_t	_SetTo(const char* path, bool traverse, int flags);
	[[nodiscard]] status_t	_SetTo(const entry_ref* ref, bool traverse,
								int flags);
	[[nodiscard]] status_t	_SetTo(const BEntry* entry, bool traverse,
								int flags);
	[[nodiscard]] status_t	_SetTo(const BDirectory* dir, const char* path,
								bool traverse, int flags);
	int						_Descriptor() const { return fFd; }
	const char*				_Path() const { return fPath; }
	void					_SetStatus(status_t status) { fCStatus = status; }

private:
	[[nodiscard]] virtual status_t	set_stat(struct stat& st, uint32 what);

	int						fFd;
	char*					fPath;
	status_t				fCStatus;
	int32					fAttrCookie;
	bool					fLocked;
};

#endif
