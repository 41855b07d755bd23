// Relabelling the CD volumes that carry the disc's id and renaming their
// track files after the user's file-name format.

#include "CDDBLooper.h"

#include <stdio.h>
#include <stdlib.h>

#include <set>
#include <string>

#include <Directory.h>
#include <Entry.h>
#include <File.h>
#include <Path.h>
#include <TypeConstants.h>
#include <Volume.h>
#include <VolumeRoster.h>

#include "CdAttributes.h"
#include "ConsoleWindow.h"
#include "LookupFolders.h"
#include "MemFile.h"
#include "Settings.h"
#include "SettingsKeys.h"
#include "TrackNames.h"


namespace {

// The most volumes, or tracks of one volume, of one name that are told
// apart by a number.
const int32 kMaxVolumeNumber = 1000;


// Gives the volume the name, or, while another volume has it, the name
// numbered as the CD file system numbers volumes of the same name: the same
// disc in two drives, two discs of the same title. A volume that has the
// name already (the disc handled before) keeps it. On success name becomes
// the name that the volume has.
status_t
relabel(BVolume& volume, BString& name)
{
	char current[B_FILE_NAME_LENGTH];
	if (volume.GetName(current) != B_OK)
		current[0] = '\0';
	for (int32 number = 1;; number++) {
		BString candidate = number == 1 ? name
										: numbered_volume_name(name, number);
		status_t status = candidate == current
			? B_OK
			: volume.SetName(candidate.String());
		if (status == B_OK) {
			name = candidate;
			return B_OK;
		}
		if (status != B_FILE_EXISTS || number == kMaxVolumeNumber)
			return status;
	}
}


// The name, or, while one of the given names is that, the name numbered
// " 2", " 3" ...
BString
unused_name(const BString& name, const std::set<std::string>& given)
{
	BString candidate = name;
	for (int32 number = 2;
		 given.count(candidate.String()) != 0 && number <= kMaxVolumeNumber;
		 number++) {
		candidate = numbered_volume_name(name, number);
	}
	return candidate;
}


// The numbers of the volume's tracks that the file system serves no file
// for.
std::set<int32>
data_tracks(BNode& root)
{
	int32 numbers[100];
	ssize_t size = root.ReadAttr(kDataTracksAttribute, B_INT32_TYPE, 0, numbers,
		sizeof(numbers));
	std::set<int32> tracks;
	for (ssize_t i = 0; i < size / (ssize_t)sizeof(int32); i++)
		tracks.insert(numbers[i]);
	return tracks;
}

} // namespace


int32
CDDBLooper::RenameCdfsFiles(CDFS_TOC* toc)
{
	// The first failure on a matching volume is the result, whatever
	// succeeds after it, so that the to-do file stays for the next scan.
	status_t result = B_OK;

	BVolumeRoster roster;
	BVolume volume;
	roster.Rewind();
	while (roster.GetNextVolume(&volume) == B_OK) {
		if (!volume.KnowsAttr())
			continue;

		BDirectory root;
		status_t status = volume.GetRootDirectory(&root);
		if (status == B_OK)
			status = root.InitCheck();
		if (status < B_OK)
			return status;

		uint32 discId = 0;
		if (root.ReadAttr(kDiscIdAttribute, B_INT32_TYPE, 0, &discId,
				sizeof(discId))
				!= (ssize_t)sizeof(discId)
			|| discId != toc->disc_id) {
			continue;
		}

		bool endWalk = false;
		status = _RenameVolume(volume, toc->disc_id, endWalk);
		if (status != B_OK && result == B_OK)
			result = status;
		if (endWalk)
			break;
	}
	return result;
}


status_t
CDDBLooper::_RenameVolume(BVolume& volume, uint32 discId, bool& endWalk)
{
	endWalk = true;
	BFile recordFile(record_file(discId).Path(), B_READ_ONLY);
	off_t size = 0;
	if (recordFile.InitCheck() != B_OK || recordFile.GetSize(&size) != B_OK
		|| size < 0) {
		return -1;
	}
	char* buffer = (char*)malloc(size > 0 ? size : 1);
	if (buffer == NULL)
		return B_NO_MEMORY;
	ssize_t read = recordFile.Read(buffer, size);
	if (read != size) {
		free(buffer);
		_SayWhy("Read too few bytes from 0x%08x.\n", (unsigned int)discId);
		return -1;
	}
	MemFile reader(buffer, (int)size);
	free(buffer);

	BString title;
	reader.ReadLine(title);
	BString artist;
	BString album;
	split_disc_title(title.String(), artist, album);
	BString name = volume_name(title.String());

	status_t status;
	if (is_entry_name(name)) {
		status = relabel(volume, name);
		if (status < B_OK) {
			_SayWhy("Couldn't relabel disc to '%s'.\n", name.String());
			return status;
		}
		Console()->Print("Relabeled disc to '%s'.\n", name.String());
	} else {
		// A title that names nothing ("", "..") would fail every time and
		// keep the disc waiting for ever: the volume keeps its name.
		char current[B_FILE_NAME_LENGTH];
		if (volume.GetName(current) != B_OK)
			current[0] = '\0';
		Console()->Print("Kept disc label '%s', as '%s' can't name a disc.\n",
			current, name.String());
	}
	endWalk = false;

	// The volume's root, looked up again now that it has its new name.
	BPath trackPath;
	BDirectory root;
	BEntry rootEntry;
	std::set<int32> withoutFile;
	if (volume.GetRootDirectory(&root) == B_OK) {
		// A root that cannot be named leaves the path relative; the track
		// folder then fails to open and every track counts as missing.
		if (root.GetEntry(&rootEntry) == B_OK)
			(void)rootEntry.GetPath(&trackPath);
		withoutFile = data_tracks(root);
	}
	(void)trackPath.Append(kTrackFolder);
	BDirectory tracks(trackPath.Path());

	// The names this volume's tracks have been given so far, so that a
	// name that one track took is not taken for another's.
	std::set<std::string> given;
	Settings* settings = Settings::get_settings();
	for (int32 number = 1; !reader.Eof(); number++) {
		BString line;
		reader.ReadLine(line);
		// A data track has its title in the record but no file.
		if (withoutFile.count(number) != 0)
			continue;

		BString format;
		if (settings != NULL)
			format = settings->GetString(kFileNameFormatKey);
		BString newName = track_file_name(format.String(), line.String(),
			artist, album, number);
		BString oldName = cd_track_name(number);
		// A title that names nothing leaves the track its name.
		bool usable = is_entry_name(newName);

		bool haveFolder = tracks.InitCheck() == B_OK;
		BEntry entry;
		if (!haveFolder
			|| tracks.FindEntry(oldName.String(), &entry, false) != B_OK
			|| !entry.Exists()) {
			// A track that took its name in an earlier run, which ended
			// before the to-do file could go, is done.
			BString earlier = unused_name(newName, given);
			if (haveFolder && usable
				&& tracks.FindEntry(earlier.String(), &entry, false) == B_OK
				&& entry.Exists()) {
				given.insert(earlier.String());
				continue;
			}
			_SayWhy("'%s' doesn't exist, but was expected!\n",
				oldName.String());
			Console()->Print("Path was: '%s'\n",
				trackPath.Path() != NULL ? trackPath.Path() : "");
			return -1;
		}

		if (!usable) {
			given.insert(oldName.String());
			Console()->Print("Kept '%s', as '%s' can't name a file.\n",
				oldName.String(), newName.String());
			continue;
		}

		// A title that another track of the disc has already is numbered,
		// as volumes of one name are.
		BString numbered = unused_name(newName, given);
		status = entry.Rename(numbered.String(), false);
		for (int32 tries = 1;
			 status == B_FILE_EXISTS && tries < kMaxVolumeNumber; tries++) {
			// Taken by a track outside this run (renamed by hand).
			given.insert(numbered.String());
			numbered = unused_name(newName, given);
			status = entry.Rename(numbered.String(), false);
		}
		if (status < B_OK) {
			_SayWhy("Couldn't rename '%s' to '%s'.\n", oldName.String(),
				numbered.String());
			return status;
		}
		given.insert(numbered.String());
		Console()->Print("Renamed '%s' to '%s'.\n", oldName.String(),
			numbered.String());
	}
	return B_OK;
}
