// A view's colours, pen and font, and its drawing. Drawing goes straight
// into the window's picture (a PixelBuffer), clipped to the view and, in an
// update, to what the update repaints; see BWindow::_Update() for how an
// invalid rectangle comes to be painted and shown.

#include <View.h>

#include <math.h>
#include <string.h>

#include <algorithm>

#include <Bitmap.h>
#include <Window.h>

#include "host/FontEngine.h"
#include "host/PixelBuffer.h"
#include "interface/WindowData.h"

using BPrivate::IntRect;
using BPrivate::PaintState;
using BPrivate::to_pixels;


static inline int32
pixel(float value)
{
	return int32(floorf(value + 0.5f));
}


static inline uint32
to_pixel_color(rgb_color color)
{
	// Packed as 0xRRGGBB: red 255, green 128 and blue 0 give 0xff8000. The alpha is left out;
	// PaintState carries it separately.
	return uint32(color.red) << 16 | uint32(color.green) << 8 | color.blue;
}


void
BView::SetViewColor(rgb_color color)
{
	// An equal colour repaints nothing, so a Draw() that sets its view colour does not cause
	// another update each time.
	if (fViewColor == color)
		return;
	fViewColor = color;
	Invalidate();
}


void
BView::SetViewColor(uchar red, uchar green, uchar blue, uchar alpha)
{
	SetViewColor(make_color(red, green, blue, alpha));
}


rgb_color
BView::ViewColor() const
{
	return fViewColor;
}


void
BView::SetHighColor(rgb_color color)
{
	// The high and low colours, the mode and the pen affect later drawing only, so setting them
	// does not invalidate what is already shown.
	fHighColor = color;
}


void
BView::SetHighColor(uchar red, uchar green, uchar blue, uchar alpha)
{
	fHighColor = make_color(red, green, blue, alpha);
}


rgb_color
BView::HighColor() const
{
	return fHighColor;
}


void
BView::SetLowColor(rgb_color color)
{
	fLowColor = color;
}


void
BView::SetLowColor(uchar red, uchar green, uchar blue, uchar alpha)
{
	fLowColor = make_color(red, green, blue, alpha);
}


rgb_color
BView::LowColor() const
{
	return fLowColor;
}


void
BView::SetDrawingMode(drawing_mode mode)
{
	fDrawingMode = mode;
}


drawing_mode
BView::DrawingMode() const
{
	return fDrawingMode;
}


void
BView::SetBlendingMode(source_alpha srcAlpha, alpha_function alphaFunc)
{
	fSourceAlpha = srcAlpha;
	fAlphaFunction = alphaFunc;
}


void
BView::GetBlendingMode(source_alpha* srcAlpha, alpha_function* alphaFunc) const
{
	if (srcAlpha != NULL)
		*srcAlpha = fSourceAlpha;
	if (alphaFunc != NULL)
		*alphaFunc = fAlphaFunction;
}


void
BView::SetPenSize(float size)
{
	fPenSize = size;
}


float
BView::PenSize() const
{
	return fPenSize;
}


void
BView::MovePenTo(BPoint point)
{
	fPenLocation = point;
}


void
BView::MovePenTo(float x, float y)
{
	fPenLocation = BPoint(x, y);
}


void
BView::MovePenBy(float x, float y)
{
	fPenLocation += BPoint(x, y);
}


BPoint
BView::PenLocation() const
{
	return fPenLocation;
}


void
BView::SetFont(const BFont* font, uint32 mask)
{
	if (font == NULL)
		return;
	// Kept for the comparison at the end. With a partial mask only the named attributes are
	// copied: B_FONT_SIZE alone leaves family and style as they were.
	BFont before(fFont);
	if (mask == B_FONT_ALL) {
		fFont = *font;
	} else {
		if (mask & B_FONT_FAMILY_AND_STYLE) {
			font_family family;
			font_style style;
			font->GetFamilyAndStyle(&family, &style);
			// A family and style the font engine lacks leaves the font as it
			// was.
			(void)fFont.SetFamilyAndStyle(family, style);
		}
		if (mask & B_FONT_SIZE)
			fFont.SetSize(font->Size());
		if (mask & B_FONT_SHEAR)
			fFont.SetShear(font->Shear());
		if (mask & B_FONT_ROTATION)
			fFont.SetRotation(font->Rotation());
		if (mask & B_FONT_SPACING)
			fFont.SetSpacing(font->Spacing());
		if (mask & B_FONT_ENCODING)
			fFont.SetEncoding(font->Encoding());
		if (mask & B_FONT_FACE)
			fFont.SetFace(font->Face());
		if (mask & B_FONT_FLAGS)
			fFont.SetFlags(font->Flags());
	}
	// A view that sets its font as it draws must not draw again for it.
	if (fFont != before)
		Invalidate();
}


void
BView::GetFont(BFont* font) const
{
	if (font != NULL)
		*font = fFont;
}


void
BView::SetFontSize(float size)
{
	fFont.SetSize(size);
}


void
BView::GetFontHeight(font_height* height) const
{
	fFont.GetHeight(height);
}


float
BView::StringWidth(const char* string) const
{
	return fFont.StringWidth(string);
}


float
BView::StringWidth(const char* string, int32 length) const
{
	return fFont.StringWidth(string, length);
}


// #pragma mark - drawing


// The window repaints the part once its thread is done with the current
// message (BWindow::_Invalidate).
void
BView::Invalidate(BRect rect)
{
	if (fWindow == NULL || !_IsVisible())
		return;
	// Moved to window coordinates first, then cut to what the ancestors let through, so a part
	// scrolled out of sight causes no repaint.
	rect.OffsetBy(_WindowOffset());
	rect = rect & _WindowClip();
	if (rect.IsValid())
		fWindow->_Invalidate(rect);
}


void
BView::Invalidate()
{
	Invalidate(Bounds());
}


bool
BView::_PreparePaint(PaintState& state, BPoint* offset, const pattern& p,
	bool bitmap) const
{
	// False means there is nothing to paint; `offset` is then not set and the caller must not use
	// it. Passing this test also guarantees that fWindow is not NULL below.
	if (!_IsVisible())
		return false;
	BPrivate::WindowData* data = fWindow->fData;
	IntRect clip = to_pixels(_WindowClip());
	// In an update, drawing stays within the area _Paint() has set. Outside one it may reach all
	// that the view shows, and the children's frames are not cut out.
	if (data->inUpdate)
		clip = clip & data->updateClip;
	if (!clip.IsValid())
		return false;
	state.clip = clip;
	state.mode = fDrawingMode;
	state.pattern = NULL;
	rgb_color high = fHighColor;
	rgb_color low = fLowColor;
	// Erasing paints in the low colour, so the low colour and its alpha take the place of the high
	// one.
	if (fDrawingMode == B_OP_ERASE)
		high = low;
	state.color = to_pixel_color(high);
	state.low = to_pixel_color(low);
	// With B_PIXEL_ALPHA a bitmap's pixels bring their own alpha, so the overall one is 255.
	// Otherwise the high colour's alpha is used.
	state.alpha = bitmap && fSourceAlpha == B_PIXEL_ALPHA ? 255 : high.alpha;
	if (!bitmap) {
		static const pattern kHigh = B_SOLID_HIGH;
		static const pattern kLow = B_SOLID_LOW;
		// Patterns are compared by their bytes. Solid low paints with the low colour and its
		// alpha, or not at all in B_OP_OVER; solid high needs no pattern. Another pattern is
		// passed on as a pointer into `p`, which must therefore live as long as the state is used.
		if (memcmp(&p, &kLow, sizeof(p)) == 0) {
			state.color = to_pixel_color(low);
			state.alpha = low.alpha;
			if (fDrawingMode == B_OP_OVER)
				return false;
		} else if (memcmp(&p, &kHigh, sizeof(p)) != 0)
			state.pattern = p.data;
	}
	*offset = _WindowOffset();
	return true;
}


void
BView::_Painted(BRect windowRect) const
{
	fWindow->_Painted(windowRect);
}


// In an update: fills the view colour and runs Draw() over the part of
// windowRect that the view shows, then the same for the children.
void
BView::_Paint(BRect windowRect)
{
	if (fHideLevel > 0)
		return;
	// windowRect stays in window coordinates and goes unchanged to the children, each of which
	// cuts it to its own clip.
	BRect visible = _WindowClip() & windowRect;
	if (!visible.IsValid())
		return;
	BPrivate::WindowData* data = fWindow->fData;
	// updateClip is shared by the whole window. Each view puts back the value it found, so drawing
	// after a child's turn is not confined to that child.
	IntRect saved = data->updateClip;
	data->updateClip = to_pixels(visible);
	data->inUpdate = true;
	// A transparent view fills nothing and keeps what its parent has just painted beneath it.
	if (fViewColor != B_TRANSPARENT_COLOR) {
		PaintState state = {data->updateClip, to_pixel_color(fViewColor), 255,
			BPrivate::kModeCopy, 0, NULL};
		data->buffer.FillRect(data->updateClip, state);
	}
	if (fFlags & B_WILL_DRAW) {
		// Draw() expects the view's own coordinates, so the window offset is taken off again.
		BRect local = visible;
		local.OffsetBy(BPoint(0, 0) - _WindowOffset());
		Draw(local);
	}
	for (size_t i = 0; i < fChildren.size(); i++)
		fChildren[i]->_Paint(windowRect);
	data->updateClip = saved;
}


void
BView::StrokeLine(BPoint start, BPoint end, pattern p)
{
	PaintState state;
	BPoint offset;
	// Set before the visibility test, so that a chain of StrokeLine(end) calls goes on from the
	// right point even while nothing is painted.
	fPenLocation = end;
	if (!_PreparePaint(state, &offset, p, false))
		return;
	start += offset;
	end += offset;
	fWindow->fData->buffer.StrokeLine(pixel(start.x), pixel(start.y),
		pixel(end.x), pixel(end.y), state);
	_Painted(BRect(std::min(start.x, end.x), std::min(start.y, end.y),
		std::max(start.x, end.x), std::max(start.y, end.y)));
}


void
BView::StrokeLine(BPoint end, pattern p)
{
	StrokeLine(fPenLocation, end, p);
}


void
BView::StrokeRect(BRect rect, pattern p)
{
	if (!rect.IsValid())
		return;
	// The four lines run clockwise from the left top corner and end there, which is also where
	// they leave the pen.
	StrokeLine(rect.LeftTop(), rect.RightTop(), p);
	StrokeLine(rect.RightTop(), rect.RightBottom(), p);
	StrokeLine(rect.RightBottom(), rect.LeftBottom(), p);
	StrokeLine(rect.LeftBottom(), rect.LeftTop(), p);
}


void
BView::FillRect(BRect rect, pattern p)
{
	PaintState state;
	BPoint offset;
	if (!rect.IsValid() || !_PreparePaint(state, &offset, p, false))
		return;
	rect.OffsetBy(offset);
	fWindow->fData->buffer.FillRect(to_pixels(rect), state);
	_Painted(rect);
}


void
BView::StrokeTriangle(BPoint p1, BPoint p2, BPoint p3, pattern p)
{
	StrokeLine(p1, p2, p);
	StrokeLine(p2, p3, p);
	StrokeLine(p3, p1, p);
}


void
BView::FillTriangle(BPoint p1, BPoint p2, BPoint p3, pattern p)
{
	PaintState state;
	BPoint offset;
	if (!_PreparePaint(state, &offset, p, false))
		return;
	BPoint points[3] = {p1 + offset, p2 + offset, p3 + offset};
	float top = std::min({points[0].y, points[1].y, points[2].y});
	float bottom = std::max({points[0].y, points[1].y, points[2].y});
	BPrivate::PixelBuffer& buffer = fWindow->fData->buffer;
	// One span per row: where the row's centre crosses the edges.
	for (int32 y = pixel(top); y <= pixel(bottom); y++) {
		// An empty span: left stays greater than right if no edge meets the row, and nothing is
		// filled.
		float left = 1e9f, right = -1e9f;
		for (int i = 0; i < 3; i++) {
			BPoint a = points[i], b = points[(i + 1) % 3];
			// A horizontal edge would divide by zero below. It adds both its ends, but only to its
			// own row.
			if (a.y == b.y) {
				if (pixel(a.y) == y) {
					left = std::min({left, a.x, b.x});
					right = std::max({right, a.x, b.x});
				}
				continue;
			}
			float low = std::min(a.y, b.y), high = std::max(a.y, b.y);
			// Half a pixel of tolerance keeps the rows that the end points round to. A corner at y
			// 0.4 rounds to row 0, which lies above the edge but is still accepted.
			if (y < low - 0.5f || y > high + 0.5f)
				continue;
			// Clamping keeps t between 0 and 1, so x never leaves the edge. For an edge from (0,
			// 0) to (10, 4), row 1 gives t = 0.25 and x = 2.5.
			float t = (std::clamp(float(y), low, high) - a.y) / (b.y - a.y);
			float x = a.x + t * (b.x - a.x);
			left = std::min(left, x);
			right = std::max(right, x);
		}
		if (left <= right)
			buffer.FillRect(IntRect(pixel(left), y, pixel(right), y), state);
	}
	_Painted(BRect(std::min({points[0].x, points[1].x, points[2].x}), top,
		std::max({points[0].x, points[1].x, points[2].x}), bottom));
}


void
BView::DrawString(const char* string)
{
	if (string != NULL)
		DrawString(string, strlen(string), fPenLocation);
}


void
BView::DrawString(const char* string, BPoint where)
{
	if (string != NULL)
		DrawString(string, strlen(string), where);
}


void
BView::DrawString(const char* string, int32 length)
{
	DrawString(string, length, fPenLocation);
}


void
BView::DrawString(const char* string, int32 length, BPoint where)
{
	if (string == NULL || length <= 0)
		return;
	PaintState state;
	BPoint offset;
	if (!_PreparePaint(state, &offset, B_SOLID_HIGH, false)) {
		// Unpainted text still moves the pen by its width, so text drawn next from the pen starts
		// at the right place.
		fPenLocation = where + BPoint(fFont.StringWidth(string, length), 0);
		return;
	}
	// Text is always blended through its coverage; B_OP_OVER and
	// B_OP_COPY look the same for it.
	if (state.mode == BPrivate::kModeOver || state.mode == BPrivate::kModeCopy)
		state.mode = BPrivate::kModeCopy;
	BPoint at = where + offset;
	float width = BPrivate::FontEngine::Default()->Draw(fWindow->fData->buffer,
		fFont._FaceId(), fFont.Size(), at.x, at.y, string, length, state);
	// Based on `where`, not `at`, because the pen is kept in the view's coordinates.
	fPenLocation = where + BPoint(width, 0);
	font_height height;
	fFont.GetHeight(&height);
	// Glyphs can reach beyond their advance width, so the reported rectangle is 2 wider at either
	// side and 1 larger above and below.
	_Painted(BRect(at.x - 2, at.y - height.ascent - 1, at.x + width + 2,
		at.y + height.descent + 1));
}


void
BView::DrawBitmap(const BBitmap* bitmap)
{
	DrawBitmap(bitmap, fPenLocation);
}


void
BView::DrawBitmapAsync(const BBitmap* bitmap, BPoint where)
{
	// Nothing is queued: the bitmap has been read by the time this returns.
	DrawBitmap(bitmap, where);
}


void
BView::DrawBitmap(const BBitmap* bitmap, BPoint where)
{
	if (bitmap == NULL || !bitmap->IsValid())
		return;
	PaintState state;
	BPoint offset;
	if (!_PreparePaint(state, &offset, B_SOLID_HIGH, true))
		return;
	// Bounds include their last pixel, so 0 to 31 is 32 pixels wide.
	int32 width = bitmap->Bounds().IntegerWidth() + 1;
	int32 height = bitmap->Bounds().IntegerHeight() + 1;
	std::vector<uint32> pixels(size_t(width) * height);
	bool constantAlpha = fSourceAlpha == B_CONSTANT_ALPHA;
	for (int32 y = 0; y < height; y++) {
		for (int32 x = 0; x < width; x++) {
			uint32 value = bitmap->_PixelAt(x, y);
			// With constant alpha a pixel's own alpha only tells whether it is there: 0x40112233
			// becomes 0xff112233, while 0x00112233 stays fully transparent.
			if (constantAlpha && (value >> 24) != 0)
				value |= 0xff000000;
			pixels[size_t(y) * width + x] = value;
		}
	}
	BPoint at = where + offset;
	fWindow->fData->buffer.DrawPixels(pixels.data(), width, height, width,
		pixel(at.x), pixel(at.y), state);
	_Painted(BRect(at.x, at.y, at.x + width - 1, at.y + height - 1));
}


void
BView::Sync() const
{
	if (fWindow != NULL)
		fWindow->Sync();
}


void
BView::Flush() const
{
	if (fWindow != NULL)
		fWindow->Flush();
}
