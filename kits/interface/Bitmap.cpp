/*
 * Holds a bitmap's pixels in one heap buffer and converts colours as they are written or read. The
 * constructors all go through _Init(), which either allocates the buffer or leaves a failure
 * status, and SetBits() and _PixelAt() check that status before touching the pixels. SetBits()
 * copies bytes outright where the layouts match and otherwise converts pixel by pixel; _PixelAt()
 * gives one pixel as a 32-bit value with alpha in the top byte.
 */
#include <Bitmap.h>

#include <math.h>
#include <string.h>

#include <new>


static int32
bytes_per_pixel(color_space space)
{
	switch (space) {
		case B_CMAP8:
		case B_GRAY8:
			return 1;
		case B_RGB32:
		case B_RGBA32:
			return 4;
		default:
			// Zero marks a space that a bitmap cannot have; _Init() refuses it. B_RGB24 falls
			// here, though SetBits() accepts it as source data.
			return 0;
	}
}


BBitmap::BBitmap(BRect bounds, uint32 flags, color_space colorSpace,
	int32 bytesPerRow)
{
	_Init(bounds, colorSpace, bytesPerRow, flags);
}


BBitmap::BBitmap(BRect bounds, color_space colorSpace, bool acceptsViews,
	bool needsContiguous)
{
	_Init(bounds, colorSpace, B_ANY_BYTES_PER_ROW,
		(acceptsViews ? B_BITMAP_ACCEPTS_VIEWS : 0)
			| (needsContiguous ? B_BITMAP_IS_CONTIGUOUS : 0));
}


BBitmap::BBitmap(const BBitmap* source, bool acceptsViews,
	bool /*needsContiguous*/)
{
	if (source == NULL || !source->IsValid()) {
		_Init(BRect(), B_NO_COLOR_SPACE, B_ANY_BYTES_PER_ROW, 0);
		return;
	}
	// Taking over the source's row length makes both buffers equally long, so the pixels can be
	// copied in one go, padding included.
	_Init(source->Bounds(), source->ColorSpace(), source->BytesPerRow(),
		acceptsViews ? B_BITMAP_ACCEPTS_VIEWS : 0);
	if (IsValid())
		memcpy(fBits, source->fBits, fBitsLength);
}


void
BBitmap::_Init(BRect bounds, color_space colorSpace, int32 bytesPerRow,
	uint32 flags)
{
	fBits = NULL;
	fBitsLength = 0;
	fBytesPerRow = 0;
	fColorSpace = colorSpace;
	fBounds = bounds;
	fFlags = flags;
	// The object counts as failed until the end of this method, so each early return leaves it
	// invalid and without a buffer.
	fInitStatus = B_BAD_VALUE;

	int32 pixelSize = bytes_per_pixel(colorSpace);
	if (!bounds.IsValid() || pixelSize == 0)
		return;
	// A BRect includes its last pixel: 0 to 9 is a width of 10.
	int32 width = bounds.IntegerWidth() + 1;
	int32 height = bounds.IntegerHeight() + 1;
	if (width > 32768 || height > 32768)
		return;
	// Rows are padded to whole 32-bit words.
	int32 minimum = (width * pixelSize + 3) & ~3;
	// Ten B_CMAP8 pixels need (10 + 3) & ~3 = 12 bytes. A smaller request is raised to that; a
	// larger one is kept as it is.
	if (bytesPerRow == B_ANY_BYTES_PER_ROW || bytesPerRow < minimum)
		bytesPerRow = minimum;
	fBytesPerRow = bytesPerRow;
	fBitsLength = bytesPerRow * height;
	fBits = new (std::nothrow) uint8[fBitsLength];
	if (fBits == NULL) {
		fBitsLength = 0;
		fInitStatus = B_NO_MEMORY;
		return;
	}
	uint8 fill = 0;
	if (flags & B_BITMAP_CLEAR_TO_WHITE)
		fill = colorSpace == B_CMAP8 ? 63 : 0xff;
	memset(fBits, fill, fBitsLength);
	fInitStatus = B_OK;
}


BBitmap::~BBitmap()
{
	delete[] fBits;
}


status_t
BBitmap::InitCheck() const
{
	return fInitStatus;
}


bool
BBitmap::IsValid() const
{
	return fInitStatus == B_OK;
}


void*
BBitmap::Bits() const
{
	return fBits;
}


int32
BBitmap::BitsLength() const
{
	return fBitsLength;
}


int32
BBitmap::BytesPerRow() const
{
	return fBytesPerRow;
}


color_space
BBitmap::ColorSpace() const
{
	return fColorSpace;
}


BRect
BBitmap::Bounds() const
{
	return fBounds.OffsetToCopy(0, 0);
}


static uint8
index_for(uint8 red, uint8 green, uint8 blue, uint8 alpha)
{
	// Full transparency and the magic transparent colour share one palette index; partial alpha is
	// dropped.
	if (alpha == 0
		|| (red == B_TRANSPARENT_32_BIT.red
			&& green == B_TRANSPARENT_32_BIT.green
			&& blue == B_TRANSPARENT_32_BIT.blue))
		return B_TRANSPARENT_MAGIC_CMAP8;
	// The map is indexed by the top five bits of each colour: pure red gives 31 << 10 = 31744.
	return system_colors()
		->index_map[((red >> 3) << 10) | ((green >> 3) << 5) | (blue >> 3)];
}


void
BBitmap::SetBits(const void* data, int32 length, int32 offset,
	color_space colorSpace)
{
	if (!IsValid() || data == NULL || length <= 0 || offset < 0
		|| offset >= fBitsLength)
		return;
	const uint8* from = (const uint8*)data;
	// B_RGB32 and B_RGBA32 lay out their bytes alike, so the fourth byte is copied unchanged
	// between them.
	if (colorSpace == fColorSpace
		|| (colorSpace == B_RGBA32 && fColorSpace == B_RGB32)
		|| (colorSpace == B_RGB32 && fColorSpace == B_RGBA32)) {
		// Cuts the data at the buffer's end: 100 bytes at offset 80 of 120 copy only 40.
		int32 count = length < fBitsLength - offset ? length
													: fBitsLength - offset;
		memcpy(fBits + offset, from, count);
		return;
	}

	// Converting: the data are a stream of pixels in their own space laid
	// over the bitmap's pixels from `offset` on, row padding skipped.
	int32 targetSize = bytes_per_pixel(fColorSpace);
	int32 width = fBounds.IntegerWidth() + 1;
	int32 sourceSize;
	switch (colorSpace) {
		case B_CMAP8:
			sourceSize = 1;
			break;
		case B_RGB24:
			sourceSize = 3;
			break;
		case B_RGB32:
		case B_RGBA32:
			sourceSize = 4;
			break;
		default:
			return;
	}
	// The offset counts bytes in the bitmap, not in the data; one inside a pixel is rounded down
	// to that pixel's start.
	int32 pixel = offset / targetSize;
	// Counts the padding as pixels too, so that pixel numbers map to rows by plain division.
	int32 rowPixels = fBytesPerRow / targetSize;
	const color_map* map = system_colors();
	for (int32 i = 0; i + sourceSize <= length; i += sourceSize, pixel++) {
		int32 x = pixel % rowPixels;
		int32 y = pixel / rowPixels;
		if (x >= width) {
			// Padding at the row's end takes no pixel of the data.
			pixel += rowPixels - x - 1;
			// Undoes the loop's step, so the same data go to the next row. With 10 pixels in a row
			// of 12, pixel 10 moves to 11 here and the loop makes it 12, the next row's first.
			i -= sourceSize;
			continue;
		}
		uint8* to = fBits + y * fBytesPerRow + x * targetSize;
		// Data beyond the bitmap's last pixel are dropped.
		if (to + targetSize > fBits + fBitsLength)
			break;
		uint8 red, green, blue, alpha = 255;
		if (sourceSize == 1) {
			rgb_color color = map->color_list[from[i]];
			red = color.red;
			green = color.green;
			blue = color.blue;
			alpha = from[i] == B_TRANSPARENT_MAGIC_CMAP8 ? 0 : 255;
		} else {
			blue = from[i];
			green = from[i + 1];
			red = from[i + 2];
			if (sourceSize == 4 && colorSpace == B_RGBA32)
				alpha = from[i + 3];
		}
		if (targetSize == 1)
			*to = index_for(red, green, blue, alpha);
		else {
			to[0] = blue;
			to[1] = green;
			to[2] = red;
			to[3] = alpha;
		}
	}
}


uint32
BBitmap::_PixelAt(int32 x, int32 y) const
{
	// The integer width is itself the last valid column, hence > and not >=. The 0 returned
	// outside looks the same as a transparent black pixel.
	if (!IsValid() || x < 0 || y < 0 || x > fBounds.IntegerWidth()
		|| y > fBounds.IntegerHeight())
		return 0;
	const uint8* pixel = fBits + y * fBytesPerRow;
	switch (fColorSpace) {
		case B_CMAP8: {
			uint8 index = pixel[x];
			rgb_color color = system_colors()->color_list[index];
			uint32 alpha = index == B_TRANSPARENT_MAGIC_CMAP8 ? 0 : 0xff;
			return alpha << 24 | color.red << 16 | color.green << 8
				| color.blue;
		}
		case B_GRAY8: {
			uint8 v = pixel[x];
			// Repeats the grey level in all three colours: 0x80 becomes 0xff808080.
			return 0xff000000 | v << 16 | v << 8 | v;
		}
		case B_RGB32:
		case B_RGBA32: {
			const uint8* p = pixel + x * 4;
			uint32 rgb = p[2] << 16 | p[1] << 8 | p[0];
			uint32 alpha = fColorSpace == B_RGBA32 ? p[3] : 0xff;
			// A pixel of the magic colour reads as transparent, whatever its fourth byte holds.
			if (rgb == B_TRANSPARENT_MAGIC_RGBA32)
				alpha = 0;
			return alpha << 24 | rgb;
		}
		default:
			return 0;
	}
}
