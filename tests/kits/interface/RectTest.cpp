/*
 * Checks the arithmetic of rectangles whose four edges are coordinates that belong to them, so
 * width is right minus left: a single point has width 0, while a default rectangle has -1 and is
 * invalid. The tests share no state and compare results exactly, without a tolerance.
 */
#include <Rect.h>

#include <gtest/gtest.h>

#include <Point.h>


TEST(RectTest, SizesCountBothEdges)
{
	struct Case {
		BRect rect;
		float width;
		// The whole-number width rounds up: 10 to 10.5 is 0.5 wide and gives 1.
		int32 integerWidth;
		bool valid;
	};
	const Case cases[] = {
		{BRect(), -1.0f, -1, false},
		{BRect(0, 0, 15, 15), 15.0f, 15, true},
		{BRect(0, 0, 0, 0), 0.0f, 0, true},
		{BRect(10, 0, 10.5f, 0), 0.5f, 1, true},
		{BRect(5, 5, 4, 6), -1.0f, -1, false},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.width);
		EXPECT_EQ(c.width, c.rect.Width());
		EXPECT_EQ(c.integerWidth, c.rect.IntegerWidth());
		EXPECT_EQ(c.valid, c.rect.IsValid());
	}
	EXPECT_EQ(20.0f, BRect(0, 10, 5, 30).Height());
}


TEST(RectTest, IntersectionUnionAndContainment)
{
	BRect a(0, 0, 10, 10);
	BRect b(5, 5, 20, 20);
	BRect apart(11, 11, 12, 12);

	EXPECT_EQ(BRect(5, 5, 10, 10), a & b);
	EXPECT_EQ(BRect(0, 0, 20, 20), a | b);
	EXPECT_TRUE(a.Intersects(b));
	EXPECT_FALSE(a.Intersects(apart));
	// The overlap would run from max(0, 11) = 11 to min(10, 12) = 10, so left passes right.
	EXPECT_FALSE((a & apart).IsValid());
	// Touching edges share a line of pixels.
	EXPECT_TRUE(a.Intersects(BRect(10, 10, 12, 12)));
	EXPECT_FALSE(a.Intersects(BRect()));

	EXPECT_TRUE(a.Contains(BPoint(10, 10)));
	EXPECT_FALSE(a.Contains(BPoint(10.5f, 3)));
	EXPECT_TRUE(a.Contains(BRect(2, 2, 10, 10)));
	EXPECT_FALSE(a.Contains(b));
}


TEST(RectTest, MovingAndInsetting)
{
	BRect rect(10, 20, 30, 60);
	EXPECT_EQ(BRect(20, 40, 40, 80), rect.OffsetByCopy(10, 20));
	EXPECT_EQ(BRect(0, 0, 20, 40), rect.OffsetToCopy(B_ORIGIN));
	EXPECT_EQ(BRect(12, 25, 28, 55), rect.InsetByCopy(2, 5));
	EXPECT_EQ(BRect(10, 20, 30, 60), rect);

	// The offset gives (0, 0, 20, 40); a negative inset then moves each edge outwards by one.
	rect.OffsetBySelf(BPoint(-10, -20)).InsetBySelf(-1, -1);
	EXPECT_EQ(BRect(-1, -1, 21, 41), rect);
	EXPECT_EQ(BPoint(-1, -1), rect.LeftTop());
	EXPECT_EQ(BPoint(21, 41), rect.RightBottom());

	BPoint point(50, -5);
	point.ConstrainTo(rect);
	EXPECT_EQ(BPoint(21, -1), point);
	EXPECT_EQ(BPoint(3, 4), BPoint(1, 1) + BPoint(2, 3));
}
