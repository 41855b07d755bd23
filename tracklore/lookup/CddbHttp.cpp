/*
 * Parses the HTTP head of an answer held as NUL-terminated text, without changing it. The
 * functions walk it with CDDBLooper::ReadLine, which returns the line buffer itself when there is
 * no line to read; that pointer comparison ends each walk.
 */
#include "CddbHttp.h"

#include <string.h>
#include <strings.h>

#include "CDDBLooper.h"
#include "CddbBuffers.h"


namespace {

// Copies the next line without its CR; false when there is none, or at the
// empty line that ends the header block.
bool
next_header_line(const char*& position, char* line)
{
	const char* next = CDDBLooper::ReadLine(position, line);
	if (next == line)
		return false;
	position = next;
	size_t length = strlen(line);
	// The empty CR LF line arrives as a lone CR and becomes empty here, which gives false.
	if (length > 0 && line[length - 1] == '\r')
		line[--length] = '\0';
	return length > 0;
}

} // namespace


bool
is_http_answer(const char* answer)
{
	return strncmp(answer, "HTTP/", 5) == 0;
}


bool
read_http_status(const char* answer, int* code, BString* text)
{
	char line[kLineSize];
	const char* position = answer;
	if (!is_http_answer(answer) || !next_header_line(position, line))
		return false;
	const char* number = strchr(line, ' ');
	if (number == NULL)
		return false;
	while (*number == ' ')
		number++;
	for (int i = 0; i < 3; i++) {
		if (number[i] < '0' || number[i] > '9')
			return false;
	}
	// A fourth digit is refused: "2000" is not read as 200.
	if (number[3] != '\0' && number[3] != ' ')
		return false;
	*code = (number[0] - '0') * 100 + (number[1] - '0') * 10
		+ (number[2] - '0');
	text->SetTo(number);
	char* bytes = text->LockBuffer(text->Length());
	for (char* c = bytes; *c != '\0'; c++) {
		// The cast keeps bytes from 0x80 up, as in UTF-8 text, from counting as negative and
		// turning into '?'.
		if ((unsigned char)*c < ' ' || *c == 0x7f)
			*c = '?';
	}
	text->UnlockBuffer();
	return true;
}


const char*
http_body(const char* answer)
{
	char line[kLineSize];
	const char* position = answer;
	while (true) {
		const char* next = CDDBLooper::ReadLine(position, line);
		if (next == line)
			return NULL;
		// Compared with the CR still on, since ReadLine removes only the LF.
		if (strcmp(line, "\r") == 0)
			return next;
		position = next;
	}
}


bool
has_header_end(const char* answer)
{
	return http_body(answer) != NULL;
}


bool
find_http_header(const char* answer, const char* name, BString* value)
{
	char line[kLineSize];
	const char* position = answer;
	size_t nameLength = strlen(name);
	// The status line is no header.
	if (!next_header_line(position, line))
		return false;
	while (next_header_line(position, line)) {
		// A match means the line has at least nameLength characters, so the index below stays
		// inside it; the colon test keeps "Via" from matching "Viaduct: x".
		if (strncasecmp(line, name, nameLength) != 0
			|| line[nameLength] != ':') {
			continue;
		}
		const char* start = line + nameLength + 1;
		while (*start == ' ' || *start == '\t')
			start++;
		const char* end = start + strlen(start);
		// Stops at start, so a header with only blanks gives an empty value and still counts as
		// found.
		while (end > start && (end[-1] == ' ' || end[-1] == '\t'))
			end--;
		value->SetTo(start, (int32)(end - start));
		return true;
	}
	return false;
}
