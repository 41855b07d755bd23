#ifndef DISC_TOC_H
#define DISC_TOC_H

#include <string>
#include <vector>

#include <SupportDefs.h>

// The table of contents of an audio CD: where each track starts
// and where the lead-out begins, in frames of 1/75 s counted from the start
// of the disc (so the first track of a pressed CD starts at 150, after the
// two-second lead-in).
class DiscToc {
public:
	static const int32 kFramesPerSecond = 75;
	// A CD has at most 99 tracks (the to-do record has room for 100).
	static const int32 kMaxTracks = 99;
	// The first track starts after the two-second lead-in; where it starts
	// when only the lengths are given.
	static const int32 kFirstTrackFrame = 150;
	// The last frame that a disc's addresses (minutes, seconds and frames
	// up to 99:59:74) can name: no lead-out comes later.
	static const int32 kMaxLeadOut = (99 * 60 + 59) * kFramesPerSecond + 74;
	// A to-do record: the track count, 100 entries of 16 bytes, the disc
	// id and the player key, little-endian.
	static const size_t kRecordSize = 1612;

	// Track starts and the lead-out: B_BAD_VALUE, with error saying why,
	// unless there are 1 to 99 tracks, the first starts after the lead-in,
	// the starts rise, and the lead-out lies after the last start and no
	// later than kMaxLeadOut.
	status_t SetFrames(const std::vector<int32>& starts, int32 leadOut,
		std::string& error);
	// Track lengths, the first track starting at kFirstTrackFrame: as
	// SetFrames, and B_BAD_VALUE for a length below 1.
	status_t SetLengths(const std::vector<int32>& lengths, std::string& error);

	int32 CountTracks() const { return (int32)fStarts.size(); }
	int32 Start(int32 index) const { return fStarts[index]; }
	int32 Length(int32 index) const;
	int32 LeadOut() const { return fLeadOut; }

	// The CDDB disc id: the digit sums of each track's start second, added
	// up, modulo 255 in the top byte, the seconds from the first track to
	// the lead-out in the middle two bytes, the track count in the lowest.
	uint32 DiscId() const;
	// The key of the disc's CD Player file: the 32-bit FNV-1a hash of the
	// track count, the starts and the lead-out (as little-endian int32s),
	// with the sign bit cleared so that it stays a positive int32.
	int32 PlayerKey() const;

	// The to-do record for this disc.
	std::string Record(uint32 discId, int32 playerKey) const;

private:
	std::vector<int32> fStarts;
	int32 fLeadOut = 0;
};

// A length in frames (or sectors) as the track files' "Audio:Length"
// shows it: "m:ss".
std::string format_playing_time(int32 frames);

#endif
