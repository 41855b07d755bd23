#ifndef VIEW_NAMES_H
#define VIEW_NAMES_H

// The names by which the windows' views are found again (FindView).

// The console window's text and the scroll view around it.
const char* const kConsoleTextView = "str";
const char* const kConsoleScrollView = "ScrollView";

#endif
