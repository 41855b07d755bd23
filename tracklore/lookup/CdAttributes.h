#ifndef CD_ATTRIBUTES_H
#define CD_ATTRIBUTES_H

// The root folder of a CD volume carries the disc's CDDB id (B_INT32_TYPE),
// the same value as the disc_id of its to-do file.
const char* const kDiscIdAttribute = "CD:cddbid";
// Also on the root folder: the numbers of the disc's tracks that have no
// track file (its data tracks), one B_INT32_TYPE value each, ascending;
// empty when every track is audio.
const char* const kDataTracksAttribute = "CD:datatracks";

// The CD Player track file: its type, its key (B_INT32_TYPE) and its track
// list (B_STRING_TYPE, the file's own text without a NUL).
const char* const kCdPlayerFileType = "text/x-cd_tracks";
const char* const kPlayerKeyAttribute = "CD:key";
const char* const kTrackListAttribute = "CD:tracks";
// Where a file's type is kept, as its node information sets it.
const char* const kFileTypeAttribute = "BEOS:TYPE";

#endif
