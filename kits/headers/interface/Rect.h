/*
 * Holds a rectangle as four float edges and offers the geometry on it: moving, insetting,
 * combining and testing. The edges are public and the constructors store them as given, so nothing
 * here keeps left below right; IsValid() is how a caller asks. Changes come in three forms: in
 * place, in place with a reference for chaining, and as a changed copy.
 */
#ifndef _RECT_H
#define _RECT_H

#include <Point.h>
#include <SupportDefs.h>

// A rectangle by its edges; both edges belong to it, so (0, 0, 15, 15) is
// 16 pixels wide and Width() is 15. A default rectangle (0, 0, -1, -1) is
// not valid.
class BRect {
public:
	float					left;
	float					top;
	float					right;
	float					bottom;

							// The -1 matters: because both edges belong to the rectangle, (0, 0,
							// 0, 0) would still cover one pixel.
							BRect()
								: left(0.0f), top(0.0f), right(-1.0f),
								  bottom(-1.0f) {}
							BRect(float left, float top, float right,
								float bottom)
								: left(left), top(top), right(right),
								  bottom(bottom) {}
							// The corners are not sorted: (10, 10) and (0, 0) give left 10 and
							// right 0.
							BRect(BPoint leftTop, BPoint rightBottom)
								: left(leftTop.x), top(leftTop.y),
								  right(rightBottom.x),
								  bottom(rightBottom.y) {}
							BRect(const BRect& other) = default;

	BRect&					operator=(const BRect& other) = default;
	void					Set(float left, float top, float right,
								float bottom);

	void					PrintToStream() const;

	BPoint					LeftTop() const;
	BPoint					RightBottom() const;
	BPoint					LeftBottom() const;
	BPoint					RightTop() const;

	void					SetLeftTop(const BPoint point);
	void					SetRightBottom(const BPoint point);
	void					SetLeftBottom(const BPoint point);
	void					SetRightTop(const BPoint point);

	// Positive amounts shrink the rectangle on both sides.
	void					InsetBy(BPoint point);
	// Both sides move, so (0, 0, 15, 15) inset by 2, 2 becomes (2, 2, 13, 13) and Width() falls by
	// 4, from 15 to 11.
	void					InsetBy(float dx, float dy);
	void					OffsetBy(BPoint point);
	void					OffsetBy(float dx, float dy);
	void					OffsetTo(BPoint point);
	void					OffsetTo(float x, float y);

	BRect&					InsetBySelf(BPoint point);
	BRect&					InsetBySelf(float dx, float dy);
	// Const, so the rectangle itself stays as it was and the result is lost unless the caller uses
	// it.
	BRect					InsetByCopy(BPoint point) const;
	BRect					InsetByCopy(float dx, float dy) const;
	BRect&					OffsetBySelf(BPoint point);
	BRect&					OffsetBySelf(float dx, float dy);
	BRect					OffsetByCopy(BPoint point) const;
	BRect					OffsetByCopy(float dx, float dy) const;
	BRect&					OffsetToSelf(BPoint point);
	BRect&					OffsetToSelf(float x, float y);
	BRect					OffsetToCopy(BPoint point) const;
	BRect					OffsetToCopy(float x, float y) const;

	bool					operator==(BRect other) const;
	bool					operator!=(BRect other) const;

	// Intersection and union.
	BRect					operator&(BRect other) const;
	BRect					operator|(BRect other) const;

	// Worth asking after operator&, as two rectangles that do not meet have no valid intersection.
	bool					IsValid() const;
	float					Width() const;
	int32					IntegerWidth() const;
	float					Height() const;
	int32					IntegerHeight() const;

	bool					Intersects(BRect rect) const;
	bool					Contains(BPoint point) const;
	bool					Contains(BRect rect) const;
};

#endif
