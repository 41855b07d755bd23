// What the tools print of names and titles: control characters and broken
// UTF-8 replaced, everything else as it was.

#include <gtest/gtest.h>

#include "host/TerminalText.h"


TEST(TerminalTextTest, ReplacesWhatATerminalWouldObey)
{
	// Some literals are split because a hex escape takes in every hex digit after it, so "\x9b2J"
	// would not compile as the intended byte.
	struct {
		const char* name;
		const char* text;
		const char* printed;
	} cases[] = {
		{"plain", "Artist / Album", "Artist / Album"},
		{"line feeds and tabs stay", "One\n\tTwo\n", "One\n\tTwo\n"},
		{"escape sequence", "\x1b[2JRed\x1b]0;title\x07", "?[2JRed?]0;title?"},
		{"bell, backspace, carriage return",
			"a\x07"
			"b\x08"
			"c\rd",
			"a?b?c?d"},
		{"delete", "x\x7fy", "x?y"},
		{"C1 control sequence introducer",
			"a\xc2\x9b"
			"2Jb",
			"a?2Jb"},
		{"C1 range ends", "\xc2\x80\xc2\x9f\xc2\xa0", "??\xc2\xa0"},
		{"UTF-8 stays", "Caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb5",
			"Caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb5"},
		{"a raw C1 byte",
			"a\x9b"
			"2J",
			"a?2J"},
		{"overlong and cut sequences", "\xc0\x9b|\xe2\x82|\xed\xa0\x80",
			"??|??|???"},
		{"a sequence cut by the end", "x\xe2\x82", "x??"},
		{"a replacement character of its own stays", "\xef\xbf\xbd",
			"\xef\xbf\xbd"},
		{"empty", "", ""},
	};
	for (const auto& test : cases) {
		// EXPECT lets the remaining rows run after a mismatch, and the name tells which row
		// failed.
		EXPECT_EQ(host_printable_text(test.text), test.printed) << test.name;
	}
}
