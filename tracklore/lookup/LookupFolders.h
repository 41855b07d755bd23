#ifndef LOOKUP_FOLDERS_H
#define LOOKUP_FOLDERS_H

#include <stdio.h>

#include <Path.h>
#include <String.h>
#include <SupportDefs.h>

// The folders that the lookup reads and writes. The CD audio file system
// drops its to-do files into kToDoFolder and makes kRecordFolder with it;
// both lie in the user settings folder.
const char* const kRecordFolder = "cdda";
const char* const kToDoFolder = "cdda/TODO";
// In the home folder; made by the lookup when it is missing.
const char* const kCdPlayerFolder = "cd";
// The folder of track files at the root of a CD volume.
const char* const kTrackFolder = "cdda";

// The name that the CD audio file system gives a track file, counted from
// 1: "Track 01" ... "Track 99", "Track 100".
inline BString
cd_track_name(int32 number)
{
	char name[32];
	snprintf(name, sizeof(name), "Track %02d", (int)number);
	return BString(name);
}

// The to-do folder; it is not made when missing.
BPath todo_folder();
// A disc's record file, named by its CDDB id.
BPath record_file(uint32 discId);
// The CD Player folder, and the file in it named by a disc's player key.
BPath cd_player_folder();
BPath cd_player_file(int32 playerKey);

#endif
