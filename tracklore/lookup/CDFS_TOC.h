#ifndef CDFS_TOC_H
#define CDFS_TOC_H

#include <SupportDefs.h>

// One track of the table of contents, in frames of 1/75 s.
struct cdfs_track {
	int32 start;
	int32 length;
	// Written by the CD audio file system, not read here.
	int32 reserved[2];
};

// The table of contents that the CD audio file system drops into the to-do
// folder for every audio CD it mounts: the first 1612 bytes of a to-do file,
// all integers little-endian.
struct CDFS_TOC {
	enum {
		kMaxTracks = 100
	};

	int32 track_count;
	cdfs_track tracks[kMaxTracks];
	uint32 disc_id;
	int32 player_key;
};

static_assert(sizeof(cdfs_track) == 16, "a track entry is 16 bytes");
static_assert(sizeof(CDFS_TOC) == 1612, "a to-do record is 1612 bytes");

#endif
