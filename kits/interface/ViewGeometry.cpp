// A view's geometry: frame and bounds, conversions between its own, its
// parent's, the window's and the screen's coordinates, moving, resizing,
// scrolling and the pointer.

#include <View.h>

#include <math.h>

#include <ScrollBar.h>
#include <Window.h>

#include "interface/WindowData.h"


// Places a view by two values: fFrame, its rectangle in the parent's coordinates, and fOrigin, the
// point of its own coordinates shown at the frame's left top corner. Conversions shift by the
// difference of the two, which _WindowOffset() sums up to the root; the screen adds the window's
// position. The moving and resizing calls end in _SetFrame(), which repaints, passes size changes
// to the children through _ParentResized() and then calls the frame hooks. The scrolling calls end
// in ScrollTo(BPoint), which leaves the frame alone.
BRect
BView::Bounds() const
{
	return BRect(fOrigin.x, fOrigin.y, fOrigin.x + fFrame.Width(),
		fOrigin.y + fFrame.Height());
}


BRect
BView::Frame() const
{
	return fFrame;
}


// With the frame at (30, 40) and the origin at (0, 100), the point (5, 110) becomes (35, 50).
// ConvertFromParent() goes the other way.
void
BView::ConvertToParent(BPoint* point) const
{
	*point = *point - fOrigin + fFrame.LeftTop();
}


BPoint
BView::ConvertToParent(BPoint point) const
{
	ConvertToParent(&point);
	return point;
}


void
BView::ConvertFromParent(BPoint* point) const
{
	*point = *point - fFrame.LeftTop() + fOrigin;
}


BPoint
BView::ConvertFromParent(BPoint point) const
{
	ConvertFromParent(&point);
	return point;
}


void
BView::ConvertToParent(BRect* rect) const
{
	rect->OffsetBy(fFrame.LeftTop() - fOrigin);
}


BRect
BView::ConvertToParent(BRect rect) const
{
	ConvertToParent(&rect);
	return rect;
}


void
BView::ConvertFromParent(BRect* rect) const
{
	rect->OffsetBy(fOrigin - fFrame.LeftTop());
}


BRect
BView::ConvertFromParent(BRect rect) const
{
	ConvertFromParent(&rect);
	return rect;
}


BPoint
BView::_WindowOffset() const
{
	// Scrolling counts against the position: a view at (10, 10) scrolled to (0, 100), in a root at
	// (0, 0), has the offset (10, -90).
	BPoint offset = fFrame.LeftTop() - fOrigin;
	for (const BView* view = fParent; view != NULL; view = view->fParent)
		offset += view->fFrame.LeftTop() - view->fOrigin;
	return offset;
}


BRect
BView::_WindowClip() const
{
	BRect clip = fFrame;
	if (fParent != NULL) {
		// The frame is in the parent's coordinates, so the parent's offset applies, not the view's
		// own. The recursion then cuts it by every ancestor; if nothing is left the result is not
		// a valid rectangle.
		clip.OffsetBy(fParent->_WindowOffset());
		clip = clip & fParent->_WindowClip();
	}
	return clip;
}


bool
BView::_IsVisible() const
{
	// Unlike !IsHidden(), this ignores whether the window itself is hidden, and it is false
	// without a window.
	for (const BView* view = this; view != NULL; view = view->fParent) {
		if (view->fHideLevel > 0)
			return false;
	}
	return fWindow != NULL;
}


void
BView::ConvertToScreen(BPoint* point) const
{
	*point += _WindowOffset();
	if (fWindow != NULL)
		*point += fWindow->Frame().LeftTop();
}


BPoint
BView::ConvertToScreen(BPoint point) const
{
	ConvertToScreen(&point);
	return point;
}


void
BView::ConvertFromScreen(BPoint* point) const
{
	*point -= _WindowOffset();
	if (fWindow != NULL)
		*point -= fWindow->Frame().LeftTop();
}


BPoint
BView::ConvertFromScreen(BPoint point) const
{
	ConvertFromScreen(&point);
	return point;
}


void
BView::ConvertToScreen(BRect* rect) const
{
	// Converting the point (0, 0) yields the whole shift, which then moves the rectangle without
	// changing its size.
	BPoint offset(0, 0);
	ConvertToScreen(&offset);
	rect->OffsetBy(offset);
}


BRect
BView::ConvertToScreen(BRect rect) const
{
	ConvertToScreen(&rect);
	return rect;
}


void
BView::ConvertFromScreen(BRect* rect) const
{
	BPoint offset(0, 0);
	ConvertFromScreen(&offset);
	rect->OffsetBy(offset);
}


BRect
BView::ConvertFromScreen(BRect rect) const
{
	ConvertFromScreen(&rect);
	return rect;
}


void
BView::_SetFrame(BRect frame)
{
	BRect old = fFrame;
	if (old == frame)
		return;
	// The old and the new place are both invalidated in the parent, as moving or shrinking can
	// uncover parts of it.
	if (fParent != NULL)
		fParent->Invalidate(old);
	fFrame = frame;
	float dx = frame.Width() - old.Width();
	float dy = frame.Height() - old.Height();
	if (dx != 0 || dy != 0) {
		for (size_t i = 0; i < fChildren.size(); i++)
			fChildren[i]->_ParentResized(dx, dy);
	}
	if (fParent != NULL)
		fParent->Invalidate(frame);
	// The hooks come last, when this view and its descendants have their new frames, and only
	// views with B_FRAME_EVENTS get them.
	if (fFlags & B_FRAME_EVENTS) {
		if (frame.LeftTop() != old.LeftTop())
			FrameMoved(frame.LeftTop());
		if (dx != 0 || dy != 0)
			FrameResized(frame.Width(), frame.Height());
	}
}


// Applies the resizing mode: each edge follows the parent's edge that its
// rule names.
void
BView::_ParentResized(float dx, float dy)
{
	// The far edge takes the whole change, the centre half of it, and other rules leave the edge
	// where it is. A change of 5 moves a centred edge by 3.
	auto move = [](uint32 rule, float delta, uint32 far) -> float {
		if (rule == far)
			return delta;
		if (rule == _VIEW_CENTER_)
			return roundf(delta / 2);
		return 0;
	};
	BRect frame = fFrame;
	uint32 mode = fResizingMode;
	// The mode holds four bits for each edge: top, left, bottom, right from the highest down. If
	// the parent grows 10 wider, a left edge following left and a right edge following right widen
	// the view by 10; if both follow right, it moves by 10.
	frame.top += move((mode >> 12) & 0xf, dy, _VIEW_BOTTOM_);
	frame.left += move((mode >> 8) & 0xf, dx, _VIEW_RIGHT_);
	frame.bottom += move((mode >> 4) & 0xf, dy, _VIEW_BOTTOM_);
	frame.right += move(mode & 0xf, dx, _VIEW_RIGHT_);
	_SetFrame(frame);
}


void
BView::MoveBy(float dx, float dy)
{
	// Rounding the step keeps the frame on whole pixels, so small steps do not add up: two moves
	// by 0.4 go nowhere.
	_SetFrame(fFrame.OffsetByCopy(roundf(dx), roundf(dy)));
}


void
BView::MoveTo(BPoint where)
{
	MoveTo(where.x, where.y);
}


void
BView::MoveTo(float x, float y)
{
	_SetFrame(fFrame.OffsetToCopy(roundf(x), roundf(y)));
}


void
BView::ResizeBy(float dx, float dy)
{
	BRect frame = fFrame;
	frame.right += roundf(dx);
	frame.bottom += roundf(dy);
	_SetFrame(frame);
}


void
BView::ResizeTo(float width, float height)
{
	BRect frame = fFrame;
	// A width is right minus left, so a width of 99 covers 100 pixels.
	frame.right = frame.left + roundf(width);
	frame.bottom = frame.top + roundf(height);
	_SetFrame(frame);
}


void
BView::ScrollBy(float dx, float dy)
{
	ScrollTo(BPoint(fOrigin.x + dx, fOrigin.y + dy));
}


void
BView::ScrollTo(float x, float y)
{
	ScrollTo(BPoint(x, y));
}


void
BView::ScrollTo(BPoint where)
{
	where.x = roundf(where.x);
	where.y = roundf(where.y);
	if (where == fOrigin)
		return;
	BPoint delta = where - fOrigin;
	// Set before repainting, since Invalidate() works from Bounds(), which starts at the origin.
	fOrigin = where;
	// A view without children scrolls by moving its pixels; only what
	// comes into sight is drawn.
	if (fWindow != NULL && fChildren.empty() && _IsVisible()
		&& !fWindow->IsHidden())
		fWindow->_Scroll(_WindowClip(), delta.x, delta.y);
	else
		Invalidate();
	// The bars follow without scrolling the view again.
	if (fHorizontalScrollBar != NULL)
		fHorizontalScrollBar->_SetValue(where.x, false);
	if (fVerticalScrollBar != NULL)
		fVerticalScrollBar->_SetValue(where.y, false);
}


BScrollBar*
BView::ScrollBar(orientation direction) const
{
	return direction == B_VERTICAL ? fVerticalScrollBar : fHorizontalScrollBar;
}


void
BView::GetMouse(BPoint* location, uint32* buttons, bool checkMessageQueue)
{
	BPoint where(0, 0);
	uint32 held = 0;
	if (fWindow != NULL) {
		BPrivate::WindowData* data = fWindow->fData;
		// First from the mouse message being handled, as a queue of them
		// would say; then as the display reports the pointer now, so that
		// a loop waiting for the release sees it.
		if (checkMessageQueue && data->messagePointer) {
			where = data->messageWhere;
			held = data->messageButtons;
			// The message's position is handed out once; a further call while the same message is
			// handled gets the live pointer.
			data->messagePointer = false;
		} else
			data->GetPointer(&where, &held);
	}
	// The position is in window coordinates until here. Either result may be NULL if it is not
	// wanted.
	if (location != NULL)
		*location = where - _WindowOffset();
	if (buttons != NULL)
		*buttons = held;
}
