/*
 * Checks BString through its text and its length together, since an edit could get one right and
 * the other wrong. The tests cover replacing, appending, number formatting, searching and direct
 * writing into the buffer. In the editing test each step works on the result of the one before, so
 * the order of its lines matters.
 */
#include <String.h>

#include <gtest/gtest.h>

#include <stdio.h>
#include <string>


TEST(StringTest, ReplaceAllCharFromOffset)
{
	// The offset is where the search begins: 2 in "a b c" leaves the blank at index 1 alone, and
	// 99 lies past the end and changes nothing.
	struct Case {
		const char* text;
		int32 offset;
		const char* expected;
	} cases[] = {
		{"cddb query 1a2b 3", 0, "cddb+query+1a2b+3"},
		{"a b c", 2, "a b+c"},
		{"no blanks", 0, "no+blanks"},
		{"", 0, ""},
		{"  ", 0, "++"},
		{"a b", 99, "a b"},
	};
	for (const Case& c : cases) {
		BString text(c.text);
		text.ReplaceAll(' ', '+', c.offset);
		EXPECT_STREQ(c.expected, text.String()) << c.text;
	}
}


TEST(StringTest, AppendAndSetToKeepLengthsRight)
{
	BString text;
	EXPECT_STREQ("", text.String());
	EXPECT_EQ(0, text.Length());

	text << "GET "
		 << "/~cddb" << ':' << 80;
	EXPECT_STREQ("GET /~cddb:80", text.String());

	text.SetTo("abcdef", 3);
	EXPECT_STREQ("abc", text.String());
	EXPECT_EQ(3, text.Length());

	// A length past a NUL stops at the NUL.
	text.SetTo("ab\0cd", 5);
	EXPECT_EQ(2, text.Length());

	// Appending the string to itself.
	text = "xy";
	text.Append(text);
	EXPECT_STREQ("xyxy", text.String());
	// The source lies inside the string's own buffer, which may move as it grows. From "xyxy" the
	// two bytes at index 1 are "yx", giving "xyxyyx".
	text.Append(text.String() + 1, 2);
	EXPECT_STREQ("xyxyyx", text.String());

	// Growth keeps every byte.
	std::string expected;
	BString big;
	for (int i = 0; i < 5000; i++) {
		big << i;
		expected += std::to_string(i);
	}
	EXPECT_EQ(expected, big.String());
	// The numbers 0 to 4999 make 10 + 180 + 2700 + 16000 = 18890 digits.
	EXPECT_EQ((int32)expected.size(), big.Length());
}


TEST(StringTest, NumberFormatting)
{
	BString text;
	// 4000000000 does not fit a signed 32-bit integer, so it shows that the unsigned overload is
	// used; the float is expected with two decimals.
	text << (int32)-25536 << ' ' << (uint32)4000000000u << ' ' << (int64)-1
		 << ' ' << 1.5f;
	EXPECT_STREQ("-25536 4000000000 -1 1.50", text.String());
}


TEST(StringTest, CompareFindAndEdit)
{
	BString a("abc");
	EXPECT_TRUE(a == "abc");
	EXPECT_TRUE(a != "abd");
	EXPECT_TRUE(a < "abd");
	EXPECT_TRUE("abb" < a);
	EXPECT_EQ(0, a.ICompare("ABC"));
	EXPECT_EQ(0, a.Compare("abx", 2));

	BString text("one two one");
	EXPECT_EQ(0, text.FindFirst("one"));
	// Starting at 1 skips the match at 0, so the next one is at 8.
	EXPECT_EQ(8, text.FindFirst("one", 1));
	EXPECT_EQ(8, text.FindLast("one"));
	EXPECT_EQ(B_ERROR, text.FindFirst("three"));
	EXPECT_EQ(3, text.FindFirst(' '));
	EXPECT_EQ(7, text.FindLast(' '));

	text.ReplaceAll("one", "1");
	EXPECT_STREQ("1 two 1", text.String());
	text.ReplaceFirst("two", "");
	EXPECT_STREQ("1  1", text.String());
	text.Remove(1, 2);
	EXPECT_STREQ("11", text.String());
	text.Insert("-", 1);
	EXPECT_STREQ("1-1", text.String());
	text.Truncate(1);
	EXPECT_STREQ("1", text.String());
}


TEST(StringTest, LockBufferFillsInPlace)
{
	BString text("keep");
	char* buffer = text.LockBuffer(64);
	ASSERT_NE(nullptr, buffer);
	EXPECT_STREQ("keep", buffer);
	// The size is the 64 characters asked for plus one byte for the NUL.
	snprintf(buffer, 65, "%s and %d", "more", 42);
	// Without an argument the length is taken from the NUL in the buffer, here 11.
	text.UnlockBuffer();
	EXPECT_STREQ("more and 42", text.String());
	EXPECT_EQ(11, text.Length());

	BString empty;
	buffer = empty.LockBuffer(0);
	ASSERT_NE(nullptr, buffer);
	empty.UnlockBuffer(0);
	EXPECT_STREQ("", empty.String());
}
