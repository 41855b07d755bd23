#ifndef HOST_FONT_ENGINE_H
#define HOST_FONT_ENGINE_H

#include <SupportDefs.h>

#include "host/PixelBuffer.h"

namespace BPrivate {

struct FontMetrics {
	float ascent;
	float descent;
	float leading;
};

// Text through FreeType, with font files found by fontconfig. A face is
// named by a small id; every call is safe from any thread (one lock guards
// the FreeType library and the glyph cache).
class FontEngine {
public:
	static FontEngine* Default();

	// The face that fontconfig answers for the family and style (the best
	// match when there is no exact one). B_NAME_NOT_FOUND when no font file
	// can be found at all, B_ERROR when FreeType cannot open it.
	[[nodiscard]] status_t
	FindFace(const char* family, const char* style, int32* face);
	// The family and style names of a face that FindFace answered.
	[[nodiscard]] status_t
	GetFaceNames(int32 face, char* family, char* style, size_t size);

	FontMetrics Metrics(int32 face, float size);
	// The width of a string, and the advance of each of its characters in
	// `advances` (one per character as utf8_decode counts them) when that
	// is not NULL; answers the number of characters.
	int32 Measure(int32 face, float size, const char* text, int32 length,
		float* width, float* advances);
	// Draws a string with its baseline starting at (x, y); answers the
	// pen's advance.
	float Draw(PixelBuffer& buffer, int32 face, float size, float x, float y,
		const char* text, int32 length, const PaintState& state);

private:
	FontEngine();
	struct Impl;
	Impl* fImpl;
};

} // namespace BPrivate

#endif
