#ifndef HOST_UTF8_H
#define HOST_UTF8_H

#include <SupportDefs.h>

namespace BPrivate {

// The replacement character that a byte which starts no valid UTF-8
// sequence stands for.
static const uint32 kReplacementCharacter = 0xfffd;

// Decodes the character at text[0], where `length` bytes remain (at least
// 1), and stores how many bytes it takes. A malformed, overlong or cut
// sequence counts as one byte showing U+FFFD, so that any bytes can be laid
// out and drawn.
inline uint32
utf8_decode(const char* text, int32 length, int32* bytes)
{
	const uint8* s = (const uint8*)text;
	uint8 lead = s[0];
	*bytes = 1;
	if (lead < 0x80)
		return lead;
	int32 count;
	uint32 code;
	uint32 minimum;
	if (lead >= 0xc2 && lead <= 0xdf) {
		count = 2;
		code = lead & 0x1f;
		minimum = 0x80;
	} else if (lead >= 0xe0 && lead <= 0xef) {
		count = 3;
		code = lead & 0x0f;
		minimum = 0x800;
	} else if (lead >= 0xf0 && lead <= 0xf4) {
		count = 4;
		code = lead & 0x07;
		minimum = 0x10000;
	} else
		return kReplacementCharacter;
	if (length < count)
		return kReplacementCharacter;
	for (int32 i = 1; i < count; i++) {
		if ((s[i] & 0xc0) != 0x80)
			return kReplacementCharacter;
		code = (code << 6) | (s[i] & 0x3f);
	}
	if (code < minimum || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
		return kReplacementCharacter;
	*bytes = count;
	return code;
}

} // namespace BPrivate

#endif
