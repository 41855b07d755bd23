/*
 * Presents each mounted disc as a folder tree through FUSE and turns reads of its tracks into
 * sector reads from the disc's source. Add builds a Disc record and publishes it in fDiscs; the
 * path-based callbacks then find it with resolve while they hold fLock. An open track keeps its
 * own shared reference to the record, so reads need neither the path nor fLock. Removal takes a
 * disc out of fDiscs under fLock and afterwards closes its source under that disc's readLock. The
 * two locks are taken one after the other, not nested, so a slow drive does not hold up lookups.
 */
#include "DiscTable.h"

#define FUSE_USE_VERSION 35
#include <fuse.h>

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>

#include <ByteOrder.h>
#include <Errors.h>
#include <Mime.h>
#include <TypeConstants.h>

#include "host/Utf8.h"

namespace {

const char* const kTrackFolder = "cdda";
const char* const kAttributePrefix = "user.";
const size_t kMaxNameLength = 255;
// Room kept in a requested name for " 99" and the like.
const size_t kNameSuffixRoom = 8;
const int kMaxNameTries = 1000;
// A disc's nodes: its root, its track folder, then one per track.
const ino_t kNodesPerDisc = 256;
const ino_t kRootNode = 1;
// Sectors read at once into the reading thread's buffer.
const int32 kChunkSectors = 32;


// An attribute's value as the kits keep it: the type code, little-endian,
// then the data.
std::string
attribute_value(type_code type, const void* data, size_t size)
{
	// The type code goes in front as four bytes, so a 32-bit number becomes a value of eight
	// bytes.
	uint32 code = B_HOST_TO_LENDIAN_INT32(type);
	std::string value((const char*)&code, sizeof(code));
	value.append((const char*)data, size);
	return value;
}


bool
is_disc_id(const std::string& text, uint32& id)
{
	// Both tests are needed: the size turns away longer texts, and strspn turns away the spaces,
	// signs and "0x" that strtoul would accept. Eight digits also fit a uint32 exactly.
	if (text.size() != 8 || strspn(text.c_str(), "0123456789abcdefABCDEF") != 8)
		return false;
	id = (uint32)strtoul(text.c_str(), NULL, 16);
	return true;
}

} // namespace


typedef std::map<std::string, std::string> Attributes;

struct DiscTable::Disc {
	struct Track {
		std::string name;
		AudioTrack audio;
		Attributes attributes;
	};

	uint64 serial;
	std::string name;
	uint32 discId;
	int32 playerKey;
	int32 tableTracks;
	std::vector<Track> tracks;
	Attributes rootAttributes;
	Attributes folderAttributes;
	std::string source;
	std::string device;
	std::string toDoFile;
	time_t mounted;

	// Held while the source reads, and to let go of it.
	std::mutex readLock;
	std::unique_ptr<DiscSource> reader;

	// Serials start at 1, so the first disc has root 256, folder 257 and tracks from 258, all
	// clear of the top folder's node 1. A disc has room for 254 tracks before its numbers would
	// run into the next disc's.
	ino_t RootNode() const { return (ino_t)serial * kNodesPerDisc; }
	ino_t FolderNode() const { return RootNode() + 1; }
	ino_t TrackNode(size_t index) const { return RootNode() + 2 + index; }
	static off_t TrackSize(const Track& track)
	{
		// The count is widened before it is multiplied, so the product is not limited to 32 bits.
		// A track of one sector is 44 + 2352 = 2396 bytes.
		return (off_t)kWavHeaderSize
			+ (off_t)track.audio.sectorCount * kSectorBytes;
	}
};


// What a path names, found under the table's lock.
struct DiscTable::Node {
	enum Kind {
		kNone,
		kTop,
		kRoot,
		kFolder,
		kTrack
	} kind = kNone;
	// Keeps the record alive while the node is in use, but not its names or attributes unchanged:
	// those hold still just as long as the table's lock is held.
	std::shared_ptr<Disc> disc;
	size_t track = 0;
	int error = ENOENT;

	// Gives the map itself, not a copy, so changes through it reach the disc. NULL means that the
	// node carries no attributes, as with the top folder.
	Attributes* AttributesOf() const
	{
		switch (kind) {
			case kRoot:
				return &disc->rootAttributes;
			case kFolder:
				return &disc->folderAttributes;
			case kTrack:
				return &disc->tracks[track].attributes;
			default:
				return NULL;
		}
	}
};


namespace {

typedef DiscTable::Node Node;
typedef DiscTable::Disc Disc;

// What a file handle stands for. It holds the disc and an index rather than a path, so an open
// file survives a rename of its track or disc, and its record outlives the disc's removal from the
// table.
struct OpenTrack {
	std::shared_ptr<Disc> disc;
	size_t track;
};


DiscTable*
table()
{
	// Works within a FUSE callback, where the context is that of the current request.
	return (DiscTable*)fuse_get_context()->private_data;
}


std::vector<std::string>
split_path(const char* path)
{
	// Repeated and trailing slashes add no empty parts: "//A/cdda/" gives "A" and "cdda", and "/"
	// gives an empty list, which stands for the top folder.
	std::vector<std::string> parts;
	const char* at = path;
	while (*at != '\0') {
		while (*at == '/')
			at++;
		const char* end = strchrnul(at, '/');
		if (end > at)
			parts.emplace_back(at, end - at);
		at = end;
	}
	return parts;
}


// Finds what path names; the caller holds the table's lock.
Node
resolve(DiscTable& discs, const char* path)
{
	// Starts out as kNone with ENOENT, so an early return means "not found" unless another error
	// was set.
	Node node;
	std::vector<std::string> parts = split_path(path);
	for (const std::string& part : parts) {
		if (part.size() > kMaxNameLength) {
			node.error = ENAMETOOLONG;
			return node;
		}
	}
	if (parts.empty()) {
		node.kind = Node::kTop;
		return node;
	}
	// At most one disc matches, because Add and fs_rename both refuse a name that is in use.
	for (const std::shared_ptr<Disc>& disc : discs.fDiscs) {
		if (disc->name == parts[0])
			node.disc = disc;
	}
	if (node.disc == NULL)
		return node;
	if (parts.size() == 1) {
		node.kind = Node::kRoot;
		return node;
	}
	if (parts[1] != kTrackFolder) {
		// The disc was already found by its name; it is dropped again so that a failed lookup
		// hands none back.
		node.disc.reset();
		return node;
	}
	if (parts.size() == 2) {
		node.kind = Node::kFolder;
		return node;
	}
	if (parts.size() == 3) {
		for (size_t i = 0; i < node.disc->tracks.size(); i++) {
			if (node.disc->tracks[i].name == parts[2]) {
				node.kind = Node::kTrack;
				node.track = i;
				return node;
			}
		}
	}
	node.disc.reset();
	return node;
}


void
fill_stat(const DiscTable& discs, const Node& node, struct stat* st)
{
	memset(st, 0, sizeof(*st));
	st->st_uid = discs.fOwner;
	st->st_gid = discs.fGroup;
	// A disc's nodes all show the time it was mounted. The top folder takes the table's start
	// here, and its modification and change times are replaced below.
	st->st_atime = st->st_mtime = st->st_ctime = node.disc != NULL
		? node.disc->mounted
		: discs.fStarted;
	switch (node.kind) {
		case Node::kTop:
			st->st_mtim = st->st_ctim = discs.fChanged;
			st->st_ino = kRootNode;
			st->st_mode = S_IFDIR | 0755;
			// A folder has two links of its own and one more for the ".." of each folder in it,
			// here one per disc.
			st->st_nlink = 2 + discs.fDiscs.size();
			break;
		case Node::kRoot:
			st->st_ino = node.disc->RootNode();
			st->st_mode = S_IFDIR | 0755;
			// The usual two links and the ".." of the track folder.
			st->st_nlink = 3;
			break;
		case Node::kFolder:
			st->st_ino = node.disc->FolderNode();
			st->st_mode = S_IFDIR | 0755;
			st->st_nlink = 2;
			break;
		case Node::kTrack: {
			const Disc::Track& track = node.disc->tracks[node.track];
			st->st_ino = node.disc->TrackNode(node.track);
			st->st_mode = S_IFREG | 0644;
			st->st_nlink = 1;
			st->st_size = Disc::TrackSize(track);
			st->st_blksize = kSectorBytes;
			// Counted in units of 512 bytes, rounded up: 2396 bytes take 5 blocks.
			st->st_blocks = (st->st_size + 511) / 512;
			break;
		}
		case Node::kNone:
			break;
	}
}


int
fs_getattr(const char* path, struct stat* st, struct fuse_file_info*)
{
	DiscTable& discs = *table();
	// Held until the answer is filled in, so that a rename or removal cannot come between finding
	// the node and reading it.
	std::lock_guard<std::mutex> lock(discs.fLock);
	Node node = resolve(discs, path);
	if (node.kind == Node::kNone)
		return -node.error;
	fill_stat(discs, node, st);
	return 0;
}


int
fs_readdir(const char* path, void* buffer, fuse_fill_dir_t fill, off_t,
	struct fuse_file_info*, enum fuse_readdir_flags)
{
	DiscTable& discs = *table();
	std::lock_guard<std::mutex> lock(discs.fLock);
	Node node = resolve(discs, path);
	if (node.kind == Node::kNone)
		return -node.error;
	if (node.kind == Node::kTrack)
		return -ENOTDIR;
	struct stat st;
	fill_stat(discs, node, &st);
	// An offset of 0 in each entry tells FUSE that the whole listing is given in this one call,
	// which is why the offset argument is ignored.
	fill(buffer, ".", &st, 0, (fuse_fill_dir_flags)0);
	fill(buffer, "..", NULL, 0, (fuse_fill_dir_flags)0);
	// Starts as a copy so that, below a disc, the children already refer to the right one; at the
	// top the disc is set for each entry in turn.
	Node child = node;
	if (node.kind == Node::kTop) {
		child.kind = Node::kRoot;
		for (const std::shared_ptr<Disc>& disc : discs.fDiscs) {
			child.disc = disc;
			fill_stat(discs, child, &st);
			fill(buffer, disc->name.c_str(), &st, 0, (fuse_fill_dir_flags)0);
		}
	} else if (node.kind == Node::kRoot) {
		child.kind = Node::kFolder;
		fill_stat(discs, child, &st);
		fill(buffer, kTrackFolder, &st, 0, (fuse_fill_dir_flags)0);
	} else {
		child.kind = Node::kTrack;
		for (size_t i = 0; i < node.disc->tracks.size(); i++) {
			child.track = i;
			fill_stat(discs, child, &st);
			fill(buffer, node.disc->tracks[i].name.c_str(), &st, 0,
				(fuse_fill_dir_flags)0);
		}
	}
	return 0;
}


int
fs_open(const char* path, struct fuse_file_info* info)
{
	// Truncation is refused even when it comes with read-only access, as it would change the file.
	if ((info->flags & O_ACCMODE) != O_RDONLY || (info->flags & O_TRUNC) != 0)
		return -EROFS;
	DiscTable& discs = *table();
	std::lock_guard<std::mutex> lock(discs.fLock);
	Node node = resolve(discs, path);
	if (node.kind == Node::kNone)
		return -node.error;
	if (node.kind != Node::kTrack)
		return -EISDIR;
	// The handle owns this object until fs_release deletes it.
	info->fh = (uint64_t)(uintptr_t) new OpenTrack{node.disc, node.track};
	// A disc's contents never change while it is mounted, and its node
	// numbers are never used again: what the kernel has cached stays true.
	info->keep_cache = 1;
	return 0;
}


int
fs_release(const char*, struct fuse_file_info* info)
{
	// May drop the last reference to a disc that was removed while the file was open, and so free
	// its record.
	delete (OpenTrack*)(uintptr_t)info->fh;
	return 0;
}


int
fs_read(const char*, char* buffer, size_t size, off_t offset,
	struct fuse_file_info* info)
{
	// Takes no table lock: the track's extent was set before the disc was published and does not
	// change, and a rename touches the name alone. Discs can thus be read side by side, while
	// reads of one disc take turns at its readLock.
	OpenTrack& open = *(OpenTrack*)(uintptr_t)info->fh;
	Disc& disc = *open.disc;
	const Disc::Track& track = disc.tracks[open.track];
	off_t fileSize = Disc::TrackSize(track);
	if (offset < 0)
		return -EINVAL;
	if (offset >= fileSize)
		return 0;
	// Cuts the request at the end of the file; the difference is above zero because of the check
	// before.
	size_t count = (size_t)std::min<off_t>(size, fileSize - offset);
	size_t done = 0;
	// The header is made anew for each read that touches it. A read of 100 bytes at offset 40 in a
	// longer file takes the header's last 4 bytes here, and the loop below adds 96 bytes from the
	// first sector.
	if (offset < (off_t)kWavHeaderSize) {
		uint8 header[kWavHeaderSize];
		wav_header((uint32)(fileSize - kWavHeaderSize), header);
		done = std::min(count, kWavHeaderSize - (size_t)offset);
		memcpy(buffer, header + offset, done);
	}

	// One buffer per thread, kept between calls, so that reads on several threads do not share it
	// and a read need not allocate 75264 bytes each time.
	thread_local std::vector<uint8> sectors(
		(size_t)kChunkSectors * kSectorBytes);
	while (done < count) {
		// Sources read whole sectors, so a piece may start inside one. For 4096 bytes at sample
		// offset 5000, sector is 2 and within is 296; (296 + 4096 + 2351) / 2352 makes wanted 2,
		// and of the 4704 bytes read, the 4096 after the first 296 are copied.
		off_t sampleOffset = offset + (off_t)done - (off_t)kWavHeaderSize;
		int32 sector = (int32)(sampleOffset / kSectorBytes);
		size_t within = (size_t)(sampleOffset % kSectorBytes);
		int32 wanted = (int32)std::min<off_t>(kChunkSectors,
			(within + (count - done) + kSectorBytes - 1) / kSectorBytes);
		wanted = std::min(wanted, track.audio.sectorCount - sector);
		{
			// A disc that went away mid-read ends the read with an error;
			// so does any failure of the drive or the image.
			std::lock_guard<std::mutex> lock(disc.readLock);
			if (disc.reader == NULL
				|| disc.reader->ReadSectors(track.audio.firstSector + sector,
					   wanted, sectors.data())
					!= B_OK) {
				// The call fails as a whole, even when earlier pieces have already been copied.
				return -EIO;
			}
		}
		size_t piece = std::min((size_t)wanted * kSectorBytes - within,
			count - done);
		memcpy(buffer + done, sectors.data() + within, piece);
		done += piece;
	}
	return (int)done;
}


int
fs_rename(const char* from, const char* to, unsigned int flags)
{
	// Other flags pass. RENAME_NOREPLACE needs no care of its own, since a name that exists is
	// refused further down in any case.
	if ((flags & RENAME_EXCHANGE) != 0)
		return -EINVAL;
	std::vector<std::string> target = split_path(to);
	if (target.empty())
		return -EBUSY;
	int invalid = check_entry_name(target.back());
	if (invalid != 0)
		return -invalid;

	DiscTable& discs = *table();
	std::lock_guard<std::mutex> lock(discs.fLock);
	Node node = resolve(discs, from);
	if (node.kind == Node::kNone)
		return -node.error;
	if (node.kind == Node::kTop)
		return -EBUSY;
	// resolve looks for the track folder under its fixed name, so a renamed one could not be found
	// again.
	if (node.kind == Node::kFolder)
		return -EPERM;
	// Has at least one part, since the top folder was turned away above, so end() - 1 and back()
	// are valid. "/A/cdda/Track 01" may become "/A/cdda/Intro", but neither "/B/cdda/Intro" nor
	// "/A/Intro".
	std::vector<std::string> source = split_path(from);
	// Names change in place: a disc stays at the top, a track in its
	// folder.
	if (target.size() != source.size()
		|| !std::equal(source.begin(), source.end() - 1, target.begin())) {
		return -EXDEV;
	}
	const std::string& name = target.back();
	// Must come before the check for a taken name, which would find the node itself and answer
	// EEXIST.
	if (name == source.back())
		return 0;
	// Taking a name that is there would drop that disc or track, which
	// cannot be removed.
	if (resolve(discs, to).kind != Node::kNone)
		return -EEXIST;
	if (node.kind == Node::kRoot) {
		node.disc->name = name;
		// Marks a change in the top folder's listing. A track's new name does not show there, so
		// it leaves the time alone.
		clock_gettime(CLOCK_REALTIME, &discs.fChanged);
	} else
		node.disc->tracks[node.track].name = name;
	return 0;
}


int
fs_getxattr(const char* path, const char* name, char* value, size_t size)
{
	DiscTable& discs = *table();
	std::lock_guard<std::mutex> lock(discs.fLock);
	Node node = resolve(discs, path);
	if (node.kind == Node::kNone)
		return -node.error;
	Attributes* attributes = node.AttributesOf();
	if (attributes == NULL)
		return -ENODATA;
	auto found = attributes->find(name);
	if (found == attributes->end())
		return -ENODATA;
	// A size of 0 asks how much room the value needs; a buffer that is too small gets ERANGE and
	// no part of the value.
	if (size == 0)
		return (int)found->second.size();
	if (size < found->second.size())
		return -ERANGE;
	memcpy(value, found->second.data(), found->second.size());
	return (int)found->second.size();
}


int
fs_setxattr(const char* path, const char* name, const char* value, size_t size,
	int flags)
{
	// Names outside the "user." space are refused before the path is looked up, so they get
	// ENOTSUP even for a path that does not exist.
	if (strncmp(name, kAttributePrefix, strlen(kAttributePrefix)) != 0)
		return -ENOTSUP;
	DiscTable& discs = *table();
	std::lock_guard<std::mutex> lock(discs.fLock);
	Node node = resolve(discs, path);
	if (node.kind == Node::kNone)
		return -node.error;
	Attributes* attributes = node.AttributesOf();
	if (attributes == NULL)
		return -ENOTSUP;
	// XATTR_CREATE demands a new name and XATTR_REPLACE one that exists; with neither flag the
	// value is added or overwritten.
	bool exists = attributes->count(name) != 0;
	if ((flags & XATTR_CREATE) != 0 && exists)
		return -EEXIST;
	if ((flags & XATTR_REPLACE) != 0 && !exists)
		return -ENODATA;
	(*attributes)[name] = std::string(value, size);
	return 0;
}


int
fs_listxattr(const char* path, char* list, size_t size)
{
	DiscTable& discs = *table();
	std::lock_guard<std::mutex> lock(discs.fLock);
	Node node = resolve(discs, path);
	if (node.kind == Node::kNone)
		return -node.error;
	// The names are packed one after the other, each with its closing zero byte: "user.a" and
	// "user.b" take 14 bytes. The top folder gives an empty list, not an error.
	std::string names;
	if (Attributes* attributes = node.AttributesOf()) {
		for (const auto& attribute : *attributes) {
			names += attribute.first;
			names += '\0';
		}
	}
	if (size == 0)
		return (int)names.size();
	if (size < names.size())
		return -ERANGE;
	memcpy(list, names.data(), names.size());
	return (int)names.size();
}


int
fs_removexattr(const char* path, const char* name)
{
	DiscTable& discs = *table();
	std::lock_guard<std::mutex> lock(discs.fLock);
	Node node = resolve(discs, path);
	if (node.kind == Node::kNone)
		return -node.error;
	Attributes* attributes = node.AttributesOf();
	// erase answers how many entries it removed, so 0 means that the attribute was not there.
	if (attributes == NULL || attributes->erase(name) == 0)
		return -ENODATA;
	return 0;
}


int
fs_statfs(const char*, struct statvfs* st)
{
	DiscTable& discs = *table();
	std::lock_guard<std::mutex> lock(discs.fLock);
	memset(st, 0, sizeof(*st));
	// Blocks are whole sectors, so f_blocks is the sum of the tracks' sectors, without the WAV
	// headers. The free counts stay 0 from the memset, which shows a full volume.
	st->f_bsize = st->f_frsize = kSectorBytes;
	// Starts with the top folder; each disc adds its root, its track folder and its tracks, so one
	// disc of 10 tracks makes 13.
	fsfilcnt_t nodes = 1;
	for (const std::shared_ptr<Disc>& disc : discs.fDiscs) {
		nodes += 2 + disc->tracks.size();
		for (const Disc::Track& track : disc->tracks)
			st->f_blocks += track.audio.sectorCount;
	}
	st->f_files = nodes;
	st->f_namemax = kMaxNameLength;
	return 0;
}


// Nothing is written to a disc but names and attributes.
int
fs_mknod(const char*, mode_t, dev_t)
{
	return -EROFS;
}
int
fs_mkdir(const char*, mode_t)
{
	return -EROFS;
}
int
fs_unlink(const char*)
{
	return -EROFS;
}
int
fs_rmdir(const char*)
{
	return -EROFS;
}
int
fs_symlink(const char*, const char*)
{
	return -EROFS;
}
int
fs_link(const char*, const char*)
{
	return -EROFS;
}
int
fs_chmod(const char*, mode_t, struct fuse_file_info*)
{
	return -EROFS;
}
int
fs_chown(const char*, uid_t, gid_t, struct fuse_file_info*)
{
	return -EROFS;
}
int
fs_truncate(const char*, off_t, struct fuse_file_info*)
{
	return -EROFS;
}
int
fs_create(const char*, mode_t, struct fuse_file_info*)
{
	return -EROFS;
}
int
fs_write(const char*, const char*, size_t, off_t, struct fuse_file_info*)
{
	return -EROFS;
}
int
fs_utimens(const char*, const struct timespec[2], struct fuse_file_info*)
{
	return -EROFS;
}


void*
fs_init(struct fuse_conn_info* connection, struct fuse_config* config)
{
	// Data never changes under a node: reads need not ask for its
	// attributes first (and do not fail because its disc has gone).
	connection->want &= ~FUSE_CAP_AUTO_INVAL_DATA;
	// The node numbers are the table's: they order the volumes as they
	// were mounted and stay with a disc through renames.
	config->use_ino = 1;
	config->readdir_ino = 1;
	// Discs come and go behind the kernel's back: it asks every time.
	config->entry_timeout = 0;
	config->attr_timeout = 0;
	config->negative_timeout = 0;
	// FUSE replaces private_data with what init returns. Anything but the same pointer here would
	// leave table() without the DiscTable.
	return fuse_get_context()->private_data;
}


fuse_operations
make_operations()
{
	// Operations that are not set below stay null, which leaves them to libfuse's own handling.
	fuse_operations operations = {};
	operations.init = fs_init;
	operations.getattr = fs_getattr;
	operations.readdir = fs_readdir;
	operations.open = fs_open;
	operations.release = fs_release;
	operations.read = fs_read;
	operations.rename = fs_rename;
	operations.getxattr = fs_getxattr;
	operations.setxattr = fs_setxattr;
	operations.listxattr = fs_listxattr;
	operations.removexattr = fs_removexattr;
	operations.statfs = fs_statfs;
	operations.mknod = fs_mknod;
	operations.mkdir = fs_mkdir;
	operations.unlink = fs_unlink;
	operations.rmdir = fs_rmdir;
	operations.symlink = fs_symlink;
	operations.link = fs_link;
	operations.chmod = fs_chmod;
	operations.chown = fs_chown;
	operations.truncate = fs_truncate;
	operations.create = fs_create;
	operations.write = fs_write;
	operations.utimens = fs_utimens;
	return operations;
}

} // namespace


// Answers a positive errno, which fs_rename negates for FUSE; Add takes any value but 0 as a
// refusal.
int
check_entry_name(const std::string& name)
{
	if (name.empty() || name == "." || name == ".."
		|| name.find('/') != std::string::npos)
		return EINVAL;
	if (name.size() > kMaxNameLength)
		return ENAMETOOLONG;
	for (size_t at = 0; at < name.size();) {
		int32 bytes;
		uint32 code = BPrivate::utf8_decode(name.c_str() + at,
			(int32)(name.size() - at), &bytes);
		// U+FFFD stands for bytes that are no character, unless it was
		// written out.
		if (code == BPrivate::kReplacementCharacter
			&& name.compare(at, 3, "\xef\xbf\xbd") != 0) {
			return EILSEQ;
		}
		// Moves on by the length of the character just decoded, so the next round starts at a
		// character's first byte.
		at += bytes;
	}
	return 0;
}


// fChanged is set from fStarted, so fStarted has to stay declared before it in the class. The
// nodes belong to the user and group that the process runs as.
DiscTable::DiscTable(const std::string& mountPoint) :
	fMountPoint(mountPoint),
	fStarted(time(NULL)),
	fChanged{fStarted, 0},
	fOwner(geteuid()),
	fGroup(getegid())
{
}


DiscTable::~DiscTable()
{
	// Closes the sources even of discs whose records are still held by open files.
	RemoveAll();
}


status_t
DiscTable::Add(const DiscLayout& layout, std::unique_ptr<DiscSource> source,
	const std::string& requested, uint32 discId, int32 playerKey,
	const std::string& sourceText, const std::string& device, DiscInfo& info,
	std::string& error)
{
	// Leaves room for the number that may be added: a requested name can have up to 247 bytes, and
	// the longest suffix, " 1000", takes 5.
	if (check_entry_name(requested) != 0
		|| requested.size() + kNameSuffixRoom > kMaxNameLength) {
		error = "the volume name '" + requested + "' cannot be used";
		return B_BAD_VALUE;
	}
	// Filled in without the lock, since no other thread can see the record before it is put into
	// fDiscs.
	std::shared_ptr<Disc> disc = std::make_shared<Disc>();
	disc->discId = discId;
	disc->playerKey = playerKey;
	// Counts data tracks too, so it can be larger than the number of track files.
	disc->tableTracks = layout.toc.CountTracks();
	disc->source = sourceText;
	disc->device = device;
	disc->mounted = time(NULL);
	disc->reader = std::move(source);
	disc->rootAttributes["user.CD:cddbid"] = attribute_value(B_INT32_TYPE,
		&discId, sizeof(discId));
	for (const AudioTrack& audio : layout.audio) {
		Disc::Track track;
		char name[32];
		// Uses the number on the disc, not the position in the list: when track 1 is data, the
		// first file is "Track 02".
		snprintf(name, sizeof(name), "Track %02d", (int)audio.number);
		track.name = name;
		track.audio = audio;
		// sizeof counts the closing zero byte, which is stored as part of the text; the playing
		// time below adds 1 for the same reason.
		static const char kType[] = "audio/x-cdda";
		track.attributes["user.BEOS:TYPE"] = attribute_value(B_MIME_STRING_TYPE,
			kType, sizeof(kType));
		int32 number = audio.number;
		track.attributes["user.Audio:Track"] = attribute_value(B_INT32_TYPE,
			&number, sizeof(number));
		std::string length = format_playing_time(audio.sectorCount);
		track.attributes["user.Audio:Length"] = attribute_value(B_STRING_TYPE,
			length.c_str(), length.size() + 1);
		disc->tracks.push_back(track);
	}

	// Held from the search for a free name until the disc is in the list, so that two calls cannot
	// settle on the same name.
	std::lock_guard<std::mutex> lock(fLock);
	std::string name = requested;
	// The first round tests the name as requested, the next ones "NAME 2", "NAME 3" and so on. It
	// gives up once "NAME 1000" is taken too.
	for (int copy = 2;; copy++) {
		bool taken = false;
		for (const std::shared_ptr<Disc>& other : fDiscs)
			taken = taken || other->name == name;
		if (!taken)
			break;
		if (copy > kMaxNameTries) {
			error = "no free volume name";
			return B_NAME_IN_USE;
		}
		name = requested + " " + std::to_string(copy);
	}
	disc->name = name;
	// Serials only count up, so a removed disc's serial and node numbers are not given to a later
	// one.
	disc->serial = fNextSerial++;
	fDiscs.push_back(disc);
	clock_gettime(CLOCK_REALTIME, &fChanged);
	// Tells the caller the name the disc really got, which may carry a number.
	info = _Info(*disc);
	return B_OK;
}


void
DiscTable::SetToDoFile(uint64 serial, const std::string& path)
{
	std::lock_guard<std::mutex> lock(fLock);
	// When the disc has been removed in the meantime, nothing matches and the path is dropped.
	for (const std::shared_ptr<Disc>& disc : fDiscs) {
		if (disc->serial == serial)
			disc->toDoFile = path;
	}
}


std::vector<DiscInfo>
DiscTable::RemoveSerial(uint64 serial)
{
	std::vector<std::shared_ptr<Disc>> matching;
	{
		// This scope has to end before _Remove, which takes the same lock; a std::mutex cannot be
		// locked twice by one thread.
		std::lock_guard<std::mutex> lock(fLock);
		for (const std::shared_ptr<Disc>& disc : fDiscs) {
			if (disc->serial == serial)
				matching.push_back(disc);
		}
	}
	return _Remove(matching);
}


std::vector<DiscInfo>
DiscTable::RemoveNamed(const std::string& nameOrId)
{
	std::vector<std::shared_ptr<Disc>> matching;
	{
		std::lock_guard<std::mutex> lock(fLock);
		for (const std::shared_ptr<Disc>& disc : fDiscs) {
			if (disc->name == nameOrId)
				matching.push_back(disc);
		}
		uint32 id;
		// A name goes before an id: a disc that is itself called "7b0a1c09" is the one removed,
		// even if others have that id.
		if (matching.empty() && is_disc_id(nameOrId, id)) {
			for (const std::shared_ptr<Disc>& disc : fDiscs) {
				if (disc->discId == id)
					matching.push_back(disc);
			}
		}
	}
	return _Remove(matching);
}


std::vector<DiscInfo>
DiscTable::RemoveDevice(const std::string& device)
{
	std::vector<std::shared_ptr<Disc>> matching;
	{
		std::lock_guard<std::mutex> lock(fLock);
		for (const std::shared_ptr<Disc>& disc : fDiscs) {
			// Discs without a drive have an empty device, so an empty argument would otherwise
			// remove them all.
			if (!device.empty() && disc->device == device)
				matching.push_back(disc);
		}
	}
	return _Remove(matching);
}


std::vector<DiscInfo>
DiscTable::RemoveAll()
{
	std::vector<std::shared_ptr<Disc>> all;
	{
		std::lock_guard<std::mutex> lock(fLock);
		all = fDiscs;
	}
	return _Remove(all);
}


std::vector<DiscInfo>
DiscTable::List() const
{
	std::lock_guard<std::mutex> lock(fLock);
	std::vector<DiscInfo> list;
	for (const std::shared_ptr<Disc>& disc : fDiscs)
		list.push_back(_Info(*disc));
	return list;
}


bool
DiscTable::HasDevice(const std::string& device) const
{
	std::lock_guard<std::mutex> lock(fLock);
	for (const std::shared_ptr<Disc>& disc : fDiscs) {
		if (disc->device == device)
			return true;
	}
	return false;
}


const fuse_operations&
DiscTable::Operations()
{
	// Built at the first call and shared from then on; C++ makes this first use safe between
	// threads.
	static const fuse_operations operations = make_operations();
	return operations;
}


std::vector<DiscInfo>
DiscTable::_Remove(const std::vector<std::shared_ptr<Disc>>& discs)
{
	std::vector<DiscInfo> removed;
	{
		std::lock_guard<std::mutex> lock(fLock);
		for (const std::shared_ptr<Disc>& disc : discs) {
			auto found = std::find(fDiscs.begin(), fDiscs.end(), disc);
			// Another thread may have removed the disc since the caller made its list; skipping it
			// here means that each disc is reported by one caller alone.
			if (found == fDiscs.end())
				continue;
			removed.push_back(_Info(*disc));
			fDiscs.erase(found);
			clock_gettime(CLOCK_REALTIME, &fChanged);
		}
	}
	// Open track files keep the disc's record until they are closed, but
	// its drive or image is let go now; a read still running ends first.
	for (const std::shared_ptr<Disc>& disc : discs) {
		std::lock_guard<std::mutex> lock(disc->readLock);
		// Already empty when another removal got here first. Once it is reset, fs_read answers EIO
		// for files that are still open.
		if (disc->reader != NULL)
			disc->reader->Close();
		disc->reader.reset();
	}
	return removed;
}


// Takes no lock itself, so callers hold fLock. The mount point is put together from the current
// name, so an earlier DiscInfo does not follow a rename.
DiscInfo
DiscTable::_Info(const Disc& disc) const
{
	DiscInfo info;
	info.name = disc.name;
	info.mountPoint = fMountPoint + "/" + disc.name;
	info.discId = disc.discId;
	info.playerKey = disc.playerKey;
	info.tracks = disc.tableTracks;
	info.source = disc.source;
	info.device = disc.device;
	info.toDoFile = disc.toDoFile;
	info.serial = disc.serial;
	return info;
}
