// Relabelling the CD volumes that carry the disc's id and renaming their
// track files after the user's file-name format.

#include "CDDBLooper.h"

#include <stdio.h>
#include <stdlib.h>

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
		Console()->Print("Read too few bytes from 0x%08x.\n",
			(unsigned int)discId);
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

	// A volume that already has the name (the disc handled before) keeps it.
	char currentName[B_FILE_NAME_LENGTH];
	if (volume.GetName(currentName) != B_OK || name != currentName) {
		status_t status = volume.SetName(name.String());
		if (status < B_OK) {
			Console()->Print("Couldn't relabel disc to '%s'.\n", name.String());
			return status;
		}
	}
	Console()->Print("Relabeled disc to '%s'.\n", name.String());
	endWalk = false;

	// The volume's root, looked up again now that it has its new name.
	BPath trackPath;
	BDirectory root;
	BEntry rootEntry;
	if (volume.GetRootDirectory(&root) == B_OK
		&& root.GetEntry(&rootEntry) == B_OK) {
		// A root that cannot be named leaves the path relative; the track
		// folder then fails to open and every track counts as missing.
		(void)rootEntry.GetPath(&trackPath);
	}
	(void)trackPath.Append(kTrackFolder);
	BDirectory tracks(trackPath.Path());

	Settings* settings = Settings::get_settings();
	for (int32 number = 1; !reader.Eof(); number++) {
		BString line;
		reader.ReadLine(line);

		char oldName[32];
		snprintf(oldName, sizeof(oldName), "Track %02d", (int)number);
		BEntry entry;
		if (tracks.InitCheck() != B_OK
			|| tracks.FindEntry(oldName, &entry, false) != B_OK
			|| !entry.Exists()) {
			Console()->Print("'%s' doesn't exist, but was expected!\n",
				oldName);
			Console()->Print("Path was: '%s'\n",
				trackPath.Path() != NULL ? trackPath.Path() : "");
			return -1;
		}

		BString format;
		if (settings != NULL)
			format = settings->GetString(kFileNameFormatKey);
		BString newName = track_file_name(format.String(), line.String(),
			artist, album, number);

		status_t status = entry.Rename(newName.String(), false);
		if (status < B_OK) {
			Console()->Print("Couldn't rename '%s' to '%s'.\n", oldName,
				newName.String());
			return status;
		}
		Console()->Print("Renamed '%s' to '%s'.\n", oldName, newName.String());
	}
	return B_OK;
}
