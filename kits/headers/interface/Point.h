#ifndef _POINT_H
#define _POINT_H

#include <SupportDefs.h>

class BRect;

// A point in a two-dimensional coordinate system, y growing downwards.
class BPoint {
public:
	float					x;
	float					y;

							BPoint() : x(0.0f), y(0.0f) {}
							BPoint(float x, float y) : x(x), y(y) {}
							BPoint(const BPoint& other) = default;

	BPoint&					operator=(const BPoint& other) = default;
	void					Set(float x, float y);

	// Moves the point to the nearest point inside the rectangle.
	void					ConstrainTo(BRect rect);
	void					PrintToStream() const;

	BPoint					operator-() const;
	BPoint					operator+(const BPoint& other) const;
	BPoint					operator-(const BPoint& other) const;
	BPoint&					operator+=(const BPoint& other);
	BPoint&					operator-=(const BPoint& other);

	bool					operator!=(const BPoint& other) const;
	bool					operator==(const BPoint& other) const;
};

extern const BPoint B_ORIGIN;

#endif
