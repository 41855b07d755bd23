#ifndef HOST_PNG_WRITER_H
#define HOST_PNG_WRITER_H

#include <SupportDefs.h>

namespace BPrivate {

// Writes 0x00RRGGBB pixels as an 8-bit RGB PNG file; with alpha,
// 0xAARRGGBB pixels as an RGBA one.
[[nodiscard]] status_t write_png(const char* path, const uint32* pixels,
	int32 width, int32 height, int32 bytesPerRow, bool alpha = false);

} // namespace BPrivate

#endif
