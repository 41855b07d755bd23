/*
 * Wraps a target view in a border and optional scroll bars. The outer frame is computed from the
 * target's frame before the constructor body runs; the body then moves the target inside the
 * border and lays the bars along the right and bottom edges. Those steps take the border's width
 * from _BorderSize, which has to agree with the number of pixels Draw strokes for that style.
 */
#include <ScrollView.h>

#include <ScrollBar.h>


float
BScrollView::_BorderSize(border_style border)
{
	switch (border) {
		case B_FANCY_BORDER:
			return 2;
		case B_PLAIN_BORDER:
			return 1;
		default:
			return 0;
	}
}


// Grows outwards from the target's frame, read before the constructor moves the target, so the
// target keeps its place in the parent's coordinates. A target 0 to 99 across, with a plain border
// and a vertical bar of width W, gives -1 to 100 + W.
BRect
BScrollView::_Frame(BView* target, bool horizontal, bool vertical,
	border_style border)
{
	BRect frame = target != NULL ? target->Frame() : BRect(0, 0, 16, 16);
	if (vertical)
		frame.right += B_V_SCROLL_BAR_WIDTH;
	if (horizontal)
		frame.bottom += B_H_SCROLL_BAR_HEIGHT;
	float size = _BorderSize(border);
	frame.InsetBy(-size, -size);
	return frame;
}


BScrollView::BScrollView(const char* name, BView* target, uint32 resizingMode,
	uint32 flags, bool horizontal, bool vertical, border_style border) :
	BView(_Frame(target, horizontal, vertical, border), name, resizingMode,
		flags | B_FRAME_EVENTS),
	fTarget(target),
	fHorizontalBar(NULL),
	fVerticalBar(NULL),
	fBorder(border)
{
	SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	float size = _BorderSize(border);
	BRect bounds = Bounds();
	if (target != NULL) {
		target->MoveTo(size, size);
		AddChild(target);
	}
	BRect inner = bounds.InsetByCopy(size, size);
	if (vertical) {
		// BRect edges are inclusive, hence the + 1: the bar covers its full width in pixels and
		// starts right after the target's last column. With both bars, each stops short of the
		// corner they would share.
		BRect frame(inner.right - B_V_SCROLL_BAR_WIDTH + 1, inner.top,
			inner.right,
			inner.bottom - (horizontal ? B_H_SCROLL_BAR_HEIGHT : 0));
		fVerticalBar = new BScrollBar(frame, "_VSB_", target, 0, 0, B_VERTICAL);
		AddChild(fVerticalBar);
	}
	if (horizontal) {
		BRect frame(inner.left, inner.bottom - B_H_SCROLL_BAR_HEIGHT + 1,
			inner.right - (vertical ? B_V_SCROLL_BAR_WIDTH : 0), inner.bottom);
		fHorizontalBar = new BScrollBar(frame, "_HSB_", target, 0, 0,
			B_HORIZONTAL);
		AddChild(fHorizontalBar);
	}
}


BScrollView::~BScrollView()
{
}


void
BScrollView::AttachedToWindow()
{
	if (fVerticalBar != NULL && fTarget != NULL)
		fVerticalBar->SetTarget(fTarget);
	if (fHorizontalBar != NULL && fTarget != NULL)
		fHorizontalBar->SetTarget(fTarget);
}


void
BScrollView::Draw(BRect /*updateRect*/)
{
	BRect r = Bounds();
	rgb_color panel = ui_color(B_PANEL_BACKGROUND_COLOR);
	switch (fBorder) {
		case B_FANCY_BORDER:
			// A sunken frame: shadow above and left, light below and right,
			// and a dark line inside.
			SetHighColor(tint_color(panel, B_DARKEN_2_TINT));
			StrokeLine(r.LeftBottom(), r.LeftTop());
			StrokeLine(r.LeftTop(), r.RightTop());
			SetHighColor(tint_color(panel, B_LIGHTEN_MAX_TINT));
			StrokeLine(r.RightTop(), r.RightBottom());
			StrokeLine(r.RightBottom(), r.LeftBottom());
			r.InsetBy(1, 1);
			SetHighColor(tint_color(panel, B_DARKEN_4_TINT));
			StrokeRect(r);
			break;
		case B_PLAIN_BORDER:
			SetHighColor(tint_color(panel, B_DARKEN_4_TINT));
			StrokeRect(r);
			break;
		default:
			break;
	}
}


BScrollBar*
BScrollView::ScrollBar(orientation direction) const
{
	// Any direction but B_VERTICAL gives the horizontal bar; a bar that was not asked for is NULL.
	return direction == B_VERTICAL ? fVerticalBar : fHorizontalBar;
}


void
BScrollView::SetBorder(border_style border)
{
	// The frame stays; only the drawing changes.
	fBorder = border;
	Invalidate();
}


border_style
BScrollView::Border() const
{
	return fBorder;
}


BView*
BScrollView::Target() const
{
	return fTarget;
}
