#ifndef HOST_PIXEL_BUFFER_H
#define HOST_PIXEL_BUFFER_H

#include <vector>

#include <SupportDefs.h>

namespace BPrivate {

// A rectangle of whole pixels; both edges belong to it.
struct IntRect {
	int32 left;
	int32 top;
	int32 right;
	int32 bottom;

	IntRect() :
		left(0),
		top(0),
		right(-1),
		bottom(-1)
	{
	}
	IntRect(int32 l, int32 t, int32 r, int32 b) :
		left(l),
		top(t),
		right(r),
		bottom(b)
	{
	}

	bool IsValid() const { return left <= right && top <= bottom; }
	int32 Width() const { return right - left + 1; }
	int32 Height() const { return bottom - top + 1; }
	IntRect operator&(const IntRect& o) const;
	IntRect operator|(const IntRect& o) const;
	bool operator==(const IntRect& o) const
	{
		return left == o.left && top == o.top && right == o.right
			&& bottom == o.bottom;
	}
};

// How a source pixel meets the pixel under it; the values are those of the
// platform's drawing_mode.
enum {
	kModeCopy = 0,
	kModeOver,
	kModeErase,
	kModeInvert,
	kModeAdd,
	kModeSubtract,
	kModeBlend,
	kModeMin,
	kModeMax,
	kModeSelect,
	kModeAlpha
};

// What a drawing operation needs besides its shape: where it may draw, in
// which colour and mode. `low` is the second colour that B_OP_SELECT swaps
// with; alpha is used in kModeAlpha.
struct PaintState {
	IntRect clip;
	uint32 color; // 0x00RRGGBB
	uint8 alpha;
	int32 mode;
	uint32 low;
	// An 8 by 8 pattern: set bits draw `color`, clear bits draw `low`
	// (nothing in kModeOver). NULL draws `color` everywhere.
	const uint8* pattern;
};

// A window's picture: 32 bits per pixel, 0x00RRGGBB, rows top down, as
// both the X server's TrueColor visual and PNG writing take it.
class PixelBuffer {
public:
	PixelBuffer();

	// Keeps what fits of the old picture; new pixels are `fill`.
	[[nodiscard]] status_t
	SetSize(int32 width, int32 height, uint32 fill = 0xffffff);

	int32 Width() const { return fWidth; }
	int32 Height() const { return fHeight; }
	uint32* Bits() { return fBits.data(); }
	const uint32* Bits() const { return fBits.data(); }
	int32 BytesPerRow() const { return fWidth * 4; }
	IntRect Bounds() const { return IntRect(0, 0, fWidth - 1, fHeight - 1); }
	uint32 PixelAt(int32 x, int32 y) const;

	void FillRect(const IntRect& rect, const PaintState& state);
	void
	StrokeLine(int32 x0, int32 y0, int32 x1, int32 y1, const PaintState& state);
	// Draws 0xAARRGGBB pixels with their top left corner at (x, y). In
	// kModeOver a source pixel of alpha 0 is not drawn; in kModeAlpha it is
	// blended by its alpha; in kModeCopy every pixel is copied.
	void DrawPixels(const uint32* source, int32 width, int32 height,
		int32 sourceStride, int32 x, int32 y, const PaintState& state);
	// Blends `state.color` through 8-bit coverage (a rendered glyph).
	void BlendCoverage(const uint8* coverage, int32 width, int32 height,
		int32 pitch, int32 x, int32 y, const PaintState& state);
	// Moves a rectangle of pixels by (dx, dy) within the clip, for
	// scrolling without redrawing.
	void CopyRect(const IntRect& rect, int32 dx, int32 dy, const IntRect& clip);

private:
	int32 fWidth;
	int32 fHeight;
	std::vector<uint32> fBits;
};

// Combines one source colour with the pixel under it.
uint32 combine_pixel(uint32 destination, uint32 source, uint8 alpha, int32 mode,
	uint32 low);

} // namespace BPrivate

#endif
