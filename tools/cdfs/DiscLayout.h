#ifndef DISC_LAYOUT_H
#define DISC_LAYOUT_H

#include <string>
#include <vector>

#include <SupportDefs.h>

#include "DiscToc.h"

// Bytes of one CD sector of audio: 588 stereo frames of 16-bit samples.
const int32 kSectorBytes = 2352;

// A track that is served as a WAV file: its number on the disc and the
// sectors (counted from the first track's start, as the disc addresses
// them) that hold its samples.
struct AudioTrack {
	int32 number;
	int32 firstSector;
	int32 sectorCount;
};

// What a disc shows: its table of contents, counting every track (data
// tracks too, for the disc id), and the audio tracks among them.
struct DiscLayout {
	DiscToc toc;
	std::vector<AudioTrack> audio;
	// The numbers of the other tracks, which get no file.
	std::vector<int32> dataTracks;
};

// Where the samples come from: a drive, an image or silence. Reads whole
// sectors in WAV's byte order (little-endian); any failure is B_IO_ERROR
// or the source's own error, never a partial fill reported as success.
class DiscSource {
public:
	virtual ~DiscSource() { }
	virtual status_t ReadSectors(int32 first, int32 count, void* buffer) = 0;
	// Lets go of the drive or file; later reads fail.
	virtual void Close() = 0;
};

// A simulated disc: silence of the right length.
class SilentSource : public DiscSource {
public:
	status_t ReadSectors(int32 first, int32 count, void* buffer) override;
	void Close() override { }
};

// The 44-byte RIFF header of a WAV file of 16-bit stereo samples at
// 44.1 kHz, for that many bytes of samples.
const size_t kWavHeaderSize = 44;
void wav_header(uint32 dataBytes, uint8 header[kWavHeaderSize]);

// Checks a table taken from a drive or an image and finds the audio
// tracks' extents. tracks lists each track's first sector and whether it
// is audio, in disc order; leadOut is the lead-out's sector, which an
// image's reader takes from its data file's size (fromFile). Fails with a
// message for a table no CD has (no track, more than 99, starts that do
// not rise, a lead-out before the last track or past 99:59:74, no audio
// track).
struct RawTrack {
	int32 number;
	int32 firstSector;
	// The sector where the gap before this track starts, or -1.
	int32 pregapSector;
	bool audio;
};
status_t layout_from_tracks(const std::vector<RawTrack>& tracks, int32 leadOut,
	bool fromFile, DiscLayout& layout, std::string& error);

#endif
