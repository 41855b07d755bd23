#ifndef TRACK_NAMES_H
#define TRACK_NAMES_H

#include <String.h>

// The longest name that a file system takes, in bytes.
const int32 kMaxNameLength = 255;

// Splits a disc title "artist / album" at its first '/': the artist without
// the white space at its end, the album without the white space after the
// '/' and with any further '/' as '.', so that it cannot make a file name a
// path. A title without '/' gives the whole title as both artist and album;
// one that begins with '/' gives an empty artist.
void split_disc_title(const char* title, BString& artist, BString& album);

// The disc title with every '/' as '-', cut to a name's length.
BString volume_name(const char* title);

// The name that a second, third ... volume of the same name gets, as the
// CD file system numbers its volumes: "name 2", "name 3" ..., the name cut
// so that the whole fits a name's length.
BString numbered_volume_name(const BString& name, int32 number);

// A track's new file name: the format with "%t" (the title with '.' for
// '/'), "%a", "%b" and "%n" (the number, at least two digits) replaced in
// this order, each on the text made so far; an empty format counts as "%t".
// The result is a name, never a path: any '/' that the format brought in
// becomes '.' as well. Cut to a name's length.
BString track_file_name(const char* format, const char* title,
	const BString& artist, const BString& album, int32 number);

// Cuts a name to at most kMaxNameLength bytes without splitting a UTF-8
// character.
void cut_to_name_length(BString& name);

// Whether a name can be given to an entry in a folder: not empty, not "."
// or "..", without '/'.
bool is_entry_name(const BString& name);

#endif
