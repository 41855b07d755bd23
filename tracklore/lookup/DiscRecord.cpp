/*
 * Turns a reply into a list of titles. The constructor checks the status line, gathers the title
 * lines in one pass and converts the finished values in a second. The other methods work on that
 * list, which stays empty when the status is not 210.
 */
#include "DiscRecord.h"

#include <stdlib.h>
#include <string.h>

#include "CddbBuffers.h"
#include "MemFile.h"


struct DiscRecord::title {
	BString keyword;
	BString value;
};


namespace {

bool
is_title_keyword(const BString& keyword)
{
	// DTITLE must match whole, TTITLE only by its first six characters, so that TTITLE0 and
	// TTITLE12 both pass.
	return keyword == "DTITLE" || keyword.Compare("TTITLE", 6) == 0;
}


// A decimal number at the start of a line, as the status of a reply: blanks
// skipped, an optional sign; no number reads as 0.
int32
leading_number(const BString& line)
{
	const char* c = line.String();
	while (*c == ' ' || *c == '\t')
		c++;
	bool negative = *c == '-';
	if (*c == '-' || *c == '+')
		c++;
	int64 value = 0;
	for (; *c >= '0' && *c <= '9'; c++) {
		if (value < 1000000000)
			value = value * 10 + (*c - '0');
	}
	return (int32)(negative ? -value : value);
}

} // namespace


DiscRecord::DiscRecord(const char* reply) :
	fStatus(B_ERROR)
{
	// The reply buffer's text ends at its NUL or after kReplySize bytes; the
	// reader keeps the NUL as the end of its text.
	size_t length = strnlen(reply, kReplySize);
	MemFile reader(reply,
		length < (size_t)kReplySize ? (int)length + 1 : (int)length);

	BString line;
	reader.ReadLine(line);
	if (leading_number(line) != 210)
		return;
	fStatus = B_OK;

	bool previousWasTitle = false;
	while (!reader.Eof()) {
		reader.ReadLine(line);
		BString keyword;
		BString value;
		// Only the first '=' divides the line, so a value may hold more of them.
		int32 equals = line.FindFirst('=');
		if (equals < 0)
			keyword = line;
		else {
			line.CopyInto(keyword, 0, equals);
			line.CopyInto(value, equals + 1, line.Length() - equals - 1);
		}

		if (!is_title_keyword(keyword)) {
			previousWasTitle = false;
			continue;
		}
		// Only adjacent lines are joined: "TTITLE0=Long " and "TTITLE0=name" give "Long name", but
		// any other line between them makes two titles.
		title* last = previousWasTitle ? (title*)fTitles.LastItem() : NULL;
		if (last != NULL && last->keyword == keyword) {
			// A continued value: the pieces are joined as they stand.
			last->value << value;
		} else {
			title* entry = new title;
			entry->keyword = keyword;
			entry->value = value;
			fTitles.AddItem(entry);
		}
		previousWasTitle = true;
	}

	// Converted only once joined, because a UTF-8 character may be split between two lines and
	// neither half would pass as valid alone.
	for (int32 i = 0; i < fTitles.CountItems(); i++) {
		title* entry = (title*)fTitles.ItemAt(i);
		entry->value = utf8_from_latin1(entry->value);
	}
}


DiscRecord::~DiscRecord()
{
	// BList does not own what its pointers refer to.
	for (int32 i = 0; i < fTitles.CountItems(); i++)
		delete (title*)fTitles.ItemAt(i);
}


status_t
DiscRecord::InitCheck() const
{
	return fStatus;
}


int32
DiscRecord::CountTitles() const
{
	return fTitles.CountItems();
}


const BString&
DiscRecord::TitleAt(int32 index) const
{
	// The index must lie between 0 and CountTitles() - 1.
	return ((title*)fTitles.ItemAt(index))->value;
}


bool
DiscRecord::IsDiscTitle(int32 index) const
{
	return ((title*)fTitles.ItemAt(index))->keyword == "DTITLE";
}


bool
DiscRecord::HasTitles() const
{
	for (int32 i = 0; i < fTitles.CountItems(); i++) {
		if (TitleAt(i).Length() > 0)
			return true;
	}
	return false;
}


BString
DiscRecord::Text() const
{
	BString text;
	for (int32 i = 0; i < fTitles.CountItems(); i++)
		text << ((title*)fTitles.ItemAt(i))->value << "\n";
	return text;
}


bool
is_valid_utf8(const char* text, int32 length)
{
	const unsigned char* c = (const unsigned char*)text;
	const unsigned char* end = c + length;
	while (c < end) {
		if (*c < 0x80) {
			c++;
			continue;
		}
		int32 count;
		uint32 code;
		// 0xc0 and 0xc1 could only begin overlong forms, so two-byte sequences start at 0xc2.
		if (*c >= 0xc2 && *c <= 0xdf) {
			count = 1;
			code = *c & 0x1f;
		} else if (*c >= 0xe0 && *c <= 0xef) {
			count = 2;
			code = *c & 0x0f;
		} else if (*c >= 0xf0 && *c <= 0xf4) {
			count = 3;
			code = *c & 0x07;
		} else
			return false;
		// The lead byte and its count following bytes must all lie before end.
		if (end - c <= count)
			return false;
		for (int32 i = 1; i <= count; i++) {
			if ((c[i] & 0xc0) != 0x80)
				return false;
			code = (code << 6) | (c[i] & 0x3f);
		}
		if ((count == 2 && code < 0x800) || (count == 3 && code < 0x10000)
			|| code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) {
			return false;
		}
		c += count + 1;
	}
	return true;
}


BString
utf8_from_latin1(const BString& text)
{
	if (is_valid_utf8(text.String(), text.Length()))
		return text;
	BString converted;
	for (int32 i = 0; i < text.Length(); i++) {
		unsigned char c = (unsigned char)text.ByteAt(i);
		if (c < 0x80)
			converted += (char)c;
		else {
			// One Latin-1 byte becomes two: 0xe9 gives 0xc3 0xa9.
			converted += (char)(0xc0 | (c >> 6));
			converted += (char)(0x80 | (c & 0x3f));
		}
	}
	return converted;
}
