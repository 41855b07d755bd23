#include "DiscLayout.h"

#include <string.h>

#include <algorithm>

#include <ByteOrder.h>
#include <Errors.h>

namespace {

// Frames from the disc's start to sector 0: the two-second lead-in.
const int32 kLeadInFrames = 150;
// On a disc of two sessions (audio, then data) the gap between the last
// audio track and the data track: the first session's lead-out and the
// second one's lead-in and pregap.
const int32 kSessionGapSectors = 11400;


void
put16(uint8* at, uint16 value)
{
	uint16 little = B_HOST_TO_LENDIAN_INT16(value);
	memcpy(at, &little, sizeof(little));
}


void
put32(uint8* at, uint32 value)
{
	uint32 little = B_HOST_TO_LENDIAN_INT32(value);
	memcpy(at, &little, sizeof(little));
}

} // namespace


status_t
SilentSource::ReadSectors(int32, int32 count, void* buffer)
{
	memset(buffer, 0, (size_t)count * kSectorBytes);
	return B_OK;
}


void
wav_header(uint32 dataBytes, uint8 header[kWavHeaderSize])
{
	const uint16 channels = 2;
	const uint32 rate = 44100;
	const uint16 bits = 16;
	memcpy(header, "RIFF", 4);
	put32(header + 4, 36 + dataBytes);
	memcpy(header + 8, "WAVEfmt ", 8);
	put32(header + 16, 16);
	put16(header + 20, 1);
	put16(header + 22, channels);
	put32(header + 24, rate);
	put32(header + 28, rate * channels * bits / 8);
	put16(header + 32, channels * bits / 8);
	put16(header + 34, bits);
	memcpy(header + 36, "data", 4);
	put32(header + 40, dataBytes);
}


status_t
layout_from_tracks(const std::vector<RawTrack>& tracks, int32 leadOut,
	bool fromFile, DiscLayout& layout, std::string& error)
{
	std::vector<int32> starts;
	for (const RawTrack& track : tracks)
		starts.push_back(track.firstSector + kLeadInFrames);
	if (!tracks.empty() && leadOut <= tracks.back().firstSector) {
		error = fromFile ? "the data file is too short for its tracks"
						 : "the disc's lead-out comes before its last track";
		return B_BAD_DATA;
	}
	std::string why;
	if (layout.toc.SetFrames(starts,
			(int32)std::min<int64>((int64)leadOut + kLeadInFrames, INT32_MAX),
			why)
		!= B_OK) {
		error = "a CD cannot have this table of contents: " + why;
		return B_BAD_DATA;
	}

	layout.audio.clear();
	layout.dataTracks.clear();
	for (size_t i = 0; i < tracks.size(); i++) {
		const RawTrack& track = tracks[i];
		if (!track.audio) {
			layout.dataTracks.push_back(track.number);
			continue;
		}
		int32 end = leadOut;
		if (i + 1 < tracks.size()) {
			const RawTrack& next = tracks[i + 1];
			end = next.firstSector;
			// The gap before a data track is no music; on a disc of two
			// sessions it is the gap between them, which a drive's table
			// does not show.
			if (!next.audio) {
				if (next.pregapSector > track.firstSector
					&& next.pregapSector < end)
					end = next.pregapSector;
				else if (i + 2 == tracks.size()
					&& end - track.firstSector > kSessionGapSectors) {
					end -= kSessionGapSectors;
				}
			}
		}
		layout.audio.push_back(
			{track.number, track.firstSector, end - track.firstSector});
	}
	if (layout.audio.empty()) {
		error = "the disc has no audio tracks";
		return B_BAD_DATA;
	}
	return B_OK;
}
