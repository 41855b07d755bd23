#ifndef CDDB_HTTP_H
#define CDDB_HTTP_H

#include <String.h>

// Reading the HTTP part of the server's answer: its status line and header
// block, which come before the CDDB text.

// The status of an answer that begins with an HTTP status line
// ("HTTP/1.0 429 Too Many Requests"): code 429 and text "429 Too Many
// Requests" (control characters shown as '?'); a line without a reason
// phrase gives the code alone. False when the answer does not begin with a
// status line of three digits.
bool read_http_status(const char* answer, int* code, BString* text);

// Whether the answer begins with "HTTP/", and so has a header block to be
// removed before the CDDB text.
bool is_http_answer(const char* answer);

// Where the text after the header block begins: after its first empty CR LF
// line. NULL when the header block does not end within the text.
const char* http_body(const char* answer);

// Whether the header block ends within the text (http_body finds it).
bool has_header_end(const char* answer);

// The value of the first header line of that name (case-insensitive) in the
// header block, without the blanks around it; false when there is none.
bool find_http_header(const char* answer, const char* name, BString* value);

#endif
