// consoledemo [--lines N] [--png FILE] [--stay SECONDS]
//
// Opens the console window hidden and then shows it, as the lookup looper
// and its "Console ..." menu item do, prints lines to it, and waits until
// the display shows them. With --png it writes the window's pixels to a
// file; with --stay it keeps the window open that long (0: until it is
// closed from the window manager and the process is interrupted).

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <Errors.h>
#include <OS.h>

#include "ConsoleWindow.h"
#include "DemoOptions.h"


namespace {

const long kMaxLines = 100000;


int
usage(const char* program)
{
	fprintf(stderr, "usage: %s [--lines N] [--png FILE] [--stay SECONDS]\n",
		program);
	return 2;
}


// A whole decimal number from 0 to kMaxLines.
bool
parse_lines(const char* text, int* lines)
{
	errno = 0;
	char* end = NULL;
	long value = strtol(text, &end, 10);
	if (end == text || *end != '\0' || errno != 0 || value < 0
		|| value > kMaxLines)
		return false;
	*lines = (int)value;
	return true;
}


} // namespace


int
main(int argc, char** argv)
{
	int lines = 40;
	const char* png = NULL;
	double stay = -1;
	for (int i = 1; i < argc; i++) {
		const char* option = argv[i];
		if (i + 1 >= argc)
			return usage(argv[0]);
		const char* value = argv[++i];
		if (strcmp(option, "--lines") == 0) {
			if (!parse_lines(value, &lines)) {
				fprintf(stderr,
					"%s: --lines takes a whole number from 0 to "
					"%ld, not \"%s\"\n",
					argv[0], kMaxLines, value);
				return 2;
			}
		} else if (strcmp(option, "--png") == 0)
			png = value;
		else if (strcmp(option, "--stay") == 0) {
			if (!parse_stay(value, &stay)) {
				fprintf(stderr,
					"%s: --stay takes seconds from 0 to %g, not "
					"\"%s\"\n",
					argv[0], kMaxStay, value);
				return 2;
			}
		} else
			return usage(argv[0]);
	}

	ConsoleWindow* console = new ConsoleWindow(BRect(300, 300, 600, 600));
	console->Hide();
	console->Show();

	for (int i = 1; i <= lines; i++) {
		console->Print("Line %d: looking up disc %08x on the server, "
					   "then renaming its tracks after the chosen format.\n",
			i, 0x7a0b5e09 + i);
	}

	if (console->Lock()) {
		if (console->IsHidden())
			console->Show();
		console->Unlock();
	}
	int status = report_shown(console, png);
	// A pause cut short ends the demo sooner.
	if (stay > 0)
		(void)snooze(bigtime_t(stay * 1000000));
	else if (stay == 0) {
		for (;;)
			(void)snooze(1000000);
	}

	console->Lock();
	console->RealQuit();
	return status;
}
