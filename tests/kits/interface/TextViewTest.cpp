// Layout of the text view: laying out as text comes in must give the lines
// that laying out the whole text at once gives, whatever the pieces.

#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <TextView.h>

namespace {

const BRect kFrame(0, 0, 199, 299);
const BRect kTextRect(3, 3, 196, 296);


// Comparing these vectors compares both the number of lines and the byte offset at which each one
// begins.
std::vector<int32>
line_starts(const BTextView& view)
{
	std::vector<int32> starts;
	for (int32 i = 0; i < view.CountLines(); i++)
		starts.push_back(view.OffsetAt(i));
	return starts;
}


// The reference layout. It must use the same frame and text rectangle as the views it is compared
// with, or the lines would wrap at another width.
std::vector<int32>
layout_at_once(const std::string& text)
{
	BTextView view(kFrame, "whole", kTextRect, B_FOLLOW_ALL_SIDES, 0);
	view.SetText(text.data(), text.size());
	return line_starts(view);
}


struct LayoutCase {
	const char* name;
	std::string text;
	size_t piece; // appended this many bytes at a time
};


// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LayoutCase.
void
PrintTo(const LayoutCase& c, std::ostream* os)
{
	*os << c.name;
}


class IncrementalLayoutTest : public ::testing::TestWithParam<LayoutCase> { };


TEST_P(IncrementalLayoutTest, AppendingGivesTheLinesOfTheWholeText)
{
	const LayoutCase& c = GetParam();
	BTextView view(kFrame, "pieces", kTextRect, B_FOLLOW_ALL_SIDES, 0);
	// The step counts bytes, not characters, and must not be 0 or the loop would never end. In
	// "multibyte_split" the third piece of 5 bytes ends after two of the euro sign's three bytes;
	// the last one comes with the fourth piece.
	for (size_t at = 0; at < c.text.size(); at += c.piece) {
		std::string piece = c.text.substr(at, c.piece);
		view.Insert(piece.data(), piece.size());
	}
	// None of the texts holds a zero byte, so comparing with a C string covers the whole text,
	// invalid UTF-8 included.
	EXPECT_EQ(c.text, view.Text());
	EXPECT_EQ(layout_at_once(c.text), line_starts(view));
}


std::string
repeated(const std::string& text, int times)
{
	std::string result;
	for (int i = 0; i < times; i++)
		result += text;
	return result;
}


INSTANTIATE_TEST_SUITE_P(Pieces, IncrementalLayoutTest,
	::testing::Values(LayoutCase{"lines",
						  repeated("Reading disc 7a0b5e09 from the server, "
								   "please wait.\n",
							  20),
						  53},
		LayoutCase{"words_cut",
			repeated("one two three four five six seven ", 30), 7},
		LayoutCase{"byte_by_byte",
			repeated("short words wrap at the edge ", 10), 1},
		LayoutCase{"long_word", std::string(500, 'm') + " tail\n", 13},
		LayoutCase{"blanks", "start" + std::string(300, ' ') + "end\n", 17},
		LayoutCase{"newlines", "\n\n\nx\n\n" + repeated("a b\n", 40), 3},
		LayoutCase{"multibyte_split",
			repeated("caf\xc3\xa9 na\xc3\xafve "
					 "\xe2\x82\xac\xf0\x9f\x8e\xb5 ",
				25),
			5},
		LayoutCase{"invalid_utf8",
			repeated("ok \xff\xfe \xc3 \xe2\x82 "
					 "\xf0\x9f bad ",
				30),
			4}),
	[](const ::testing::TestParamInfo<LayoutCase>& info) {
		// The name becomes part of the test's name, so it must be unique and made of letters,
		// digits and underscores.
		return std::string(info.param.name);
	});


TEST(TextViewTest, EditingInTheMiddleGivesTheLinesOfTheWholeText)
{
	std::string text = repeated("The quick brown fox jumps over the dog. ", 20);
	BTextView view(kFrame, "edit", kTextRect, B_FOLLOW_ALL_SIDES, 0);
	view.SetText(text.c_str());

	// Each sentence is 40 bytes long, so offset 57 falls inside the second "fox", in the middle of
	// a word.
	view.Insert(57, "inserted words here ", 20);
	text.insert(57, "inserted words here ");
	EXPECT_EQ(layout_at_once(text), line_starts(view));

	// Delete() takes an end offset where erase() takes a count: 130 - 10 = 120.
	view.Delete(10, 130);
	text.erase(10, 120);
	EXPECT_EQ(text, view.Text());
	EXPECT_EQ(layout_at_once(text), line_starts(view));
}


TEST(TextViewTest, WrapsAtTheTextRectangleWidth)
{
	std::string text = repeated("wrap these words at the edge ", 20);
	BTextView view(kFrame, "wrap", kTextRect, B_FOLLOW_ALL_SIDES, 0);
	view.SetText(text.c_str());
	int32 wide = view.CountLines();
	ASSERT_GT(wide, 1);
	for (int32 line = 0; line < view.CountLines(); line++) {
		int32 start = view.OffsetAt(line);
		int32 end = view.OffsetAt(line + 1);
		// Blanks at the end of a line may hang over the edge, so they are left out of the measured
		// width.
		while (end > start && text[end - 1] == ' ')
			end--;
		EXPECT_LE(view.StringWidth(text.data() + start, end - start),
			kTextRect.Width())
			<< "line " << line;
	}

	// The width drops from 193 to 93, so the same text needs more lines.
	view.SetTextRect(BRect(3, 3, 96, 296));
	EXPECT_GT(view.CountLines(), wide);
	view.SetWordWrap(false);
	// The text holds no newline, so without wrapping nothing breaks it.
	EXPECT_EQ(1, view.CountLines());
}


TEST(TextViewTest, TypingAndDraggingChangeOnlyWhatIsAllowed)
{
	struct Case {
		bool editable;
		bool selectable;
		const char* textAfterTyping;
		int32 selectionAfterDrag;
	};
	const Case cases[] = {
		{false, false, "fixed text", 0},
		{true, true, "fixed textab", 5},
		{false, true, "fixed text", 5},
	};
	for (const Case& c : cases) {
		BTextView view(kFrame, "input", kTextRect, B_FOLLOW_ALL_SIDES, 0);
		view.SetText("fixed text");
		// Offset 10 is the end of "fixed text", which is why typed letters are expected after it.
		view.Select(10, 10);
		view.MakeEditable(c.editable);
		view.MakeSelectable(c.selectable);
		view.KeyDown("a", 1);
		view.KeyDown("b", 1);
		EXPECT_STREQ(c.textAfterTyping, view.Text());

		BPoint start = view.PointAt(0);
		BPoint end = view.PointAt(5);
		float height = view.LineHeight();
		// Clears the selection so that what is measured below comes from the drag alone.
		view.Select(0, 0);
		// One pixel right and half a line down puts the press inside the first character.
		view.MouseDown(start + BPoint(1, height / 2));
		view.MouseMoved(end + BPoint(0, height / 2), B_INSIDE_VIEW, nullptr);
		view.MouseUp(end + BPoint(0, height / 2));
		int32 from, to;
		view.GetSelection(&from, &to);
		EXPECT_EQ(c.selectionAfterDrag, to - from)
			<< "editable " << c.editable << " selectable " << c.selectable;
	}
}

} // namespace
