/*
 * Creates the one display that callers share, under call_once, so threads racing on the first call
 * wait and get the same pointer.
 */
#include "host/Display.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <mutex>

namespace BPrivate {


Display*
Display::Default()
{
	static std::once_flag once;
	static Display* display = NULL;
	std::call_once(once, [] {
		const char* choice = getenv("TL_DISPLAY");
		const char* name = getenv("DISPLAY");
		bool offscreen = choice != NULL && strcmp(choice, "offscreen") == 0;
		if (!offscreen && name != NULL && name[0] != '\0') {
			display = create_x11_display(name);
			if (display == NULL) {
				fprintf(stderr,
					"cannot open the X display \"%s\"; "
					"windows are drawn offscreen\n",
					name);
			}
		}
		// Also reached when the X display failed to open, so a failure there is not final.
		if (display == NULL)
			display = create_offscreen_display();
	});
	return display;
}

} // namespace BPrivate
