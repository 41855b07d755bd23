#ifndef DEMO_OPTIONS_H
#define DEMO_OPTIONS_H

// The options and the report that the window demos share.

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>

#include <cmath>

#include <Errors.h>

#include "interface/WindowPrivate.h"

// The longest --stay: a day (0 stays until the window is closed).
const double kMaxStay = 86400;


// A finite number of seconds from 0 to kMaxStay.
inline bool
parse_stay(const char* text, double* stay)
{
	errno = 0;
	char* end = NULL;
	double value = strtod(text, &end);
	if (end == text || *end != '\0' || errno != 0 || !std::isfinite(value)
		|| value < 0 || value > kMaxStay)
		return false;
	*stay = value;
	return true;
}


// Says where the window is shown and, given a path, saves a picture of it
// there. Gives the demo's exit status so far: 1 when the picture could not
// be written.
inline int
report_shown(BWindow* window, const char* png)
{
	// A window that has gone has nothing to show.
	(void)BPrivate::WindowPrivate::Flush(window);
	printf("shown on %s\n", BPrivate::WindowPrivate::DisplayName());
	fflush(stdout);

	if (png == NULL)
		return 0;
	status_t result = BPrivate::WindowPrivate::SavePNG(window, png);
	if (result != B_OK) {
		fprintf(stderr, "cannot write %s: %s\n", png, strerror_status(result));
		return 1;
	}
	printf("saved %s\n", png);
	return 0;
}

#endif
