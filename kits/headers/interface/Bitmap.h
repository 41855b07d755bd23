#ifndef _BITMAP_H
#define _BITMAP_H

#include <Archivable.h>
#include <InterfaceDefs.h>
#include <Rect.h>

enum {
	B_BITMAP_CLEAR_TO_WHITE = 0x00000001,
	B_BITMAP_ACCEPTS_VIEWS = 0x00000002,
	B_BITMAP_IS_AREA = 0x00000004,
	B_BITMAP_IS_LOCKED = 0x00000008 | B_BITMAP_IS_AREA,
	B_BITMAP_IS_CONTIGUOUS = 0x00000010 | B_BITMAP_IS_LOCKED,
	B_BITMAP_IS_OFFSCREEN = 0x00000020,
	B_BITMAP_WILL_OVERLAY = 0x00000040 | B_BITMAP_IS_OFFSCREEN,
	B_BITMAP_RESERVE_OVERLAY_CHANNEL = 0x00000080
};

#define B_ANY_BYTES_PER_ROW	-1

// Pixels in memory in one of the colour spaces B_CMAP8 (one index into the
// system colour map per pixel, rows padded to 4 bytes), B_RGB32 and B_RGBA32
// (four bytes per pixel: blue, green, red, alpha). Drawing views into a
// bitmap is not offered: a bitmap is drawn from, with BView::DrawBitmap.
class BBitmap : public BArchivable {
public:
							BBitmap(BRect bounds, uint32 flags,
								color_space colorSpace,
								int32 bytesPerRow = B_ANY_BYTES_PER_ROW);
							BBitmap(BRect bounds, color_space colorSpace,
								bool acceptsViews = false,
								bool needsContiguous = false);
							BBitmap(const BBitmap* source,
								bool acceptsViews = false,
								bool needsContiguous = false);
	virtual					~BBitmap();

	// B_BAD_VALUE for an invalid rectangle or an unknown colour space.
	[[nodiscard]] status_t	InitCheck() const;
	bool					IsValid() const;

	void*					Bits() const;
	int32					BitsLength() const;
	int32					BytesPerRow() const;
	color_space				ColorSpace() const;
	BRect					Bounds() const;

	// Copies `length` bytes of `data`, given in `colorSpace`, into the
	// bitmap starting at byte `offset`, converting B_CMAP8, B_RGB24 and
	// B_RGB32/B_RGBA32 data to the bitmap's own colour space. Data beyond
	// the end of the bitmap are ignored.
	void					SetBits(const void* data, int32 length,
								int32 offset, color_space colorSpace);

	// One pixel as 0xAARRGGBB, with alpha 0 where the pixel is the
	// transparent colour of its space.
	uint32					_PixelAt(int32 x, int32 y) const;

private:
							BBitmap(const BBitmap&) = delete;
	BBitmap&				operator=(const BBitmap&) = delete;

	void					_Init(BRect bounds, color_space colorSpace,
								int32 bytesPerRow, uint32 flags);

	uint8*					fBits;
	int32					fBitsLength;
	int32					fBytesPerRow;
	color_space				fColorSpace;
	BRect					fBounds;
	uint32					fFlags;
	status_t				fInitStatus;
};

#endif
