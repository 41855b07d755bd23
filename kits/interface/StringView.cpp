/*
 * Shows a text in one line, aligned left, right or centred, on its parent's background colour. The
 * view owns a heap copy of the text, which may be NULL: then nothing is drawn and the preferred
 * width is that of an empty string. Draw works out the position anew each time, so a change of
 * text or alignment needs only an Invalidate().
 */
#include <StringView.h>

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "ControlLabel.h"


BStringView::BStringView(BRect frame, const char* name, const char* text,
	uint32 resizingMode, uint32 flags) :
	BView(frame, name, resizingMode, flags),
	fText(text != NULL ? strdup(text) : NULL),
	fAlignment(B_ALIGN_LEFT)
{
	SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	SetLowColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	SetHighColor(make_color(0, 0, 0));
}


BStringView::~BStringView()
{
	// The constructor's copy comes from strdup(), so it is released with free(), not delete.
	free(fText);
}


void
BStringView::AttachedToWindow()
{
	if (Parent() != NULL) {
		SetViewColor(Parent()->ViewColor());
		SetLowColor(Parent()->ViewColor());
	}
}


void
BStringView::Draw(BRect /*updateRect*/)
{
	if (fText == NULL)
		return;
	font_height height;
	GetFontHeight(&height);
	BRect bounds = Bounds();
	float width = StringWidth(fText);
	float x = bounds.left;
	if (fAlignment == B_ALIGN_RIGHT)
		x = bounds.right - width;
	else if (fAlignment == B_ALIGN_CENTER)
		x = floorf((bounds.left + bounds.right - width) / 2);
	// The line's text sits on a baseline that centres it in the frame.
	float y = floorf(
		(bounds.top + bounds.bottom + height.ascent - height.descent) / 2
		+ 0.5f);
	// With bounds from 0 to 19, an ascent of 10 and a descent of 3, y is floor(26 / 2 + 0.5) = 13.
	DrawString(fText, BPoint(x, y));
}


void
BStringView::GetPreferredSize(float* width, float* height)
{
	font_height fontHeight;
	GetFontHeight(&fontHeight);
	if (width != NULL)
		*width = ceilf(StringWidth(fText != NULL ? fText : ""));
	if (height != NULL)
		*height = ceilf(fontHeight.ascent + fontHeight.descent);
}


void
BStringView::SetText(const char* text)
{
	if (BPrivate::replace_label(&fText, text))
		Invalidate();
}


const char*
BStringView::Text() const
{
	return fText;
}


void
BStringView::SetAlignment(alignment flag)
{
	if (flag == fAlignment)
		return;
	fAlignment = flag;
	Invalidate();
}


alignment
BStringView::Alignment() const
{
	return fAlignment;
}
