/*
 * Pins down how MemFile splits a buffer into lines, odd endings included. The table test runs the
 * callers' loop, so its expected lists show ReadLine() and Eof() working together; the other tests
 * call ReadLine() directly to check rewinding, the private copy and reads past the end.
 */
#include "MemFile.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Reads as every caller does: the first line without asking, then one line
// for each time Eof() is false.
std::vector<std::string>
read_all(const std::string& bytes, bool* eofAtStart = nullptr)
{
	MemFile file(bytes.data(), (int)bytes.size());
	if (eofAtStart != nullptr)
		*eofAtStart = file.Eof();
	std::vector<std::string> lines;
	BString line;
	file.ReadLine(line);
	lines.push_back(line.String());
	while (!file.Eof()) {
		file.ReadLine(line);
		lines.push_back(line.String());
	}
	return lines;
}

} // namespace


TEST(MemFileTest, ReadsLinesAsTheCallersDo)
{
	// The text is 36 bytes, so the NULs fill the buffer up to 4096; they come back as one more,
	// empty line.
	std::string reply = std::string(
							"210 rock 1a2b3c4d\r\nDTITLE=X / Y\r\n.\r\n")
		+ std::string(4096 - 36, '\0');
	struct Case {
		const char* what;
		std::string bytes;
		// Eof() is already true with one byte left: "Disc\nOne\n\n" stops after 9 of its 10 bytes.
		// Text without a line end reads as an empty line.
		std::vector<std::string> lines;
	} cases[] = {
		{"LF lines", "Disc\nOne\nTwo\n", {"Disc", "One", "Two"}},
		{"final empty line never read", "Disc\nOne\n\n", {"Disc", "One"}},
		{"CR LF pairs", "A\r\nB\r\n", {"A", "B"}},
		{"lone CR swallows a byte", "A\rBC\n", {"A", "C"}},
		{"NUL-terminated reply in a large copy", reply,
			{"210 rock 1a2b3c4d", "DTITLE=X / Y", ".", ""}},
		{"last line without terminator", std::string("A\nB\0", 4), {"A", ""}},
		{"empty lines inside", "A\n\nB\n", {"A", "", "B"}},
		{"no terminator at all", "ABC", {""}},
	};
	for (const Case& c : cases)
		EXPECT_EQ(c.lines, read_all(c.bytes)) << c.what;
}


TEST(MemFileTest, EmptyCopyAndRewind)
{
	bool eof = false;
	EXPECT_EQ(std::vector<std::string>{""}, read_all("", &eof));
	EXPECT_TRUE(eof);

	const char text[] = "first\nsecond\n";
	MemFile file(text, sizeof(text) - 1);
	BString line;
	file.ReadLine(line);
	file.ReadLine(line);
	EXPECT_STREQ("second", line.String());
	file.Rewind();
	file.ReadLine(line);
	EXPECT_STREQ("first", line.String());
}


TEST(MemFileTest, KeepsItsOwnCopy)
{
	char* text = strdup("mine\nyours\n");
	MemFile file(text, (int)strlen(text));
	// Overwritten before the free, so that a MemFile still reading the caller's memory would show
	// x's.
	memset(text, 'x', strlen(text));
	free(text);
	BString line;
	file.ReadLine(line);
	EXPECT_STREQ("mine", line.String());
	// Reading past the end keeps giving empty lines.
	file.ReadLine(line);
	file.ReadLine(line);
	EXPECT_STREQ("", line.String());
	EXPECT_TRUE(file.Eof());
}
