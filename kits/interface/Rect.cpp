/*
 * Implements rectangles as four float edges, with right and bottom belonging to the rectangle.
 * Width() is therefore the distance between the edges, one less than the pixels covered: 0 to 9
 * has width 9 and covers ten columns. InsetBy(), OffsetBy() and OffsetTo() change the edges in
 * place; the Self forms call them and return the rectangle for chaining, while the Copy forms
 * apply them to a copy. No operation corrects crossed edges, so callers test IsValid() where that
 * can happen.
 */
#include <Rect.h>

#include <math.h>
#include <stdio.h>


void
BRect::Set(float left, float top, float right, float bottom)
{
	this->left = left;
	this->top = top;
	this->right = right;
	this->bottom = bottom;
}


void
BRect::PrintToStream() const
{
	printf("BRect(l:%.1f, t:%.1f, r:%.1f, b:%.1f)\n", left, top, right, bottom);
}


BPoint
BRect::LeftTop() const
{
	return BPoint(left, top);
}


BPoint
BRect::RightBottom() const
{
	return BPoint(right, bottom);
}


BPoint
BRect::LeftBottom() const
{
	return BPoint(left, bottom);
}


BPoint
BRect::RightTop() const
{
	return BPoint(right, top);
}


void
BRect::SetLeftTop(const BPoint point)
{
	left = point.x;
	top = point.y;
}


void
BRect::SetRightBottom(const BPoint point)
{
	right = point.x;
	bottom = point.y;
}


void
BRect::SetLeftBottom(const BPoint point)
{
	left = point.x;
	bottom = point.y;
}


void
BRect::SetRightTop(const BPoint point)
{
	right = point.x;
	top = point.y;
}


void
BRect::InsetBy(BPoint point)
{
	InsetBy(point.x, point.y);
}


void
BRect::InsetBy(float dx, float dy)
{
	// Negative distances grow the rectangle. Too large an inset crosses the edges: 0 to 4 inset by
	// 3 becomes 3 to 1, which is invalid.
	left += dx;
	right -= dx;
	top += dy;
	bottom -= dy;
}


void
BRect::OffsetBy(BPoint point)
{
	OffsetBy(point.x, point.y);
}


void
BRect::OffsetBy(float dx, float dy)
{
	left += dx;
	right += dx;
	top += dy;
	bottom += dy;
}


void
BRect::OffsetTo(BPoint point)
{
	OffsetTo(point.x, point.y);
}


void
BRect::OffsetTo(float x, float y)
{
	// The far edges are computed first because they need the old left and top; setting those
	// earlier would lose the size.
	right = x + (right - left);
	bottom = y + (bottom - top);
	left = x;
	top = y;
}


BRect&
BRect::InsetBySelf(BPoint point)
{
	InsetBy(point);
	return *this;
}


BRect&
BRect::InsetBySelf(float dx, float dy)
{
	InsetBy(dx, dy);
	return *this;
}


BRect
BRect::InsetByCopy(BPoint point) const
{
	BRect copy(*this);
	copy.InsetBy(point);
	return copy;
}


BRect
BRect::InsetByCopy(float dx, float dy) const
{
	BRect copy(*this);
	copy.InsetBy(dx, dy);
	return copy;
}


BRect&
BRect::OffsetBySelf(BPoint point)
{
	OffsetBy(point);
	return *this;
}


BRect&
BRect::OffsetBySelf(float dx, float dy)
{
	OffsetBy(dx, dy);
	return *this;
}


BRect
BRect::OffsetByCopy(BPoint point) const
{
	BRect copy(*this);
	copy.OffsetBy(point);
	return copy;
}


BRect
BRect::OffsetByCopy(float dx, float dy) const
{
	BRect copy(*this);
	copy.OffsetBy(dx, dy);
	return copy;
}


BRect&
BRect::OffsetToSelf(BPoint point)
{
	OffsetTo(point);
	return *this;
}


BRect&
BRect::OffsetToSelf(float x, float y)
{
	OffsetTo(x, y);
	return *this;
}


BRect
BRect::OffsetToCopy(BPoint point) const
{
	BRect copy(*this);
	copy.OffsetTo(point);
	return copy;
}


BRect
BRect::OffsetToCopy(float x, float y) const
{
	BRect copy(*this);
	copy.OffsetTo(x, y);
	return copy;
}


bool
BRect::operator==(BRect other) const
{
	return left == other.left && top == other.top && right == other.right
		&& bottom == other.bottom;
}


bool
BRect::operator!=(BRect other) const
{
	return !(*this == other);
}


BRect
BRect::operator&(BRect other) const
{
	// Rectangles that do not meet give an invalid result: 0 to 10 and 20 to 30 yield left 20 and
	// right 10.
	return BRect(max_c(left, other.left), max_c(top, other.top),
		min_c(right, other.right), min_c(bottom, other.bottom));
}


BRect
BRect::operator|(BRect other) const
{
	// The smallest rectangle around both, including any gap between them. Validity is not looked
	// at, so the edges of an invalid operand count too.
	return BRect(min_c(left, other.left), min_c(top, other.top),
		max_c(right, other.right), max_c(bottom, other.bottom));
}


bool
BRect::IsValid() const
{
	// Equal edges are still valid: such a rectangle has width 0 and covers one column.
	return left <= right && top <= bottom;
}


float
BRect::Width() const
{
	return right - left;
}


int32
BRect::IntegerWidth() const
{
	// Rounds up, so a width of 9.2 gives 10.
	return (int32)ceilf(right - left);
}


float
BRect::Height() const
{
	return bottom - top;
}


int32
BRect::IntegerHeight() const
{
	return (int32)ceilf(bottom - top);
}


bool
BRect::Intersects(BRect rect) const
{
	if (!IsValid() || !rect.IsValid())
		return false;
	// Shared edges count as overlap: 0 to 10 and 10 to 20 intersect.
	return !(rect.left > right || rect.right < left || rect.top > bottom
		|| rect.bottom < top);
}


bool
BRect::Contains(BPoint point) const
{
	return point.x >= left && point.x <= right && point.y >= top
		&& point.y <= bottom;
}


bool
BRect::Contains(BRect rect) const
{
	return rect.left >= left && rect.right <= right && rect.top >= top
		&& rect.bottom <= bottom;
}
