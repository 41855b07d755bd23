/*
 * Checks a disc's track starts and lead-out, then works out its ids and its to-do record from
 * them. SetLengths turns lengths into starts and hands them to SetFrames, which alone stores
 * anything. DiscId reads the first start unchecked, so one of the two must have succeeded before
 * it is called.
 */
#include "DiscToc.h"

#include <limits.h>
#include <stdio.h>

#include <algorithm>
#include <functional>

#include <ByteOrder.h>
#include <Errors.h>

namespace {

int32
digit_sum(int32 value)
{
	int32 sum = 0;
	for (; value > 0; value /= 10)
		sum += value % 10;
	return sum;
}


void
put_int32(std::string& record, size_t offset, uint32 value)
{
	uint32 little = B_HOST_TO_LENDIAN_INT32(value);
	record.replace(offset, sizeof(little), (const char*)&little,
		sizeof(little));
}


std::string
too_long()
{
	return "the lead-out lies after frame "
		+ std::to_string(DiscToc::kMaxLeadOut)
		+ " (99:59:74): longer than a CD can be";
}

} // namespace


// The empty check comes first because later ones read the first and last start. Refused frames
// leave the stored ones as they were.
status_t
DiscToc::SetFrames(const std::vector<int32>& starts, int32 leadOut,
	std::string& error)
{
	if (starts.empty())
		error = "no tracks";
	else if (starts.size() > (size_t)kMaxTracks)
		error = "more than " + std::to_string(kMaxTracks)
			+ " tracks, which no CD has";
	else if (starts[0] < kFirstTrackFrame)
		error = "the first track starts inside the lead-in, before frame "
			+ std::to_string(kFirstTrackFrame);
	else if (std::adjacent_find(starts.begin(), starts.end(),
				 std::greater_equal<int32>())
		!= starts.end())
		error = "the tracks' starts do not rise";
	else if (leadOut <= starts.back())
		error = "the lead-out does not come after the last track's start";
	else if (leadOut > kMaxLeadOut)
		error = too_long();
	else {
		fStarts = starts;
		fLeadOut = leadOut;
		return B_OK;
	}
	return B_BAD_VALUE;
}


status_t
DiscToc::SetLengths(const std::vector<int32>& lengths, std::string& error)
{
	std::vector<int32> starts;
	// Summed in 64 bits so that long lengths cannot wrap. Lengths 300 and 400 give the starts 150
	// and 450 and the lead-out 850.
	int64 frame = kFirstTrackFrame;
	for (int32 length : lengths) {
		if (length < 1) {
			error = "a track is shorter than one frame";
			return B_BAD_VALUE;
		}
		starts.push_back((int32)std::min<int64>(frame, INT32_MAX));
		frame += length;
	}
	// Starts past 32 bits would not rise; the disc is too long before.
	if (frame > kMaxLeadOut && starts.size() <= (size_t)kMaxTracks) {
		// With more than 99 tracks this is passed over, and SetFrames gives the count as the
		// error.
		error = too_long();
		return B_BAD_VALUE;
	}
	return SetFrames(starts, (int32)frame, error);
}


int32
DiscToc::Length(int32 index) const
{
	int32 end = index + 1 < CountTracks() ? fStarts[index + 1] : fLeadOut;
	return end - fStarts[index];
}


uint32
DiscToc::DiscId() const
{
	// Starts 150 and 15000 with lead-out 30000 are seconds 2, 200 and 400: digit sums 2 + 2, 398
	// seconds and 2 tracks make 0x04018e02.
	uint32 sum = 0;
	for (int32 start : fStarts)
		sum += digit_sum(start / kFramesPerSecond);
	// Both ends are rounded down to seconds before subtracting; rounding their difference instead
	// could change the id.
	uint32 seconds = fLeadOut / kFramesPerSecond
		- fStarts[0] / kFramesPerSecond;
	return (sum % 0xff) << 24 | seconds << 8 | (uint32)CountTracks();
}


int32
DiscToc::PlayerKey() const
{
	uint32 hash = 2166136261u;
	auto mix = [&hash](int32 value) {
		uint32 little = B_HOST_TO_LENDIAN_INT32((uint32)value);
		const uint8* bytes = (const uint8*)&little;
		for (size_t i = 0; i < sizeof(little); i++) {
			hash ^= bytes[i];
			hash *= 16777619u;
		}
	};
	mix(CountTracks());
	for (int32 start : fStarts)
		mix(start);
	mix(fLeadOut);
	return (int32)(hash & 0x7fffffff);
}


std::string
DiscToc::Record(uint32 discId, int32 playerKey) const
{
	std::string record(kRecordSize, '\0');
	put_int32(record, 0, CountTracks());
	for (int32 i = 0; i < CountTracks(); i++) {
		// The last 8 bytes of each entry stay zero, as do unused entries.
		put_int32(record, 4 + 16 * i, fStarts[i]);
		put_int32(record, 4 + 16 * i + 4, Length(i));
	}
	put_int32(record, 1604, discId);
	put_int32(record, 1608, playerKey);
	return record;
}


std::string
format_playing_time(int32 frames)
{
	int32 seconds = frames / DiscToc::kFramesPerSecond;
	char text[32];
	snprintf(text, sizeof(text), "%d:%02d", seconds / 60, seconds % 60);
	return text;
}
