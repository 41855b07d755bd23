#include "TerminalText.h"


namespace {

// The length of the well-formed UTF-8 sequence at text (no overlong forms,
// no surrogates, nothing above U+10FFFF) and its code point; 0 when the
// bytes there are none.
int32
utf8_sequence(const unsigned char* text, uint32* _code)
{
	int32 count;
	uint32 code;
	if (*text >= 0xc2 && *text <= 0xdf) {
		count = 2;
		code = *text & 0x1f;
	} else if (*text >= 0xe0 && *text <= 0xef) {
		count = 3;
		code = *text & 0x0f;
	} else if (*text >= 0xf0 && *text <= 0xf4) {
		count = 4;
		code = *text & 0x07;
	} else
		return 0;
	for (int32 i = 1; i < count; i++) {
		// A NUL ends the text, and is no continuation byte either.
		if ((text[i] & 0xc0) != 0x80)
			return 0;
		code = (code << 6) | (text[i] & 0x3f);
	}
	if ((count == 3 && code < 0x800) || (count == 4 && code < 0x10000)
		|| code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) {
		return 0;
	}
	*_code = code;
	return count;
}

}	// namespace


BString
printable_text(const char* text)
{
	BString printable;
	const unsigned char* c = (const unsigned char*)text;
	while (*c != '\0') {
		if (*c < 0x80) {
			bool control = (*c < 0x20 && *c != '\n' && *c != '\t') || *c == 0x7f;
			printable += control ? '?' : (char)*c;
			c++;
			continue;
		}
		uint32 code = 0;
		int32 count = utf8_sequence(c, &code);
		if (count == 0 || (code >= 0x80 && code <= 0x9f)) {
			printable += '?';
			c += count > 0 ? count : 1;
			continue;
		}
		printable.Append((const char*)c, count);
		c += count;
	}
	return printable;
}
