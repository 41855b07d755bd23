/*
 * Draws a frame with an optional label set into its top line. _FrameTop() lowers the frame by half
 * the label's height, and Draw() paints the label last, over the line it interrupts. The
 * background comes from the parent on attachment, so the gap behind the label blends in. A changed
 * border, label or size redraws the whole view.
 */
#include <Box.h>

#include <math.h>
#include <stdlib.h>

#include "ControlLabel.h"


BBox::BBox(BRect frame, const char* name, uint32 resizingMode, uint32 flags,
	border_style border) :
	BView(frame, name, resizingMode, flags),
	fLabel(NULL),
	fBorder(border)
{
	SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	SetLowColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	SetFont(be_bold_font);
}


BBox::~BBox()
{
	free(fLabel);
}


void
BBox::AttachedToWindow()
{
	if (Parent() != NULL) {
		SetViewColor(Parent()->ViewColor());
		SetLowColor(Parent()->ViewColor());
	}
}


float
BBox::_FrameTop() const
{
	if (fLabel == NULL)
		return 0;
	font_height height;
	GetFontHeight(&height);
	// An ascent of 10 and a descent of 3 put the top line at y = 6, through the middle of the
	// label.
	return floorf((height.ascent + height.descent) / 2);
}


void
BBox::Draw(BRect /*updateRect*/)
{
	rgb_color panel = ui_color(B_PANEL_BACKGROUND_COLOR);
	BRect r = Bounds();
	r.top += _FrameTop();
	switch (fBorder) {
		case B_FANCY_BORDER:
			// An etched line: a shadow line with a light one inside it.
			SetHighColor(tint_color(panel, B_DARKEN_2_TINT));
			// Stops one pixel short at the right and bottom, where the outer light lines go.
			StrokeRect(BRect(r.left, r.top, r.right - 1, r.bottom - 1));
			SetHighColor(tint_color(panel, B_LIGHTEN_MAX_TINT));
			StrokeLine(BPoint(r.left + 1, r.bottom - 1),
				BPoint(r.left + 1, r.top + 1));
			StrokeLine(BPoint(r.left + 1, r.top + 1),
				BPoint(r.right - 2, r.top + 1));
			StrokeLine(BPoint(r.right, r.top), BPoint(r.right, r.bottom));
			StrokeLine(BPoint(r.left, r.bottom), BPoint(r.right, r.bottom));
			break;
		case B_PLAIN_BORDER:
			SetHighColor(tint_color(panel, B_DARKEN_2_TINT));
			StrokeRect(r);
			break;
		default:
			break;
	}
	if (fLabel != NULL) {
		font_height height;
		GetFontHeight(&height);
		float width = StringWidth(fLabel);
		// The label interrupts the top line, with a little room on each
		// side.
		SetHighColor(ViewColor());
		// Wipes out the line behind the label: one 40 wide clears x from 6 to 51, and its text
		// starts at 9.
		FillRect(
			BRect(6, 0, 6 + width + 5, ceilf(height.ascent + height.descent)));
		SetHighColor(make_color(0, 0, 0));
		SetLowColor(ViewColor());
		DrawString(fLabel, BPoint(9, ceilf(height.ascent)));
	}
}


void
BBox::FrameResized(float /*newWidth*/, float /*newHeight*/)
{
	// The frame runs along the edges: all of it moves.
	Invalidate();
}


void
BBox::SetBorder(border_style border)
{
	if (border == fBorder)
		return;
	fBorder = border;
	Invalidate();
}


border_style
BBox::Border() const
{
	return fBorder;
}


void
BBox::SetLabel(const char* label)
{
	// A redraw is needed only when replace_label() reports true; with a label coming or going, the
	// frame's top moves as well.
	if (BPrivate::replace_label(&fLabel, label))
		Invalidate();
}


const char*
BBox::Label() const
{
	return fLabel;
}
