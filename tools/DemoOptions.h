#ifndef DEMO_OPTIONS_H
#define DEMO_OPTIONS_H

// The options that the window demos share.

#include <errno.h>
#include <stdlib.h>

#include <cmath>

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

#endif
