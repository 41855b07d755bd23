/*
 * Draws into a 32-bit pixel buffer in memory, stored row by row. The rectangle operations first
 * cut their area with the clip and the buffer's bounds, and that cut is what keeps their row
 * pointers inside fBits. Pixels are then stored directly where the mode allows it, or mixed by
 * combine_pixel() and blend(), which work on the three low bytes. Rectangle edges are inclusive,
 * so loops run up to and including right and bottom.
 */
#include "host/PixelBuffer.h"

#include <stdlib.h>
#include <string.h>

#include <algorithm>

namespace BPrivate {


// Rectangles that do not meet give crossed edges: 0 to 3 with 5 to 9 becomes left 5, right 3.
// Callers must test the result with IsValid().
IntRect
IntRect::operator&(const IntRect& o) const
{
	return IntRect(std::max(left, o.left), std::max(top, o.top),
		std::min(right, o.right), std::min(bottom, o.bottom));
}


// An invalid rectangle counts as empty; its edges must not stretch the result.
IntRect
IntRect::operator|(const IntRect& o) const
{
	if (!IsValid())
		return o;
	if (!o.IsValid())
		return *this;
	return IntRect(std::min(left, o.left), std::min(top, o.top),
		std::max(right, o.right), std::max(bottom, o.bottom));
}


static inline uint32
channel(uint32 pixel, int shift)
{
	return (pixel >> shift) & 0xff;
}


// Alpha runs from 0 (destination stays) to 255 (source replaces it); above that, 255 - alpha would
// wrap. Adding 127 rounds to the nearest: 255 over 0 at alpha 128 is 32767 / 255, so 128. The top
// byte comes out 0.
static inline uint32
blend(uint32 destination, uint32 source, uint32 alpha)
{
	uint32 result = 0;
	for (int shift = 0; shift <= 16; shift += 8) {
		uint32 d = channel(destination, shift);
		uint32 s = channel(source, shift);
		uint32 c = (s * alpha + d * (255 - alpha) + 127) / 255;
		result |= c << shift;
	}
	return result;
}


uint32
combine_pixel(uint32 destination, uint32 source, uint8 alpha, int32 mode,
	uint32 low)
{
	uint32 result = 0;
	switch (mode) {
		case kModeCopy:
		case kModeOver:
		case kModeErase:
			return source & 0xffffff;
		case kModeAlpha:
			return blend(destination, source, alpha);
		case kModeInvert:
			return ~destination & 0xffffff;
		case kModeBlend:
			return blend(destination, source, 128);
		// Swaps the two colors source and low, and leaves any other pixel as it is.
		case kModeSelect:
			if ((destination & 0xffffff) == (source & 0xffffff))
				return low & 0xffffff;
			if ((destination & 0xffffff) == (low & 0xffffff))
				return source & 0xffffff;
			return destination;
		default:
			break;
	}
	// Channels are worked on apart and signed, so nothing carries into a neighbor: 200 + 100 stops
	// at 255, and 50 - 80 at 0.
	for (int shift = 0; shift <= 16; shift += 8) {
		int32 d = channel(destination, shift);
		int32 s = channel(source, shift);
		int32 c;
		switch (mode) {
			case kModeAdd:
				c = std::min(d + s, 255);
				break;
			case kModeSubtract:
				c = std::max(d - s, 0);
				break;
			case kModeMin:
				c = std::min(d, s);
				break;
			case kModeMax:
				c = std::max(d, s);
				break;
			default:
				c = s;
				break;
		}
		result |= uint32(c) << shift;
	}
	return result;
}


PixelBuffer::PixelBuffer() :
	fWidth(0),
	fHeight(0)
{
}


// Keeps the top left part that both sizes share and gives new pixels the fill value. The same size
// returns early, with nothing filled. The new pixels are built aside, so running out of memory
// leaves the old picture intact.
status_t
PixelBuffer::SetSize(int32 width, int32 height, uint32 fill)
{
	if (width < 0 || height < 0)
		return B_BAD_VALUE;
	if (width == fWidth && height == fHeight)
		return B_OK;
	std::vector<uint32> bits;
	try {
		bits.assign(size_t(width) * size_t(height), fill);
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
	int32 keepWidth = std::min(width, fWidth);
	int32 keepHeight = std::min(height, fHeight);
	for (int32 y = 0; y < keepHeight; y++) {
		memcpy(&bits[size_t(y) * width], &fBits[size_t(y) * fWidth],
			keepWidth * 4);
	}
	fBits.swap(bits);
	fWidth = width;
	fHeight = height;
	return B_OK;
}


uint32
PixelBuffer::PixelAt(int32 x, int32 y) const
{
	if (x < 0 || y < 0 || x >= fWidth || y >= fHeight)
		return 0;
	return fBits[size_t(y) * fWidth + x];
}


void
PixelBuffer::FillRect(const IntRect& rect, const PaintState& state)
{
	IntRect area = rect & state.clip & Bounds();
	if (!area.IsValid())
		return;
	// The pattern is eight rows of eight bits, highest bit leftmost. It is anchored to the buffer,
	// not to the rectangle, so adjoining fills line up: x = 10 takes bit 5 of its row. Clear bits
	// paint the low color, except in kModeOver, where they leave the pixel alone.
	if (state.pattern != NULL) {
		for (int32 y = area.top; y <= area.bottom; y++) {
			uint32* row = &fBits[size_t(y) * fWidth];
			uint8 bits = state.pattern[y & 7];
			for (int32 x = area.left; x <= area.right; x++) {
				bool high = (bits >> (7 - (x & 7))) & 1;
				if (!high && state.mode == kModeOver)
					continue;
				row[x] = combine_pixel(row[x], high ? state.color : state.low,
					state.alpha, state.mode, state.low);
			}
		}
		return;
	}
	for (int32 y = area.top; y <= area.bottom; y++) {
		uint32* row = &fBits[size_t(y) * fWidth];
		// These modes ignore the destination, so the row can be filled in one go.
		if (state.mode == kModeCopy || state.mode == kModeOver
			|| state.mode == kModeErase) {
			std::fill(row + area.left, row + area.right + 1,
				state.color & 0xffffff);
			continue;
		}
		for (int32 x = area.left; x <= area.right; x++) {
			row[x] = combine_pixel(row[x], state.color, state.alpha, state.mode,
				state.low);
		}
	}
}


void
PixelBuffer::StrokeLine(int32 x0, int32 y0, int32 x1, int32 y1,
	const PaintState& state)
{
	if (x0 == x1 || y0 == y1) {
		FillRect(IntRect(std::min(x0, x1), std::min(y0, y1), std::max(x0, x1),
					 std::max(y0, y1)),
			state);
		return;
	}
	// Steps with an integer error term and draws both ends: (0,0) to (3,1) sets (0,0), (1,0),
	// (2,1) and (3,1). Clipping is tested per pixel instead of moving the ends, so a clipped line
	// keeps the same pixels as a whole one.
	IntRect area = state.clip & Bounds();
	int32 dx = abs(x1 - x0);
	int32 dy = -abs(y1 - y0);
	int32 sx = x0 < x1 ? 1 : -1;
	int32 sy = y0 < y1 ? 1 : -1;
	int32 error = dx + dy;
	while (true) {
		if (x0 >= area.left && x0 <= area.right && y0 >= area.top
			&& y0 <= area.bottom) {
			uint32& pixel = fBits[size_t(y0) * fWidth + x0];
			pixel = combine_pixel(pixel, state.color, state.alpha, state.mode,
				state.low);
		}
		if (x0 == x1 && y0 == y1)
			break;
		int32 twice = 2 * error;
		if (twice >= dy) {
			error += dy;
			x0 += sx;
		}
		if (twice <= dx) {
			error += dx;
			y0 += sy;
		}
	}
}


void
PixelBuffer::DrawPixels(const uint32* source, int32 width, int32 height,
	int32 sourceStride, int32 x, int32 y, const PaintState& state)
{
	IntRect area = IntRect(x, y, x + width - 1, y + height - 1) & state.clip
		& Bounds();
	if (!area.IsValid())
		return;
	for (int32 row = area.top; row <= area.bottom; row++) {
		// Skips the part of the source that was cut off: drawn at x = -3, each row starts at its
		// fourth pixel. The stride counts pixels, not bytes.
		const uint32* from = source + size_t(row - y) * sourceStride
			+ (area.left - x);
		uint32* to = &fBits[size_t(row) * fWidth + area.left];
		for (int32 column = area.left; column <= area.right;
			 column++, from++, to++) {
			uint32 pixel = *from;
			uint32 alpha = pixel >> 24;
			switch (state.mode) {
				case kModeCopy:
					*to = pixel & 0xffffff;
					break;
				case kModeOver:
					if (alpha != 0)
						*to = pixel & 0xffffff;
					break;
				// Pixel and state alpha multiply: 128 and 128 give 64.
				case kModeAlpha:
					*to = blend(*to, pixel, alpha * state.alpha / 255);
					break;
				default:
					if (alpha != 0) {
						*to = combine_pixel(*to, pixel, state.alpha, state.mode,
							state.low);
					}
					break;
			}
		}
	}
}


void
PixelBuffer::BlendCoverage(const uint8* coverage, int32 width, int32 height,
	int32 pitch, int32 x, int32 y, const PaintState& state)
{
	IntRect area = IntRect(x, y, x + width - 1, y + height - 1) & state.clip
		& Bounds();
	if (!area.IsValid())
		return;
	uint32 opacity = state.mode == kModeAlpha ? state.alpha : 255;
	for (int32 row = area.top; row <= area.bottom; row++) {
		const uint8* from = coverage + size_t(row - y) * pitch
			+ (area.left - x);
		uint32* to = &fBits[size_t(row) * fWidth + area.left];
		for (int32 column = area.left; column <= area.right;
			 column++, from++, to++) {
			uint32 cover = *from * opacity / 255;
			if (cover == 0)
				continue;
			// Inverting cannot be done in part, so coverage of at least 128 inverts the pixel and
			// less leaves it.
			if (state.mode == kModeInvert) {
				if (cover >= 128)
					*to = ~*to & 0xffffff;
				continue;
			}
			*to = cover == 255 ? (state.color & 0xffffff)
							   : blend(*to, state.color, cover);
		}
	}
}


void
PixelBuffer::CopyRect(const IntRect& rect, int32 dx, int32 dy,
	const IntRect& clip)
{
	IntRect target = IntRect(rect.left + dx, rect.top + dy, rect.right + dx,
						 rect.bottom + dy)
		& clip & Bounds();
	// The source is worked back from the clipped target, clipped itself, and the target worked out
	// again, so both have one size. In a buffer 10 wide, columns -2 to 5 moved by 4 first give
	// target 2 to 9, then source 0 to 5 and target 4 to 9.
	IntRect source = IntRect(target.left - dx, target.top - dy,
						 target.right - dx, target.bottom - dy)
		& Bounds();
	target = IntRect(source.left + dx, source.top + dy, source.right + dx,
		source.bottom + dy);
	if (!target.IsValid())
		return;
	int32 count = target.Width();
	// Moving down starts at the bottom row, so that no source row is overwritten before it is
	// read. Overlap within a row is left to memmove().
	if (dy > 0) {
		for (int32 y = target.bottom; y >= target.top; y--) {
			memmove(&fBits[size_t(y) * fWidth + target.left],
				&fBits[size_t(y - dy) * fWidth + source.left], count * 4);
		}
	} else {
		for (int32 y = target.top; y <= target.bottom; y++) {
			memmove(&fBits[size_t(y) * fWidth + target.left],
				&fBits[size_t(y - dy) * fWidth + source.left], count * 4);
		}
	}
}

} // namespace BPrivate
