/*
 * Mounts, lists and ejects simulated audio CDs, each a folder that the host layer presents as a
 * volume. Mounting builds the whole tree in a staging folder beside the volumes folder, moves it
 * in, looks it up in the volume roster and last writes the to-do file. Ejecting goes the other
 * way: the folder is moved out to staging and then deleted. Nothing is remembered between calls,
 * so what is mounted is read back from the volumes' names and attributes.
 */
#include "CdfsVolumes.h"

#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <Directory.h>
#include <Entry.h>
#include <Errors.h>
#include <File.h>
#include <FindDirectory.h>
#include <Node.h>
#include <NodeInfo.h>
#include <Path.h>
#include <TypeConstants.h>
#include <Volume.h>
#include <VolumeRoster.h>

// The platform mounts file systems itself; here a volume is a folder in
// the volumes folder, whose place only the host layer knows.
#include "host/VolumeTable.h"

#include "DiscToc.h"

namespace {

const char* const kDiscIdAttribute = "CD:cddbid";
const char* const kTrackFolder = "cdda";
const char* const kTrackType = "audio/x-cdda";
const char* const kTrackNumberAttribute = "Audio:Track";
const char* const kTrackLengthAttribute = "Audio:Length";
const char* const kToDoFolder = "cdda/TODO";
// Room left in a name for " 99" and the like.
const size_t kNameSuffixRoom = 8;
const int kMaxNameTries = 1000;


// Folds WriteAttr's result, a byte count or a negative error, into one status. For a 4-byte id, 4
// gives B_OK, 2 gives B_IO_ERROR, and a negative value is passed on unchanged.
status_t
attribute_status(ssize_t written, size_t size)
{
	if (written < 0)
		return (status_t)written;
	return (size_t)written == size ? B_OK : B_IO_ERROR;
}


// Removes an entry and, for a folder, everything in it.
status_t
remove_tree(BEntry& entry)
{
	// Children go first, by recursion, because a folder can only be removed once it is empty. The
	// first error ends the walk and leaves the rest in place.
	if (entry.IsDirectory()) {
		BDirectory folder(&entry);
		status_t status = folder.InitCheck();
		if (status != B_OK)
			return status;
		// Gather first: removing while iterating would skip entries.
		std::vector<BEntry> children;
		BEntry child;
		// With false a symbolic link is not followed, so the link itself is removed and its target
		// is left alone.
		while (folder.GetNextEntry(&child, false) == B_OK)
			children.push_back(child);
		for (BEntry& each : children) {
			status = remove_tree(each);
			if (status != B_OK)
				return status;
		}
	}
	return entry.Remove();
}


// The name becomes a single path component, so slashes, the two dot entries and an empty name are
// refused. The reserved room covers the longest suffix mount_disc can append, " 1000" with its 5
// characters.
bool
valid_volume_name(const char* name)
{
	size_t length = strlen(name);
	return length > 0 && length + kNameSuffixRoom < B_FILE_NAME_LENGTH
		&& strchr(name, '/') == NULL && strcmp(name, ".") != 0
		&& strcmp(name, "..") != 0;
}


// A folder next to the volumes folder, on the same file system, in which a
// volume is built before it is moved in whole, and out of which an ejected
// one is removed.
status_t
make_staging_folder(const std::string& volumes, BDirectory& staging,
	BEntry& stagingEntry)
{
	BPath parentPath;
	status_t status = BPath(volumes.c_str()).GetParent(&parentPath);
	if (status != B_OK)
		return status;
	BDirectory parent(parentPath.Path());
	status = parent.InitCheck();
	if (status != B_OK)
		return status;
	// The process id keeps running processes apart and the attempt number steps over names already
	// taken: process 812 tries .cdfs-812-0, then .cdfs-812-1. Only a taken name leads to another
	// try; other errors return at once.
	for (int attempt = 0; attempt < kMaxNameTries; attempt++) {
		char name[64];
		snprintf(name, sizeof(name), ".cdfs-%d-%d", (int)getpid(), attempt);
		status = parent.CreateDirectory(name, &staging);
		if (status == B_FILE_EXISTS)
			continue;
		if (status != B_OK)
			return status;
		return stagingEntry.SetTo(&parent, name);
	}
	return B_FILE_EXISTS;
}


// Builds the tree inside staging: a root folder with the disc id, a track folder, and one file per
// track that has a type and attributes but no contents. It undoes nothing on failure, since
// mount_disc removes the staging folder whatever the outcome.
status_t
build_volume(BDirectory& staging, const std::string& name, const DiscToc& toc,
	uint32 discId, std::string& failed)
{
	BDirectory root;
	status_t status = staging.CreateDirectory(name.c_str(), &root);
	if (status != B_OK) {
		failed = "creating the volume's root folder";
		return status;
	}
	status = attribute_status(root.WriteAttr(kDiscIdAttribute, B_INT32_TYPE, 0,
								  &discId, sizeof(discId)),
		sizeof(discId));
	if (status != B_OK) {
		failed = "writing the attribute CD:cddbid";
		return status;
	}
	BDirectory tracks;
	status = root.CreateDirectory(kTrackFolder, &tracks);
	if (status != B_OK) {
		failed = "creating the track folder";
		return status;
	}
	for (int32 i = 0; i < toc.CountTracks(); i++) {
		char trackName[B_FILE_NAME_LENGTH];
		snprintf(trackName, sizeof(trackName), "Track %02d", (int)(i + 1));
		// Set before the work on the track, so that each early return in this loop already names
		// the right one. It is cleared after the loop.
		failed = std::string("creating '") + trackName + "'";
		BFile file;
		status = tracks.CreateFile(trackName, &file, true);
		if (status != B_OK)
			return status;
		BNodeInfo info(&file);
		status = info.InitCheck();
		if (status == B_OK)
			status = info.SetType(kTrackType);
		if (status != B_OK)
			return status;
		// The toc counts tracks from 0, names and attributes from 1: index 0 becomes 'Track 01'
		// with number 1.
		int32 number = i + 1;
		status = attribute_status(file.WriteAttr(kTrackNumberAttribute,
									  B_INT32_TYPE, 0, &number, sizeof(number)),
			sizeof(number));
		if (status != B_OK)
			return status;
		// The string is stored with its terminating null, hence the + 1 in both the size written
		// and the size checked: "3:05" takes 5 bytes.
		std::string length = format_playing_time(toc.Length(i));
		status = attribute_status(file.WriteAttr(kTrackLengthAttribute,
									  B_STRING_TYPE, 0, length.c_str(),
									  length.size() + 1),
			length.size() + 1);
		if (status != B_OK)
			return status;
	}
	failed.clear();
	return B_OK;
}


// The disc behind a volume; B_BAD_TYPE for a volume that is no CD.
status_t
describe_volume(BVolume& volume, MountedDisc& disc)
{
	if (!volume.KnowsAttr())
		return B_BAD_TYPE;
	BDirectory root;
	status_t status = volume.GetRootDirectory(&root);
	if (status != B_OK)
		return status;
	// A missing or short attribute gives B_BAD_TYPE too. list_discs skips a volume for that status
	// only; other errors end its listing.
	uint32 discId;
	if (root.ReadAttr(kDiscIdAttribute, B_INT32_TYPE, 0, &discId,
			sizeof(discId))
		!= (ssize_t)sizeof(discId)) {
		return B_BAD_TYPE;
	}
	char name[B_FILE_NAME_LENGTH];
	status = volume.GetName(name);
	if (status != B_OK)
		return status;
	BEntry rootEntry;
	BPath path;
	status = root.GetEntry(&rootEntry);
	if (status == B_OK)
		status = rootEntry.GetPath(&path);
	if (status != B_OK)
		return status;
	disc.name = name;
	disc.mountPoint = path.Path();
	disc.discId = discId;
	return B_OK;
}


// Writes the record to a new file named after the disc id: 0x0a0b0c0d gives 0a0b0c0d, and
// 0a0b0c0d-2 when that is taken. path is set only on success.
status_t
write_to_do_file(const std::string& record, uint32 discId, std::string& path)
{
	BPath folder;
	status_t status = find_directory(B_USER_SETTINGS_DIRECTORY, &folder, true);
	if (status == B_OK)
		status = folder.Append(kToDoFolder);
	if (status == B_OK)
		status = create_directory(folder.Path(), 0755);
	if (status != B_OK)
		return status;
	BDirectory toDo(folder.Path());
	status = toDo.InitCheck();
	if (status != B_OK)
		return status;

	// The same disc in a second drive gets a to-do file of its own.
	for (int copy = 1; copy <= kMaxNameTries; copy++) {
		char name[32];
		if (copy == 1)
			snprintf(name, sizeof(name), "%08x", (unsigned)discId);
		else
			snprintf(name, sizeof(name), "%08x-%d", (unsigned)discId, copy);
		// Created and written at once: the lookup reads it 100 ms after
		// its creation is reported.
		BFile file;
		// With true, creation fails when the file exists, so an earlier to-do file is not
		// overwritten.
		status = toDo.CreateFile(name, &file, true);
		if (status == B_FILE_EXISTS)
			continue;
		if (status != B_OK)
			return status;
		ssize_t written = file.Write(record.data(), record.size());
		if (written != (ssize_t)record.size())
			return written < 0 ? (status_t)written : B_IO_ERROR;
		path = std::string(folder.Path()) + "/" + name;
		return B_OK;
	}
	return B_FILE_EXISTS;
}


// Takes a mounted volume's folder out of the volumes folder at once, then
// removes it.
status_t
unmount(const std::string& volumes, const MountedDisc& disc)
{
	BDirectory staging;
	BEntry stagingEntry;
	status_t status = make_staging_folder(volumes, staging, stagingEntry);
	if (status != B_OK)
		return status;
	// The volume vanishes from the volumes folder with this one move, and the slower deletion
	// happens in staging. If the move fails, staging is empty, so removing it does not touch the
	// volume.
	BEntry root(disc.mountPoint.c_str());
	status = root.InitCheck();
	if (status == B_OK)
		status = root.MoveTo(&staging, NULL, false);
	status_t removed = remove_tree(stagingEntry);
	// The move's error comes first, as it means that the volume is still mounted.
	return status != B_OK ? status : removed;
}


// Demanding exactly eight digits rules out the signs, blanks and 0x prefix that sscanf alone would
// accept: "0a0b0c0d" passes, "0x0b0c0d" stops at the x. Eight digits also fit in 32 bits. discId
// is untouched on failure.
bool
parse_disc_id(const char* text, uint32& discId)
{
	if (strlen(text) != 8 || strspn(text, "0123456789abcdefABCDEF") != 8)
		return false;
	unsigned value;
	if (sscanf(text, "%x", &value) != 1)
		return false;
	discId = value;
	return true;
}

} // namespace


status_t
mount_disc(const DiscToc& toc, const char* requestedName, uint32 discId,
	int32 playerKey, MountedDisc& disc, std::string& failed)
{
	if (!valid_volume_name(requestedName)) {
		failed = "the volume name";
		return B_BAD_VALUE;
	}
	std::string volumes = host_volumes_folder();
	failed = "creating the volumes folder " + volumes;
	status_t status = create_directory(volumes.c_str(), 0755);
	if (status != B_OK)
		return status;
	BDirectory volumesFolder(volumes.c_str());
	status = volumesFolder.InitCheck();
	if (status != B_OK)
		return status;

	std::string name = requestedName;
	// With "Audio CD" and "Audio CD 2" taken, the loop tries copy 2, then settles on "Audio CD 3".
	// Each try starts from the requested name, so suffixes do not pile up.
	for (int copy = 2; BEntry(&volumesFolder, name.c_str()).Exists(); copy++) {
		if (copy > kMaxNameTries) {
			failed = "finding a free volume name";
			return B_NAME_IN_USE;
		}
		name = std::string(requestedName) + " " + std::to_string(copy);
	}

	BDirectory staging;
	BEntry stagingEntry;
	failed = "creating a folder to build the volume in";
	status = make_staging_folder(volumes, staging, stagingEntry);
	if (status != B_OK)
		return status;
	status = build_volume(staging, name, toc, discId, failed);
	if (status == B_OK) {
		failed = "mounting the volume";
		// The tree has to be complete by now, because the move makes it visible as a volume. With
		// false, the move fails rather than replace a folder that took the name after the check
		// above.
		BEntry root(&staging, name.c_str());
		status = root.InitCheck();
		if (status == B_OK)
			status = root.MoveTo(&volumesFolder, NULL, false);
	}
	// Runs after success and failure alike: staging is empty after the move and holds the partial
	// tree after a failed build. An error here is reported only if nothing failed before.
	status_t removed = remove_tree(stagingEntry);
	if (status == B_OK && removed != B_OK) {
		failed = "removing the folder the volume was built in";
		status = removed;
	}
	if (status != B_OK)
		return status;

	disc = MountedDisc();
	BVolumeRoster roster;
	BVolume volume;
	// The roster is asked so that disc holds the name and path as the system sees them. An empty
	// mountPoint after the loop means that no CD volume had the name.
	while (roster.GetNextVolume(&volume) == B_OK) {
		MountedDisc candidate;
		if (describe_volume(volume, candidate) == B_OK
			&& candidate.name == name) {
			disc = candidate;
			break;
		}
	}
	if (disc.mountPoint.empty()) {
		failed = "finding the mounted volume " + name;
		return B_ENTRY_NOT_FOUND;
	}

	// Has to follow the copy from candidate, which would set the key back to 0.
	disc.playerKey = playerKey;
	failed = "writing the to-do file";
	status = write_to_do_file(toc.Record(discId, playerKey), discId,
		disc.toDoFile);
	if (status != B_OK) {
		// A volume without its to-do file would never be looked up.
		unmount(volumes, disc);
		// The result of unmount is dropped, so the caller learns why the to-do file failed.
		return status;
	}
	failed.clear();
	return B_OK;
}


status_t
eject_discs(const char* nameOrId, std::vector<MountedDisc>& ejected,
	std::string& failed)
{
	std::vector<MountedDisc> mounted;
	status_t status = list_discs(mounted);
	if (status != B_OK) {
		failed = "listing the volumes";
		return status;
	}
	std::vector<MountedDisc> matching;
	for (const MountedDisc& disc : mounted) {
		if (disc.name == nameOrId)
			matching.push_back(disc);
	}
	uint32 discId;
	// The id is tried only when no name matched, so a volume named "0a0b0c0d" wins over a disc
	// with that id.
	if (matching.empty() && parse_disc_id(nameOrId, discId)) {
		for (const MountedDisc& disc : mounted) {
			if (disc.discId == discId)
				matching.push_back(disc);
		}
	}
	if (matching.empty()) {
		failed = std::string("finding a CD volume '") + nameOrId + "'";
		return B_ENTRY_NOT_FOUND;
	}
	std::string volumes = host_volumes_folder();
	for (const MountedDisc& disc : matching) {
		// The first failure ends the loop. ejected then holds the discs already gone, and the
		// later ones are not tried.
		status = unmount(volumes, disc);
		if (status != B_OK) {
			failed = "ejecting " + disc.name;
			return status;
		}
		ejected.push_back(disc);
	}
	return B_OK;
}


status_t
list_discs(std::vector<MountedDisc>& discs)
{
	BVolumeRoster roster;
	BVolume volume;
	while (roster.GetNextVolume(&volume) == B_OK) {
		MountedDisc disc;
		status_t status = describe_volume(volume, disc);
		if (status == B_BAD_TYPE)
			continue;
		if (status != B_OK)
			return status;
		// Appends to what the caller passed in; the vector is not cleared first.
		discs.push_back(disc);
	}
	return B_OK;
}
