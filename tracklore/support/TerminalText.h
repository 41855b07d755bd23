#ifndef TERMINAL_TEXT_H
#define TERMINAL_TEXT_H

#include <String.h>

// Text as a tool prints it to a terminal: titles come from the CDDB server,
// and a terminal obeys the control characters in what it is given (ESC
// starts a command, so does the C1 control U+009B). Every control
// character but the line feed and the tab (C0, DEL, C1), and every byte
// that is not part of well-formed UTF-8, becomes '?'.
BString printable_text(const char* text);

#endif
