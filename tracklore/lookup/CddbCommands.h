#ifndef CDDB_COMMANDS_H
#define CDDB_COMMANDS_H

#include <stddef.h>

#include "CDFS_TOC.h"

// The two commands of a lookup, as texts without line end.

// "cddb query": the disc id, the track count, every track's start in frames
// and the disc's playing time in whole seconds.
void format_query_command(const CDFS_TOC* toc, char* command, size_t size);

// "cddb read" of the record with the given category and disc id.
void format_read_command(const char* category, const char* discId,
	char* command, size_t size);

#endif
