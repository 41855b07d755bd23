/*
 * Walks the text one decoded character at a time, copying or masking each.
 */
#include "host/TerminalText.h"

#include <string.h>

#include "host/Utf8.h"


std::string
host_printable_text(const char* text)
{
	std::string printable;
	int32 left = (int32)strlen(text);
	while (left > 0) {
		int32 bytes;
		uint32 code = BPrivate::utf8_decode(text, left, &bytes);
		// A real U+FFFD in the text takes three bytes and is kept.
		bool broken = code == BPrivate::kReplacementCharacter && bytes == 1;
		bool control = (code < 0x20 && code != '\n' && code != '\t')
			|| (code >= 0x7f && code <= 0x9f);
		if (broken || control)
			printable += '?';
		else
			printable.append(text, bytes);
		text += bytes;
		left -= bytes;
	}
	return printable;
}
