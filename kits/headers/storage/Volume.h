#ifndef _VOLUME_H
#define _VOLUME_H

#include <StorageDefs.h>

class BDirectory;

// A mounted volume. There are two kinds here:
//  - the boot volume: the file system that holds $HOME, named "boot";
//  - a CD volume: every folder in the volumes folder, which is
//    $BE_VOLUMES_DIR when set, else $XDG_DATA_HOME/volumes, else
//    $HOME/.local/share/volumes. The folder's name is the volume's name and
//    the folder is its root and mount point. To mount a volume, build the
//    folder elsewhere on the same file system and move it in; to unmount
//    it, move or remove it.
// Each has a device number of its own within int32; a CD volume's is made
// from its folder's node and stays the same while it is mounted, renames
// included. Nodes inside a CD volume report that volume's device.
class BVolume {
public:
							BVolume();
							BVolume(dev_t device);
							BVolume(const BVolume& volume);
	virtual					~BVolume();

	[[nodiscard]] status_t	InitCheck() const;
	[[nodiscard]] status_t	SetTo(dev_t device);
	void					Unset();

	dev_t					Device() const;
	[[nodiscard]] status_t	GetRootDirectory(BDirectory* directory) const;

	off_t					Capacity() const;
	off_t					FreeBytes() const;

	// name: a buffer of B_FILE_NAME_LENGTH bytes.
	[[nodiscard]] status_t	GetName(char* name) const;
	// Renames a CD volume's folder. An empty name or one with '/' (or "."
	// or "..") is B_BAD_VALUE, a name in use B_FILE_EXISTS; the boot
	// volume's name is fixed (B_NOT_ALLOWED).
	[[nodiscard]] status_t	SetName(const char* name);

	bool					IsRemovable() const;
	bool					IsReadOnly() const;
	bool					IsPersistent() const;
	bool					IsShared() const;
	bool					KnowsMime() const;
	bool					KnowsAttr() const;
	bool					KnowsQuery() const;

	bool					operator==(const BVolume& volume) const;
	bool					operator!=(const BVolume& volume) const;
	BVolume&				operator=(const BVolume& volume);

private:
	dev_t					fDevice;
	status_t				fCStatus;
};

#endif
