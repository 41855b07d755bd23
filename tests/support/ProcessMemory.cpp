/*
 * Looks up one line of /proc/self/status by its key for each figure.
 */
#include "ProcessMemory.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>


namespace {

// A "Key:   value kB" line of the process's status.
double
status_kilobytes(const char* key)
{
	FILE* file = fopen("/proc/self/status", "r");
	if (file == NULL)
		return -1;
	char line[256];
	double value = -1;
	size_t length = strlen(key);
	while (fgets(line, sizeof(line), file) != NULL) {
		if (strncmp(line, key, length) == 0 && line[length] == ':') {
			// For "VmRSS:   1234 kB" atof() skips the blanks and stops at the unit, giving 1234.
			// The colon test keeps a key from matching a longer one.
			value = atof(line + length + 1);
			break;
		}
	}
	fclose(file);
	return value;
}

} // namespace


double
resident_kilobytes()
{
	return status_kilobytes("VmRSS");
}


double
peak_resident_kilobytes()
{
	return status_kilobytes("VmHWM");
}
