/*
 * Gives points their component-wise arithmetic, exact comparison, clamping into a rectangle and a
 * debug print, along with the shared origin constant.
 */
#include <Point.h>

#include <stdio.h>

#include <Rect.h>

const BPoint B_ORIGIN(0.0f, 0.0f);


void
BPoint::Set(float x, float y)
{
	this->x = x;
	this->y = y;
}


void
BPoint::ConstrainTo(BRect rect)
{
	// The right and bottom limits are applied first, so in an inverted rectangle the left and top
	// edges win: x = 5 against left 10, right 0 gives 10.
	x = max_c(min_c(x, rect.right), rect.left);
	y = max_c(min_c(y, rect.bottom), rect.top);
}


void
BPoint::PrintToStream() const
{
	printf("BPoint(x:%.1f, y:%.1f)\n", x, y);
}


BPoint
BPoint::operator-() const
{
	return BPoint(-x, -y);
}


BPoint
BPoint::operator+(const BPoint& other) const
{
	return BPoint(x + other.x, y + other.y);
}


BPoint
BPoint::operator-(const BPoint& other) const
{
	return BPoint(x - other.x, y - other.y);
}


BPoint&
BPoint::operator+=(const BPoint& other)
{
	x += other.x;
	y += other.y;
	return *this;
}


BPoint&
BPoint::operator-=(const BPoint& other)
{
	x -= other.x;
	y -= other.y;
	return *this;
}


bool
BPoint::operator!=(const BPoint& other) const
{
	return x != other.x || y != other.y;
}


bool
BPoint::operator==(const BPoint& other) const
{
	return x == other.x && y == other.y;
}
