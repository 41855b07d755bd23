#ifndef DISC_TABLE_H
#define DISC_TABLE_H

#include <sys/types.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <SupportDefs.h>

#include "DiscLayout.h"

struct fuse_lowlevel_ops;
struct fuse_session;

// A mounted disc as the commands report it.
struct DiscInfo {
	std::string name;
	std::string mountPoint;
	uint32 discId = 0;
	int32 playerKey = 0;
	int32 tracks = 0;
	// "simulated", the image's path or the drive's device.
	std::string source;
	// The drive's device, empty for other discs.
	std::string device;
	std::string toDoFile;
	uint64 serial = 0;
};

// The discs that the file system serves, one folder each at its root:
//
//   /NAME                 the disc's root, with the attributes "CD:cddbid" and
//                         "CD:datatracks" (the numbers of the tracks without
//                         a file)
//   /NAME/cdda            its track folder
//   /NAME/cdda/Track 01   a WAV file of the track's samples
//
// Names may be changed by renaming, for as long as the disc is mounted.
// Attributes are the kits' (a four-byte type code before the data, in
// "user." extended attributes) and may be added; they last while the disc
// is mounted. Nothing else can be written.
class DiscTable {
public:
	explicit DiscTable(const std::string& mountPoint);
	~DiscTable();

	// Adds a disc named after name (" 2", " 3" ... while that is taken).
	status_t Add(const DiscLayout& layout, std::unique_ptr<DiscSource> source,
		const std::string& name, uint32 discId, int32 playerKey,
		const std::string& sourceText, const std::string& device,
		DiscInfo& info, std::string& error);
	void SetToDoFile(uint64 serial, const std::string& path);

	// Takes the discs out of the file system and lets go of their drives
	// or images: by serial, by name or, when no disc has that name and it
	// is a disc id in eight hexadecimal digits, every disc of that id, or
	// by device. Reads of a disc that is gone fail with EIO.
	std::vector<DiscInfo> RemoveSerial(uint64 serial);
	std::vector<DiscInfo> RemoveNamed(const std::string& nameOrId);
	std::vector<DiscInfo> RemoveDevice(const std::string& device);
	std::vector<DiscInfo> RemoveAll();

	std::vector<DiscInfo> List() const;
	bool HasDevice(const std::string& device) const;

	// The file system's operations, with the table as the session's user
	// data.
	static const fuse_lowlevel_ops& Operations();
	// The session that serves the table, told what it must forget when a
	// disc leaves; NULL once it no longer serves.
	void SetSession(fuse_session* session);

	struct Disc;
	struct Node;

private:
	std::vector<DiscInfo>
	_RemoveMatching(const std::function<bool(const Disc&)>& matches);
	DiscInfo _Info(const Disc& disc) const;
	void _Forget(const std::vector<std::shared_ptr<Disc>>& discs);

	std::mutex fSessionLock;
	fuse_session* fSession = NULL;

public:
	// For the file system's operations, which find the table through
	// their request.
	mutable std::mutex fLock;
	std::string fMountPoint;
	std::vector<std::shared_ptr<Disc>> fDiscs;
	uint64 fNextSerial = 1;
	time_t fStarted;
	// When a disc last came, went or was renamed: the top folder's
	// modification time, so that a look at the volumes folder tells its
	// readers that the volumes changed.
	struct timespec fChanged;
	uid_t fOwner;
	gid_t fGroup;
};

// Whether a name may be given to a disc or a track: 1 to 255 bytes of
// valid UTF-8 without '/', and not "." or "..". The errno to answer when
// not, else 0.
int check_entry_name(const std::string& name);

#endif
