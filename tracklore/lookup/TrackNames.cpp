/*
 * Turns disc and track titles into volume and file names, keeping no state between calls.
 * split_disc_title yields the artist and album that track_file_name puts into the format. Slashes
 * are replaced byte for byte and the length cut comes last, once all text is in. A result can
 * still be empty or ".", which is_entry_name detects.
 */
#include "TrackNames.h"

#include <stdio.h>
#include <string.h>

#include "SettingsDefaults.h"


namespace {

bool
is_white_space(char c)
{
	return c == ' ' || c == '\t';
}


// Cuts text to at most length bytes without splitting a UTF-8 character.
void
cut_to_length(BString& text, int32 length)
{
	if (text.Length() <= length)
		return;
	// Back off over continuation bytes to the start of the character that
	// the cut would split.
	while (length > 0 && ((unsigned char)text.ByteAt(length) & 0xc0) == 0x80)
		length--;
	// The byte at length is the first one dropped. With a limit of 255 and a two-byte character at
	// 254 and 255, length falls to 254 and the whole character goes.
	text.Truncate(length);
}

} // namespace


void
split_disc_title(const char* title, BString& artist, BString& album)
{
	const char* slash = strchr(title, '/');
	if (slash == NULL) {
		artist = title;
		album = title;
		return;
	}

	const char* end = slash;
	while (end > title && is_white_space(end[-1]))
		end--;
	artist.SetTo(title, end - title);

	const char* start = slash + 1;
	while (is_white_space(*start))
		start++;
	album = start;
	album.ReplaceAll('/', '.');
}


BString
volume_name(const char* title)
{
	BString name(title);
	name.ReplaceAll('/', '-');
	cut_to_name_length(name);
	return name;
}


BString
track_file_name(const char* format, const char* title, const BString& artist,
	const BString& album, int32 number)
{
	BString trackTitle(title);
	trackTitle.ReplaceAll('/', '.');
	char numberText[16];
	snprintf(numberText, sizeof(numberText), "%02d", (int)number);

	BString name(
		format != NULL && format[0] != '\0' ? format : kDefaultFileNameFormat);
	// Inserted text is searched by the later steps: "%n %t" with title "Take %a", artist "X" and
	// number 3 ends as "03 Take X".
	name.ReplaceAll("%t", trackTitle.String());
	name.ReplaceAll("%a", artist.String());
	name.ReplaceAll("%b", album.String());
	name.ReplaceAll("%n", numberText);
	name.ReplaceAll('/', '.');
	cut_to_name_length(name);
	return name;
}


BString
numbered_volume_name(const BString& name, int32 number)
{
	char suffix[16];
	snprintf(suffix, sizeof(suffix), " %d", (int)number);
	BString numbered(name);
	// The suffix " 2" leaves 253 bytes for the name, " 1000" leaves 250.
	cut_to_length(numbered, kMaxNameLength - (int32)strlen(suffix));
	numbered << suffix;
	return numbered;
}


void
cut_to_name_length(BString& name)
{
	cut_to_length(name, kMaxNameLength);
}


bool
is_entry_name(const BString& name)
{
	return name.Length() > 0 && name != "." && name != ".."
		&& name.FindFirst('/') < 0;
}
