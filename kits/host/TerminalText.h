#ifndef HOST_TERMINAL_TEXT_H
#define HOST_TERMINAL_TEXT_H

#include <string>

// Text as a tool prints it to a terminal. A terminal obeys the control
// characters in what it is given (ESC starts a command, so does the C1
// control U+009B), and names and titles come from outside: every control
// character but the line feed and the tab (C0, DEL, C1), and every byte
// that is not part of well-formed UTF-8, becomes '?'.
std::string host_printable_text(const char* text);

#endif
