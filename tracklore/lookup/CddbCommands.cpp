/*
 * Builds the command texts in the caller's buffer with bounded writes, so a text too long for it
 * is cut and still ends in a NUL.
 */
#include "CddbCommands.h"

#include <stdio.h>
#include <string.h>


namespace {

const int32 kFramesPerSecond = 75;


void
append(char* buffer, size_t size, const char* text)
{
	// The buffer must already hold a terminated text, since its length says where to go on.
	size_t length = strlen(buffer);
	snprintf(buffer + length, size - length, "%s", text);
}

} // namespace


void
format_query_command(const CDFS_TOC* toc, char* command, size_t size)
{
	char number[20];
	snprintf(command, size, "cddb query %08x %d ", (unsigned int)toc->disc_id,
		(int)toc->track_count);
	// Summed in 32 bits as the record holds them; wrapping, not overflow.
	uint32 frames = 0;
	for (int32 i = 0; i < toc->track_count; i++) {
		snprintf(number, sizeof(number), "%d ", (int)toc->tracks[i].start);
		append(command, size, number);
		frames += (uint32)toc->tracks[i].length;
	}
	// Whole seconds, rounded down: 20000 frames give 266.
	snprintf(number, sizeof(number), "%d",
		(int)((int32)frames / kFramesPerSecond));
	append(command, size, number);
}


void
format_read_command(const char* category, const char* discId, char* command,
	size_t size)
{
	snprintf(command, size, "cddb read %s %s", category, discId);
}
