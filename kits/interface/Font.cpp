/*
 * Describes a font by family, style, size and drawing attributes, and measures text with it
 * through the shared FontEngine. The engine's face id is looked up when first needed by _FaceId()
 * and kept in fFaceId; copies take it over, and the measuring methods hand it to the engine
 * together with the size. The three desktop fonts are static objects that the global pointers
 * refer to. The one-value setters store what they are given and leave the cached id alone.
 */
#include <Font.h>

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "host/FontEngine.h"

using BPrivate::FontEngine;

// The desktop's fonts: a sans-serif face, its bold style, and a
// fixed-width face, at 12 pixels.
static const char* kPlainFamily = "DejaVu Sans";
static const char* kPlainStyle = "Book";
static const char* kBoldStyle = "Bold";
static const char* kFixedFamily = "DejaVu Sans Mono";
static const float kDefaultSize = 12.0f;

// fFaceId before the font file has been looked up.
static const int32 kUnresolved = -2;

BFont BFont::sPlainFont(kPlainFamily, kPlainStyle, kDefaultSize);
BFont BFont::sBoldFont(kPlainFamily, kBoldStyle, kDefaultSize);
BFont BFont::sFixedFont(kFixedFamily, kPlainStyle, kDefaultSize);

const BFont* be_plain_font = &BFont::sPlainFont;
const BFont* be_bold_font = &BFont::sBoldFont;
const BFont* be_fixed_font = &BFont::sFixedFont;


BFont::BFont(const char* family, const char* style, float size) :
	fSize(size),
	fShear(90.0f),
	fRotation(0.0f),
	fSpacing(B_CHAR_SPACING),
	fEncoding(0),
	fFace(B_REGULAR_FACE),
	fFlags(0),
	fFaceId(kUnresolved)
{
	// Names that do not fit are cut to the size of the array and stay terminated.
	snprintf(fFamily, sizeof(fFamily), "%s", family);
	snprintf(fStyle, sizeof(fStyle), "%s", style);
	// The face follows from an exact match of the style name; another style such as "Bold Oblique"
	// stays regular here.
	if (strcmp(style, kBoldStyle) == 0)
		fFace = B_BOLD_FACE;
}


BFont::BFont() :
	BFont(kPlainFamily, kPlainStyle, kDefaultSize)
{
}


BFont::BFont(const BFont& font) :
	fFaceId(kUnresolved)
{
	_CopyFrom(font);
}


// A NULL font gives a copy of the plain font.
BFont::BFont(const BFont* font) :
	fFaceId(kUnresolved)
{
	_CopyFrom(font != NULL ? *font : sPlainFont);
}


BFont&
BFont::operator=(const BFont& font)
{
	if (this != &font)
		_CopyFrom(font);
	return *this;
}


void
BFont::_CopyFrom(const BFont& font)
{
	memcpy(fFamily, font.fFamily, sizeof(fFamily));
	memcpy(fStyle, font.fStyle, sizeof(fStyle));
	fSize = font.fSize;
	fShear = font.fShear;
	fRotation = font.fRotation;
	fSpacing = font.fSpacing;
	fEncoding = font.fEncoding;
	fFace = font.fFace;
	fFlags = font.fFlags;
	// The cached id is read with an explicit load and comes along, so a copy of a resolved font
	// needs no second lookup.
	fFaceId = font.fFaceId.load();
}


// Leaves out fFaceId, which is a cache: a font that has been measured still equals one with the
// same names that has not.
bool
BFont::operator==(const BFont& font) const
{
	return strcmp(fFamily, font.fFamily) == 0
		&& strcmp(fStyle, font.fStyle) == 0 && fSize == font.fSize
		&& fShear == font.fShear && fRotation == font.fRotation
		&& fSpacing == font.fSpacing && fEncoding == font.fEncoding
		&& fFace == font.fFace && fFlags == font.fFlags;
}


bool
BFont::operator!=(const BFont& font) const
{
	return !(*this == font);
}


// Looks the face up before storing anything, so a failure leaves the font as it was. On success
// the id is already known and _FaceId() has nothing left to find.
status_t
BFont::SetFamilyAndStyle(const font_family family, const font_style style)
{
	int32 face;
	status_t status = FontEngine::Default()->FindFace(family, style, &face);
	if (status != B_OK)
		return status;
	snprintf(fFamily, sizeof(fFamily), "%s", family != NULL ? family : "");
	snprintf(fStyle, sizeof(fStyle), "%s", style != NULL ? style : "");
	fFaceId = face;
	return B_OK;
}


void
BFont::GetFamilyAndStyle(font_family* family, font_style* style) const
{
	if (family != NULL)
		memcpy(*family, fFamily, sizeof(fFamily));
	if (style != NULL)
		memcpy(*style, fStyle, sizeof(fStyle));
}


void
BFont::SetSize(float size)
{
	fSize = size;
}


float
BFont::Size() const
{
	return fSize;
}


void
BFont::SetShear(float shear)
{
	fShear = shear;
}


float
BFont::Shear() const
{
	return fShear;
}


void
BFont::SetRotation(float rotation)
{
	fRotation = rotation;
}


float
BFont::Rotation() const
{
	return fRotation;
}


void
BFont::SetSpacing(uint8 spacing)
{
	fSpacing = spacing;
}


uint8
BFont::Spacing() const
{
	return fSpacing;
}


void
BFont::SetEncoding(uint8 encoding)
{
	fEncoding = encoding;
}


uint8
BFont::Encoding() const
{
	return fEncoding;
}


void
BFont::SetFace(uint16 face)
{
	fFace = face;
}


uint16
BFont::Face() const
{
	return fFace;
}


void
BFont::SetFlags(uint32 flags)
{
	fFlags = flags;
}


uint32
BFont::Flags() const
{
	return fFlags;
}


// Resolves the names once. A failed lookup is stored as -1, which differs from kUnresolved (-2),
// so it is not tried again until SetFamilyAndStyle() succeeds or another font is assigned.
int32
BFont::_FaceId() const
{
	int32 face = fFaceId.load();
	if (face != kUnresolved)
		return face;
	if (FontEngine::Default()->FindFace(fFamily, fStyle, &face) != B_OK)
		face = -1;
	fFaceId = face;
	return face;
}


float
BFont::StringWidth(const char* string) const
{
	if (string == NULL)
		return 0;
	return StringWidth(string, strlen(string));
}


// The length counts bytes, as the overload above passes strlen().
float
BFont::StringWidth(const char* string, int32 length) const
{
	if (string == NULL || length <= 0)
		return 0;
	float width = 0;
	// Just the face and the size go to the engine; shear, rotation, spacing and the face flags do
	// not affect the width.
	FontEngine::Default()->Measure(_FaceId(), fSize, string, length, &width,
		NULL);
	return width;
}


void
BFont::GetHeight(font_height* height) const
{
	if (height == NULL)
		return;
	BPrivate::FontMetrics metrics = FontEngine::Default()->Metrics(_FaceId(),
		fSize);
	height->ascent = metrics.ascent;
	height->descent = metrics.descent;
	height->leading = metrics.leading;
}


void
BFont::PrintToStream() const
{
	printf("BFont { %s (%s) %.1f }\n", fFamily, fStyle, fSize);
}
