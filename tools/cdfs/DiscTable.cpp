#include "DiscTable.h"

#define FUSE_USE_VERSION 35
#include <fuse_lowlevel.h>

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>

#include <Errors.h>
#include <Mime.h>
#include <TypeConstants.h>

#include "CdAttributes.h"
#include "LookupFolders.h"
#include "host/Attributes.h"
#include "host/Utf8.h"

namespace {

const size_t kMaxNameLength = 255;
const int kMaxNameTries = 1000;
// A disc's nodes: its root, its track folder, then one per track.
const ino_t kNodesPerDisc = 256;
const ino_t kRootNode = 1;
// Sectors read at once into the reading thread's buffer.
const int32 kChunkSectors = 32;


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


DiscTable&
table(fuse_req_t request)
{
	return *(DiscTable*)fuse_req_userdata(request);
}


// Finds the node of a node number; the caller holds the table's lock.
// The numbers of a disc that has gone are no node.
Node
find_node(DiscTable& discs, fuse_ino_t number)
{
	Node node;
	if (number == kRootNode) {
		node.kind = Node::kTop;
		return node;
	}
	uint64 serial = number / kNodesPerDisc;
	size_t index = number % kNodesPerDisc;
	for (const std::shared_ptr<Disc>& disc : discs.fDiscs) {
		if (disc->serial == serial)
			node.disc = disc;
	}
	if (node.disc == NULL)
		return node;
	if (index == 0)
		node.kind = Node::kRoot;
	else if (index == 1)
		node.kind = Node::kFolder;
	else if (index - 2 < node.disc->tracks.size()) {
		node.kind = Node::kTrack;
		node.track = index - 2;
	} else
		node.disc.reset();
	return node;
}


// Finds the entry name in the folder parent; the caller holds the table's
// lock.
Node
find_entry(DiscTable& discs, const Node& parent, const char* name)
{
	Node node;
	if (strlen(name) > kMaxNameLength) {
		node.error = ENAMETOOLONG;
		return node;
	}
	switch (parent.kind) {
		case Node::kTop:
			for (const std::shared_ptr<Disc>& disc : discs.fDiscs) {
				if (disc->name == name) {
					node.kind = Node::kRoot;
					node.disc = disc;
				}
			}
			break;
		case Node::kRoot:
			if (strcmp(name, kTrackFolder) == 0) {
				node.kind = Node::kFolder;
				node.disc = parent.disc;
			}
			break;
		case Node::kFolder:
			for (size_t i = 0; i < parent.disc->tracks.size(); i++) {
				if (parent.disc->tracks[i].name == name) {
					node.kind = Node::kTrack;
					node.disc = parent.disc;
					node.track = i;
				}
			}
			break;
		case Node::kTrack:
			node.error = ENOTDIR;
			break;
		case Node::kNone:
			node.error = parent.error;
			break;
	}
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


// Whether a request comes from one of the daemon's own threads: a read of
// its own file system would wait for the threads that serve it.
bool
from_daemon(fuse_req_t request)
{
	pid_t caller = fuse_req_ctx(request)->pid;
	if (caller == getpid())
		return true;
	char task[64];
	snprintf(task, sizeof(task), "/proc/self/task/%d", (int)caller);
	return access(task, F_OK) == 0;
}


void
reply_error(fuse_req_t request, int error)
{
	// The kernel takes every answer; one that it cannot take belongs to
	// a request that was interrupted, which wants none.
	(void)fuse_reply_err(request, error);
}


void
fs_init(void*, struct fuse_conn_info* connection)
{
	// Data never changes under a node: reads need not ask for its
	// attributes first (and do not fail because its disc has gone).
	connection->want &= ~FUSE_CAP_AUTO_INVAL_DATA;
}


// Discs come and go behind the kernel's back: it asks every time.
const double kNoCaching = 0.0;


void
fs_lookup(fuse_req_t request, fuse_ino_t parent, const char* name)
{
	DiscTable& discs = table(request);
	struct fuse_entry_param entry = {};
	{
		std::lock_guard<std::mutex> lock(discs.fLock);
		Node node = find_entry(discs, find_node(discs, parent), name);
		if (node.kind == Node::kNone) {
			reply_error(request, node.error);
			return;
		}
		fill_stat(discs, node, &entry.attr);
	}
	entry.ino = entry.attr.st_ino;
	entry.attr_timeout = kNoCaching;
	entry.entry_timeout = kNoCaching;
	(void)fuse_reply_entry(request, &entry);
}


void
fs_getattr(fuse_req_t request, fuse_ino_t number, struct fuse_file_info*)
{
	DiscTable& discs = table(request);
	struct stat st;
	{
		std::lock_guard<std::mutex> lock(discs.fLock);
		Node node = find_node(discs, number);
		if (node.kind == Node::kNone) {
			reply_error(request, node.error);
			return;
		}
		fill_stat(discs, node, &st);
	}
	(void)fuse_reply_attr(request, &st, kNoCaching);
}


void
fs_readdir(fuse_req_t request, fuse_ino_t number, size_t size, off_t offset,
	struct fuse_file_info*)
{
	DiscTable& discs = table(request);
	struct Entry {
		std::string name;
		struct stat st;
	};
	std::vector<Entry> entries;
	{
		std::lock_guard<std::mutex> lock(discs.fLock);
		Node node = find_node(discs, number);
		if (node.kind == Node::kNone || node.kind == Node::kTrack) {
			reply_error(request,
				node.kind == Node::kTrack ? ENOTDIR : node.error);
			return;
		}
		Entry entry;
		fill_stat(discs, node, &entry.st);
		entry.name = ".";
		entries.push_back(entry);
		entry.name = "..";
		entries.push_back(entry);
		Node child = node;
		if (node.kind == Node::kTop) {
			child.kind = Node::kRoot;
			for (const std::shared_ptr<Disc>& disc : discs.fDiscs) {
				child.disc = disc;
				fill_stat(discs, child, &entry.st);
				entry.name = disc->name;
				entries.push_back(entry);
			}
		} else if (node.kind == Node::kRoot) {
			child.kind = Node::kFolder;
			fill_stat(discs, child, &entry.st);
			entry.name = kTrackFolder;
			entries.push_back(entry);
		} else {
			child.kind = Node::kTrack;
			for (size_t i = 0; i < node.disc->tracks.size(); i++) {
				child.track = i;
				fill_stat(discs, child, &entry.st);
				entry.name = node.disc->tracks[i].name;
				entries.push_back(entry);
			}
		}
	}
	std::vector<char> buffer(size);
	size_t used = 0;
	for (size_t i = offset < 0 ? entries.size() : (size_t)offset;
		 i < entries.size(); i++) {
		size_t needed = fuse_add_direntry(request, buffer.data() + used,
			size - used, entries[i].name.c_str(), &entries[i].st, i + 1);
		if (needed > size - used)
			break;
		used += needed;
	}
	(void)fuse_reply_buf(request, buffer.data(), used);
}


void
fs_open(fuse_req_t request, fuse_ino_t number, struct fuse_file_info* info)
{
	if ((info->flags & O_ACCMODE) != O_RDONLY || (info->flags & O_TRUNC) != 0) {
		reply_error(request, EROFS);
		return;
	}
	if (from_daemon(request)) {
		reply_error(request, EDEADLK);
		return;
	}
	DiscTable& discs = table(request);
	{
		std::lock_guard<std::mutex> lock(discs.fLock);
		Node node = find_node(discs, number);
		if (node.kind != Node::kTrack) {
			reply_error(request,
				node.kind == Node::kNone ? node.error : EISDIR);
			return;
		}
		info->fh = (uint64_t)(uintptr_t) new OpenTrack{node.disc, node.track};
	}
	// A disc's contents never change while it is mounted, its node numbers
	// are never used again, and what the kernel cached of a disc goes
	// with it: what the kernel has cached stays true.
	info->keep_cache = 1;
	if (fuse_reply_open(request, info) != 0)
		delete (OpenTrack*)(uintptr_t)info->fh;
}


void
fs_release(fuse_req_t request, fuse_ino_t, struct fuse_file_info* info)
{
	delete (OpenTrack*)(uintptr_t)info->fh;
	reply_error(request, 0);
}


// Fills buffer with count bytes of the track file from offset, which lie
// within the file. Fails with the errno to answer.
int
read_track(const OpenTrack& open, char* buffer, size_t count, off_t offset)
{
	Disc& disc = *open.disc;
	const Disc::Track& track = disc.tracks[open.track];
	off_t fileSize = Disc::TrackSize(track);
	size_t done = 0;
	if (offset < (off_t)kWavHeaderSize) {
		uint8 header[kWavHeaderSize];
		wav_header((uint32)(fileSize - kWavHeaderSize), header);
		done = std::min(count, kWavHeaderSize - (size_t)offset);
		memcpy(buffer, header + offset, done);
	}

	thread_local std::vector<uint8> sectors(
		(size_t)kChunkSectors * kSectorBytes);
	while (done < count) {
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
				return EIO;
			}
		}
		size_t piece = std::min((size_t)wanted * kSectorBytes - within,
			count - done);
		memcpy(buffer + done, sectors.data() + within, piece);
		done += piece;
	}
	return 0;
}


void
fs_read(fuse_req_t request, fuse_ino_t, size_t size, off_t offset,
	struct fuse_file_info* info)
{
	const OpenTrack& open = *(OpenTrack*)(uintptr_t)info->fh;
	off_t fileSize = Disc::TrackSize(open.disc->tracks[open.track]);
	if (offset < 0) {
		reply_error(request, EINVAL);
		return;
	}
	size_t count = offset >= fileSize
		? 0
		: (size_t)std::min<off_t>(size, fileSize - offset);
	thread_local std::vector<char> buffer;
	buffer.resize(count);
	int error = read_track(open, buffer.data(), count, offset);
	if (error != 0)
		reply_error(request, error);
	else
		(void)fuse_reply_buf(request, buffer.data(), count);
}


int
rename_entry(DiscTable& discs, fuse_ino_t parent, const char* name,
	fuse_ino_t newParent, const char* newName)
{
	std::lock_guard<std::mutex> lock(discs.fLock);
	Node folder = find_node(discs, parent);
	Node node = find_entry(discs, folder, name);
	if (node.kind == Node::kNone)
		return node.error;
	if (node.kind == Node::kFolder)
		return EPERM;
	// Names change in place: a disc stays at the top, a track in its
	// folder.
	if (newParent != parent)
		return EXDEV;
	if (strcmp(name, newName) == 0)
		return 0;
	// Taking a name that is there would drop that disc or track, which
	// cannot be removed.
	if (find_entry(discs, folder, newName).kind != Node::kNone)
		return EEXIST;
	if (node.kind == Node::kRoot) {
		node.disc->name = newName;
		clock_gettime(CLOCK_REALTIME, &discs.fChanged);
	} else
		node.disc->tracks[node.track].name = newName;
	return 0;
}


void
fs_rename(fuse_req_t request, fuse_ino_t parent, const char* name,
	fuse_ino_t newParent, const char* newName, unsigned int flags)
{
	int error = (flags & RENAME_EXCHANGE) != 0 ? EINVAL
											   : check_entry_name(newName);
	if (error == 0)
		error = rename_entry(table(request), parent, name, newParent, newName);
	reply_error(request, error);
}


// Answers an attribute's value or a list of names as the caller asked:
// the size alone for size 0, ERANGE when it does not fit.
void
reply_sized(fuse_req_t request, const std::string& data, size_t size)
{
	if (size == 0)
		(void)fuse_reply_xattr(request, data.size());
	else if (size < data.size())
		reply_error(request, ERANGE);
	else
		(void)fuse_reply_buf(request, data.data(), data.size());
}


// The attributes of a node (NULL for the top folder, which has none),
// found under the table's lock, which the caller holds. The errno to
// answer when there is no such node, else 0.
int
find_attributes(DiscTable& discs, fuse_ino_t number, Attributes*& attributes)
{
	Node node = find_node(discs, number);
	attributes = node.AttributesOf();
	return node.kind == Node::kNone ? node.error : 0;
}


void
fs_getxattr(fuse_req_t request, fuse_ino_t number, const char* name,
	size_t size)
{
	DiscTable& discs = table(request);
	std::string value;
	{
		std::lock_guard<std::mutex> lock(discs.fLock);
		Attributes* attributes;
		int error = find_attributes(discs, number, attributes);
		auto found = attributes == NULL ? Attributes::iterator()
										: attributes->find(name);
		if (error == 0 && (attributes == NULL || found == attributes->end()))
			error = ENODATA;
		if (error != 0) {
			reply_error(request, error);
			return;
		}
		value = found->second;
	}
	reply_sized(request, value, size);
}


int
set_attribute(DiscTable& discs, fuse_ino_t number, const char* name,
	const char* value, size_t size, int flags)
{
	if (strncmp(name, kHostAttrPrefix, strlen(kHostAttrPrefix)) != 0)
		return ENOTSUP;
	std::lock_guard<std::mutex> lock(discs.fLock);
	Attributes* attributes;
	int error = find_attributes(discs, number, attributes);
	if (error != 0)
		return error;
	if (attributes == NULL)
		return ENOTSUP;
	bool exists = attributes->count(name) != 0;
	if ((flags & XATTR_CREATE) != 0 && exists)
		return EEXIST;
	if ((flags & XATTR_REPLACE) != 0 && !exists)
		return ENODATA;
	(*attributes)[name] = std::string(value, size);
	return 0;
}


void
fs_setxattr(fuse_req_t request, fuse_ino_t number, const char* name,
	const char* value, size_t size, int flags)
{
	reply_error(request,
		set_attribute(table(request), number, name, value, size, flags));
}


void
fs_listxattr(fuse_req_t request, fuse_ino_t number, size_t size)
{
	DiscTable& discs = table(request);
	std::string names;
	{
		std::lock_guard<std::mutex> lock(discs.fLock);
		Attributes* attributes;
		int error = find_attributes(discs, number, attributes);
		if (error != 0) {
			reply_error(request, error);
			return;
		}
		if (attributes != NULL) {
			for (const auto& attribute : *attributes) {
				names += attribute.first;
				names += '\0';
			}
		}
	}
	reply_sized(request, names, size);
}


void
fs_removexattr(fuse_req_t request, fuse_ino_t number, const char* name)
{
	DiscTable& discs = table(request);
	int error;
	{
		std::lock_guard<std::mutex> lock(discs.fLock);
		Attributes* attributes;
		error = find_attributes(discs, number, attributes);
		if (error == 0 && (attributes == NULL || attributes->erase(name) == 0))
			error = ENODATA;
	}
	reply_error(request, error);
}


void
fs_statfs(fuse_req_t request, fuse_ino_t)
{
	DiscTable& discs = table(request);
	struct statvfs st;
	memset(&st, 0, sizeof(st));
	st.f_bsize = st.f_frsize = kSectorBytes;
	{
		std::lock_guard<std::mutex> lock(discs.fLock);
		fsfilcnt_t nodes = 1;
		for (const std::shared_ptr<Disc>& disc : discs.fDiscs) {
			nodes += 2 + disc->tracks.size();
			for (const Disc::Track& track : disc->tracks)
				st.f_blocks += track.audio.sectorCount;
		}
		st.f_files = nodes;
	}
	st.f_namemax = kMaxNameLength;
	(void)fuse_reply_statfs(request, &st);
}


// Nothing is written to a disc but names and attributes.
void
fs_setattr(fuse_req_t request, fuse_ino_t, struct stat*, int,
	struct fuse_file_info*)
{
	reply_error(request, EROFS);
}
void
fs_mknod(fuse_req_t request, fuse_ino_t, const char*, mode_t, dev_t)
{
	reply_error(request, EROFS);
}
void
fs_mkdir(fuse_req_t request, fuse_ino_t, const char*, mode_t)
{
	reply_error(request, EROFS);
}
void
fs_remove(fuse_req_t request, fuse_ino_t, const char*)
{
	reply_error(request, EROFS);
}
void
fs_symlink(fuse_req_t request, const char*, fuse_ino_t, const char*)
{
	reply_error(request, EROFS);
}
void
fs_link(fuse_req_t request, fuse_ino_t, fuse_ino_t, const char*)
{
	reply_error(request, EROFS);
}
void
fs_create(fuse_req_t request, fuse_ino_t, const char*, mode_t,
	struct fuse_file_info*)
{
	reply_error(request, EROFS);
}
void
fs_write(fuse_req_t request, fuse_ino_t, const char*, size_t, off_t,
	struct fuse_file_info*)
{
	reply_error(request, EROFS);
}


fuse_lowlevel_ops
make_operations()
{
	fuse_lowlevel_ops operations = {};
	operations.init = fs_init;
	operations.lookup = fs_lookup;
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
	operations.setattr = fs_setattr;
	operations.mknod = fs_mknod;
	operations.mkdir = fs_mkdir;
	operations.unlink = fs_remove;
	operations.rmdir = fs_remove;
	operations.symlink = fs_symlink;
	operations.link = fs_link;
	operations.create = fs_create;
	operations.write = fs_write;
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
	switch (check_entry_name(requested)) {
		case 0:
			break;
		case ENAMETOOLONG:
			error = "the volume name is longer than "
				+ std::to_string(kMaxNameLength) + " bytes";
			return B_NAME_TOO_LONG;
		case EILSEQ:
			error = "the volume name is not valid UTF-8";
			return B_BAD_VALUE;
		default:
			error = requested.empty() ? std::string("the volume name is empty")
				: requested.find('/') != std::string::npos
				? "the volume name '" + requested + "' contains a '/'"
				: "the volume name cannot be '" + requested + "'";
			return B_BAD_VALUE;
	}
	std::shared_ptr<Disc> disc = std::make_shared<Disc>();
	disc->discId = discId;
	disc->playerKey = playerKey;
	disc->tableTracks = layout.toc.CountTracks();
	disc->source = sourceText;
	disc->device = device;
	disc->mounted = time(NULL);
	disc->reader = std::move(source);
	disc->rootAttributes[host_attr_key(
		kDiscIdAttribute)] = host_attr_value(B_INT32_TYPE, &discId,
		sizeof(discId));
	// The lookup names tracks by their number on the disc and must know
	// which numbers have no file.
	disc->rootAttributes[host_attr_key(
		kDataTracksAttribute)] = host_attr_value(B_INT32_TYPE,
		layout.dataTracks.data(), layout.dataTracks.size() * sizeof(int32));
	for (const AudioTrack& audio : layout.audio) {
		Disc::Track track;
		track.name = cd_track_name(audio.number).String();
		track.audio = audio;
		static const char kType[] = "audio/x-cdda";
		track.attributes[host_attr_key(
			kFileTypeAttribute)] = host_attr_value(B_MIME_STRING_TYPE, kType,
			sizeof(kType));
		int32 number = audio.number;
		track.attributes[host_attr_key(
			"Audio:Track")] = host_attr_value(B_INT32_TYPE, &number,
			sizeof(number));
		std::string length = format_playing_time(audio.sectorCount);
		track.attributes[host_attr_key(
			"Audio:Length")] = host_attr_value(B_STRING_TYPE, length.c_str(),
			length.size() + 1);
		disc->tracks.push_back(track);
	}

	std::lock_guard<std::mutex> lock(fLock);
	std::string name = requested;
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
		// The number takes the name's last characters when the whole
		// would be too long.
		std::string suffix = " " + std::to_string(copy);
		size_t keep = std::min(requested.size(),
			kMaxNameLength - suffix.size());
		while (keep > 0 && (requested[keep] & 0xc0) == 0x80)
			keep--;
		name = requested.substr(0, keep) + suffix;
	}
	disc->name = name;
	disc->serial = fNextSerial++;
	fDiscs.push_back(disc);
	clock_gettime(CLOCK_REALTIME, &fChanged);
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
	return _RemoveMatching(
		[&](const Disc& disc) { return disc.serial == serial; });
}


std::vector<DiscInfo>
DiscTable::RemoveNamed(const std::string& nameOrId)
{
	std::vector<DiscInfo> removed = _RemoveMatching(
		[&](const Disc& disc) { return disc.name == nameOrId; });
	uint32 id;
	if (removed.empty() && is_disc_id(nameOrId, id))
		removed = _RemoveMatching(
			[&](const Disc& disc) { return disc.discId == id; });
	return removed;
}


std::vector<DiscInfo>
DiscTable::RemoveDevice(const std::string& device)
{
	return _RemoveMatching([&](const Disc& disc) {
		return !device.empty() && disc.device == device;
	});
}


std::vector<DiscInfo>
DiscTable::RemoveAll()
{
	return _RemoveMatching([](const Disc&) { return true; });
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


const fuse_lowlevel_ops&
DiscTable::Operations()
{
	static const fuse_lowlevel_ops operations = make_operations();
	return operations;
}


void
DiscTable::SetSession(fuse_session* session)
{
	std::lock_guard<std::mutex> lock(fSessionLock);
	fSession = session;
}


void
DiscTable::_Forget(const std::vector<std::shared_ptr<Disc>>& discs)
{
	std::lock_guard<std::mutex> lock(fSessionLock);
	if (fSession == NULL)
		return;
	// The kernel keeps what it read of a track for as long as it keeps the
	// track's node, which a file still open does: those pages go now, so
	// that the next read asks the disc (and fails). The disc's name goes
	// from the kernel's cache of names too. A node the kernel does not
	// know is nothing to forget.
	for (const std::shared_ptr<Disc>& disc : discs) {
		for (size_t i = 0; i < disc->tracks.size(); i++)
			(void)fuse_lowlevel_notify_inval_inode(fSession, disc->TrackNode(i),
				0, 0);
		(void)fuse_lowlevel_notify_inval_entry(fSession, kRootNode,
			disc->name.c_str(), disc->name.size());
	}
}


std::vector<DiscInfo>
DiscTable::_RemoveMatching(const std::function<bool(const Disc&)>& matches)
{
	std::vector<DiscInfo> removed;
	std::vector<std::shared_ptr<Disc>> discs;
	{
		std::lock_guard<std::mutex> lock(fLock);
		for (auto disc = fDiscs.begin(); disc != fDiscs.end();) {
			if (!matches(**disc)) {
				++disc;
				continue;
			}
			removed.push_back(_Info(**disc));
			discs.push_back(*disc);
			disc = fDiscs.erase(disc);
			clock_gettime(CLOCK_REALTIME, &fChanged);
		}
	}
	// Open track files keep the disc's record until they are closed, but
	// its drive or image is let go now; a read still running ends first.
	for (const std::shared_ptr<Disc>& disc : discs) {
		std::lock_guard<std::mutex> lock(disc->readLock);
		if (disc->reader != NULL)
			disc->reader->Close();
		disc->reader.reset();
	}
	_Forget(discs);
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
