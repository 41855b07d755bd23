// consoledemo [--lines N] [--png FILE] [--stay SECONDS]
//
// Opens the console window hidden and then shows it, as the lookup looper
// and its "Console ..." menu item do, prints lines to it, and waits until
// the display shows them. With --png it writes the window's pixels to a
// file; with --stay it keeps the window open that long (0: until it is
// closed from the window manager and the process is interrupted).

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <OS.h>

#include "ConsoleWindow.h"
#include "interface/WindowPrivate.h"


int
main(int argc, char** argv)
{
	int lines = 40;
	const char* png = NULL;
	double stay = -1;
	for (int i = 1; i < argc; i++) {
		if (strcmp(argv[i], "--lines") == 0 && i + 1 < argc)
			lines = atoi(argv[++i]);
		else if (strcmp(argv[i], "--png") == 0 && i + 1 < argc)
			png = argv[++i];
		else if (strcmp(argv[i], "--stay") == 0 && i + 1 < argc)
			stay = atof(argv[++i]);
		else {
			fprintf(stderr,
				"usage: %s [--lines N] [--png FILE] "
				"[--stay SECONDS]\n",
				argv[0]);
			return 2;
		}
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
	// A window that has gone has nothing to show.
	(void)BPrivate::WindowPrivate::Flush(console);
	printf("shown on %s\n", BPrivate::WindowPrivate::DisplayName());
	fflush(stdout);

	int status = 0;
	if (png != NULL) {
		status_t result = BPrivate::WindowPrivate::SavePNG(console, png);
		if (result != B_OK) {
			fprintf(stderr, "cannot write %s: %s\n", png, strerror(result));
			status = 1;
		} else
			printf("saved %s\n", png);
	}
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
