#ifndef DISC_RECORD_H
#define DISC_RECORD_H

#include <List.h>
#include <String.h>

// The titles of a disc record as the answer to "cddb read" carries them: the
// disc title (DTITLE) and the track titles (TTITLE0, TTITLE1, ...) in the
// order of their lines. A value that the record continues on following
// lines of the same keyword is joined into one title, and every title is
// UTF-8 (a value that is not is read as ISO-8859-1, what servers send below
// protocol level 6).
class DiscRecord {
public:
	// Reads at most the first kReplySize bytes of a reply, up to its NUL.
	DiscRecord(const char* reply);
	~DiscRecord();

	// B_OK when the reply's status line carries 210, B_ERROR otherwise.
	status_t InitCheck() const;

	int32 CountTitles() const;
	const BString& TitleAt(int32 index) const;
	// Whether the title at index is a disc title (DTITLE) rather than a
	// track title.
	bool IsDiscTitle(int32 index) const;

	// Whether any title holds a character: a record without one names
	// nothing.
	bool HasTitles() const;

	// The record file's and the CD Player file's text: every title followed
	// by LF.
	BString Text() const;

private:
	DiscRecord(const DiscRecord&) = delete;
	DiscRecord& operator=(const DiscRecord&) = delete;

	struct title;

	status_t fStatus;
	BList fTitles;
};

// Whether the bytes are well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF).
bool is_valid_utf8(const char* text, int32 length);

// Makes a text UTF-8: kept as it is when it already is, otherwise read as
// ISO-8859-1.
BString utf8_from_latin1(const BString& text);

#endif
