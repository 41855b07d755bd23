/*
 * Matches fonts by family and style, renders their glyphs once per size, and measures or draws
 * UTF-8 text with them. FindFace turns names into an index in a list of open faces, and the other
 * calls take that index. Text then passes through Sized, which sets the face to the wanted size
 * and answers that size's cache, and through GlyphFor, which fills the cache one character at a
 * time. The calls that use faces hold one lock throughout, while the helpers in Impl take none and
 * count on their caller holding it.
 */
#include "host/FontEngine.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include "host/Utf8.h"

namespace BPrivate {

namespace {

// coverage has one byte per pixel and no padding between rows, so its row stride equals width.
// left and top place the bitmap against the pen and the baseline, with top counted upwards.
struct Glyph {
	std::vector<uint8> coverage;
	int32 width = 0;
	int32 height = 0;
	int32 left = 0;
	int32 top = 0;
	float advance = 0;
};

// One face at one size: its metrics and the glyphs rendered so far.
struct SizedFace {
	FontMetrics metrics = {0, 0, 0};
	// Negative until a code is first measured, which spares plain text the hash lookup afterwards.
	float asciiAdvance[128];
	std::unordered_map<uint32, std::unique_ptr<Glyph>> glyphs;
};

struct Face {
	FT_Face face = nullptr;
	std::string file;
	std::string family;
	std::string style;
	// The size last set on face, which has one active size at a time.
	FT_F26Dot6 currentSize = 0;
	std::map<FT_F26Dot6, std::unique_ptr<SizedFace>> sizes;
};

} // namespace


struct FontEngine::Impl {
	std::mutex lock;
	FT_Library library = nullptr;
	// The engine's own font configuration, kept for the process's life.
	FcConfig* config = nullptr;
	status_t initStatus = B_NO_INIT;
	// Face ids are positions in this list and are also stored in found, so entries are only
	// appended, never moved or removed.
	std::vector<std::unique_ptr<Face>> faces;
	// FindFace's answers by the family and style asked for: a match walks
	// every font the configuration knows, and fonts are made by name often.
	std::map<std::pair<std::string, std::string>, int32> found;

	SizedFace* Sized(int32 faceId, float size);
	Glyph* GlyphFor(Face& face, SizedFace& sized, uint32 code);
	float Advance(Face& face, SizedFace& sized, uint32 code);
};


static FT_F26Dot6
to_26dot6(float size)
{
	// Written as a negation so that NaN falls back to 1 as well.
	if (!(size > 0))
		size = 1;
	if (size > 1000)
		size = 1000;
	// Counts in 1/64 units: 12.5 becomes 800. The rounded value is the cache key, so sizes that
	// differ by less than it can show share an entry.
	return FT_F26Dot6(lroundf(size * 64));
}


// Leaves the face set to the size even when the cache entry exists already. GlyphFor loads from
// the face without setting a size, so it must follow this call under the same lock, or it would
// cache glyphs of another size.
SizedFace*
FontEngine::Impl::Sized(int32 faceId, float size)
{
	if (faceId < 0 || faceId >= (int32)faces.size())
		return nullptr;
	Face& face = *faces[faceId];
	FT_F26Dot6 size64 = to_26dot6(size);
	if (face.currentSize != size64) {
		// At 72 dpi one point is one pixel, so sizes are in pixels; the width of 0 means the same
		// as the height.
		if (FT_Set_Char_Size(face.face, 0, size64, 72, 72) != 0)
			return nullptr;
		face.currentSize = size64;
	}
	auto found = face.sizes.find(size64);
	if (found != face.sizes.end())
		return found->second.get();

	auto sized = std::make_unique<SizedFace>();
	FT_Size_Metrics& m = face.face->size->metrics;
	sized->metrics.ascent = m.ascender / 64.0f;
	// FreeType counts the descender negative below the baseline, while descent is positive here.
	// Leading is what remains of the line height: 15 with ascent 11 and descent 3 leaves 1.
	sized->metrics.descent = -m.descender / 64.0f;
	sized->metrics.leading = std::max(0.0f,
		m.height / 64.0f - sized->metrics.ascent - sized->metrics.descent);
	for (float& advance : sized->asciiAdvance)
		advance = -1;
	SizedFace* result = sized.get();
	face.sizes[size64] = std::move(sized);
	return result;
}


Glyph*
FontEngine::Impl::GlyphFor(Face& face, SizedFace& sized, uint32 code)
{
	auto found = sized.glyphs.find(code);
	if (found != sized.glyphs.end())
		return found->second.get();

	auto glyph = std::make_unique<Glyph>();
	FT_UInt index = FT_Get_Char_Index(face.face, code);
	// Index 0 means that the face lacks the character. If it lacks the replacement character too,
	// index 0 stays and loads the font's own missing-glyph shape.
	if (index == 0 && code != kReplacementCharacter)
		index = FT_Get_Char_Index(face.face, kReplacementCharacter);
	if (FT_Load_Glyph(face.face, index, FT_LOAD_DEFAULT | FT_LOAD_RENDER)
		== 0) {
		FT_GlyphSlot slot = face.face->glyph;
		FT_Bitmap& bitmap = slot->bitmap;
		glyph->advance = slot->advance.x / 64.0f;
		glyph->left = slot->bitmap_left;
		glyph->top = slot->bitmap_top;
		// A glyph without a grey bitmap, such as a space, keeps a width and height of 0: its
		// advance counts, but Draw skips it.
		if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY && bitmap.buffer != NULL) {
			glyph->width = bitmap.width;
			glyph->height = bitmap.rows;
			glyph->coverage.resize(size_t(bitmap.width) * bitmap.rows);
			for (uint32 row = 0; row < bitmap.rows; row++) {
				memcpy(&glyph->coverage[size_t(row) * bitmap.width],
					bitmap.buffer + row * bitmap.pitch, bitmap.width);
			}
		}
	}
	// A glyph that cannot be loaded stays empty, with no advance: the text
	// around it still lays out and draws.
	Glyph* result = glyph.get();
	sized.glyphs[code] = std::move(glyph);
	return result;
}


float
FontEngine::Impl::Advance(Face& face, SizedFace& sized, uint32 code)
{
	if (code < 128) {
		float& advance = sized.asciiAdvance[code];
		if (advance < 0)
			advance = GlyphFor(face, sized, code)->advance;
		return advance;
	}
	return GlyphFor(face, sized, code)->advance;
}


// A failure here is kept for FindFace to answer. No face is added then, so the other calls see
// every id as unknown.
FontEngine::FontEngine() :
	fImpl(new Impl)
{
	fImpl->config = FcInitLoadConfigAndFonts();
	if (FT_Init_FreeType(&fImpl->library) == 0 && fImpl->config != NULL)
		fImpl->initStatus = B_OK;
	else
		fImpl->initStatus = B_ERROR;
}


FontEngine*
FontEngine::Default()
{
	// Never destroyed: windows may still draw while the process exits.
	static FontEngine* engine = new FontEngine;
	return engine;
}


status_t
FontEngine::FindFace(const char* family, const char* style, int32* faceId)
{
	std::lock_guard<std::mutex> guard(fImpl->lock);
	if (fImpl->initStatus != B_OK)
		return fImpl->initStatus;

	// NULL and an empty name share a key because both leave that name out of the pattern.
	std::pair<std::string, std::string> key(family != NULL ? family : "",
		style != NULL ? style : "");
	auto known = fImpl->found.find(key);
	if (known != fImpl->found.end()) {
		*faceId = known->second;
		return B_OK;
	}

	FcPattern* pattern = FcPatternCreate();
	if (pattern == NULL)
		return B_NO_MEMORY;
	if (family != NULL && family[0] != '\0')
		FcPatternAddString(pattern, FC_FAMILY, (const FcChar8*)family);
	if (style != NULL && style[0] != '\0')
		FcPatternAddString(pattern, FC_STYLE, (const FcChar8*)style);
	// FcFontMatch needs both substitutions done first: they apply the configuration's rules and
	// fill in defaults.
	FcConfigSubstitute(fImpl->config, pattern, FcMatchPattern);
	FcDefaultSubstitute(pattern);
	FcResult result;
	FcPattern* match = FcFontMatch(fImpl->config, pattern, &result);
	FcPatternDestroy(pattern);
	if (match == NULL)
		return B_NAME_NOT_FOUND;

	// These strings belong to match, so they are copied before it is destroyed.
	FcChar8* file = NULL;
	FcChar8* foundFamily = NULL;
	FcChar8* foundStyle = NULL;
	int index = 0;
	status_t status = B_OK;
	if (FcPatternGetString(match, FC_FILE, 0, &file) != FcResultMatch)
		status = B_NAME_NOT_FOUND;
	FcPatternGetString(match, FC_FAMILY, 0, &foundFamily);
	FcPatternGetString(match, FC_STYLE, 0, &foundStyle);
	FcPatternGetInteger(match, FC_INDEX, 0, &index);

	if (status == B_OK) {
		std::string path((const char*)file);
		for (size_t i = 0; i < fImpl->faces.size(); i++) {
			if (fImpl->faces[i]->file == path) {
				*faceId = i;
				fImpl->found[key] = i;
				FcPatternDestroy(match);
				return B_OK;
			}
		}
		auto face = std::make_unique<Face>();
		if (FT_New_Face(fImpl->library, path.c_str(), index, &face->face)
			!= 0) {
			status = B_ERROR;
		} else {
			face->file = path;
			face->family = foundFamily != NULL ? (const char*)foundFamily : "";
			face->style = foundStyle != NULL ? (const char*)foundStyle : "";
			*faceId = fImpl->faces.size();
			fImpl->found[key] = *faceId;
			fImpl->faces.push_back(std::move(face));
		}
	}
	FcPatternDestroy(match);
	return status;
}


status_t
FontEngine::GetFaceNames(int32 faceId, char* family, char* style, size_t size)
{
	std::lock_guard<std::mutex> guard(fImpl->lock);
	// With a size of 0 there is no room even for the terminator; longer names are cut to fit.
	if (faceId < 0 || faceId >= (int32)fImpl->faces.size() || size == 0)
		return B_BAD_VALUE;
	Face& face = *fImpl->faces[faceId];
	if (family != NULL)
		snprintf(family, size, "%s", face.family.c_str());
	if (style != NULL)
		snprintf(style, size, "%s", face.style.c_str());
	return B_OK;
}


FontMetrics
FontEngine::Metrics(int32 faceId, float size)
{
	std::lock_guard<std::mutex> guard(fImpl->lock);
	SizedFace* sized = fImpl->Sized(faceId, size);
	if (sized == NULL)
		return FontMetrics{size * 0.8f, size * 0.2f, 0};
	return sized->metrics;
}


// For an unknown face the characters are still decoded and counted, each with an advance of 0.
int32
FontEngine::Measure(int32 faceId, float size, const char* text, int32 length,
	float* width, float* advances)
{
	std::lock_guard<std::mutex> guard(fImpl->lock);
	SizedFace* sized = fImpl->Sized(faceId, size);
	float total = 0;
	int32 count = 0;
	for (int32 offset = 0; offset < length; count++) {
		int32 bytes;
		uint32 code = utf8_decode(text + offset, length - offset, &bytes);
		offset += bytes;
		float advance = sized != NULL
			? fImpl->Advance(*fImpl->faces[faceId], *sized, code)
			: 0;
		if (advances != NULL)
			advances[count] = advance;
		total += advance;
	}
	if (width != NULL)
		*width = total;
	return count;
}


float
FontEngine::Draw(PixelBuffer& buffer, int32 faceId, float size, float x,
	float y, const char* text, int32 length, const PaintState& state)
{
	std::lock_guard<std::mutex> guard(fImpl->lock);
	SizedFace* sized = fImpl->Sized(faceId, size);
	if (sized == NULL)
		return 0;
	Face& face = *fImpl->faces[faceId];
	float pen = x;
	int32 baseline = int32(floorf(y + 0.5f));
	for (int32 offset = 0; offset < length;) {
		int32 bytes;
		uint32 code = utf8_decode(text + offset, length - offset, &bytes);
		offset += bytes;
		Glyph* glyph = fImpl->GlyphFor(face, *sized, code);
		if (glyph->width > 0 && glyph->height > 0) {
			// The pen keeps its fraction and only the drawn position is rounded, so errors do not
			// add up: advances of 6.4 from 0 draw at 0, 6 and 13.
			buffer.BlendCoverage(glyph->coverage.data(), glyph->width,
				glyph->height, glyph->width,
				int32(floorf(pen + 0.5f)) + glyph->left, baseline - glyph->top,
				state);
		}
		pen += glyph->advance;
	}
	return pen - x;
}

} // namespace BPrivate
