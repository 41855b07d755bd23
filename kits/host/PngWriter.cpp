/*
 * Writes 32-bit pixels to a PNG file through libpng, row by row, by way of a buffer of 3 or 4
 * bytes per pixel. An error while writing or closing removes the partial file.
 */
#include "host/PngWriter.h"

#include <errno.h>
#include <stdio.h>

#include <vector>

#include <png.h>

#include "host/HostStatus.h"

namespace BPrivate {


status_t
write_png(const char* path, const uint32* pixels, int32 width, int32 height,
	int32 bytesPerRow, bool alpha)
{
	if (path == NULL || pixels == NULL || width <= 0 || height <= 0)
		return B_BAD_VALUE;
	FILE* file = fopen(path, "wb");
	if (file == NULL)
		return status_from_last_errno();

	png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, NULL, NULL,
		NULL);
	png_infop info = png != NULL ? png_create_info_struct(png) : NULL;
	if (png == NULL || info == NULL) {
		png_destroy_write_struct(&png, NULL);
		fclose(file);
		return B_NO_MEMORY;
	}
	const int channels = alpha ? 4 : 3;
	// Made before setjmp(), so that a jump back from libpng does not pass over its construction.
	std::vector<png_byte> row(size_t(width) * channels);
	// libpng reports its errors by jumping back here.
	if (setjmp(png_jmpbuf(png))) {
		png_destroy_write_struct(&png, &info);
		fclose(file);
		remove(path);
		return B_IO_ERROR;
	}
	png_init_io(png, file);
	png_set_IHDR(png, info, width, height, 8,
		alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
		PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
	png_write_info(png, info);
	for (int32 y = 0; y < height; y++) {
		// The stride counts bytes, not pixels, and size_t keeps the product from overflowing 32
		// bits.
		const uint32* from = (const uint32*)((const uint8*)pixels
			+ size_t(y) * bytesPerRow);
		for (int32 x = 0; x < width; x++) {
			png_byte* to = &row[size_t(x) * channels];
			// Shifts make the order independent of the machine: 0x00336699 gives 33, 66, 99.
			to[0] = (from[x] >> 16) & 0xff;
			to[1] = (from[x] >> 8) & 0xff;
			to[2] = from[x] & 0xff;
			if (alpha)
				to[3] = (from[x] >> 24) & 0xff;
		}
		png_write_row(png, row.data());
	}
	png_write_end(png, info);
	png_destroy_write_struct(&png, &info);
	// Buffered data is written out here, so a full disk may show only now.
	if (fclose(file) != 0) {
		status_t status = status_from_last_errno();
		remove(path);
		return status;
	}
	return B_OK;
}

} // namespace BPrivate
