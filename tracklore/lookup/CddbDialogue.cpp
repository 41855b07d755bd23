// One to-do file from its table of contents to a finished lookup: the
// "cddb query", the "cddb read" of the first match, the two files, the
// renaming, and the removal of the to-do file once everything succeeded.

#include "CDDBLooper.h"

#include <stdio.h>
#include <string.h>

#include <ByteOrder.h>
#include <Entry.h>
#include <File.h>

#include "ConsoleWindow.h"


namespace {


void
append(char* buffer, size_t size, const char* text)
{
	size_t length = strlen(buffer);
	snprintf(buffer + length, size - length, "%s", text);
}

}	// namespace


void
CDDBLooper::ProcessCDDAFile(entry_ref* ref)
{
	const char* name = ref->name != NULL ? ref->name : "";
	Console()->Print("Processing CDDA file '%s'\n", name);

	BFile file(ref, B_READ_ONLY);
	if (file.InitCheck() != B_OK)
		return;

	CDFS_TOC toc;
	if (file.Read(&toc, sizeof(toc)) != (ssize_t)sizeof(toc)) {
		Console()->Print("File '%s' has wrong size!\n", name);
		return;
	}
	toc.track_count = B_LENDIAN_TO_HOST_INT32(toc.track_count);
	for (int32 i = 0; i < CDFS_TOC::kMaxTracks; i++) {
		toc.tracks[i].start = B_LENDIAN_TO_HOST_INT32(toc.tracks[i].start);
		toc.tracks[i].length = B_LENDIAN_TO_HOST_INT32(toc.tracks[i].length);
	}
	toc.disc_id = B_LENDIAN_TO_HOST_INT32(toc.disc_id);
	toc.player_key = B_LENDIAN_TO_HOST_INT32(toc.player_key);

	if (GetCddbData(&toc) != 0) {
		Console()->Print("Couldn't get CDDB data!\n");
		return;
	}
	if (RenameCdfsFiles(&toc) != 0)
		return;

	BEntry entry(ref, false);
	entry.Remove();
}


int32
CDDBLooper::GetCddbData(CDFS_TOC* toc)
{
	int32 status = -1;
	char command[kCommandSize];
	char reply[kReplySize + 1];
	char line[kLineSize];
	char category[kLineSize];
	char matchId[kLineSize];
	char number[20];
	reply[0] = '\0';

	// A disc has at most 99 tracks and the record room for 100; a count
	// beyond that is not a table of contents that can be asked about.
	if (toc->track_count > CDFS_TOC::kMaxTracks) {
		Console()->Print("Table of contents holds %d tracks, more than %d!\n",
			(int)toc->track_count, (int)CDFS_TOC::kMaxTracks);
		return status;
	}

	snprintf(command, sizeof(command), "cddb query %08x %d ",
		(unsigned int)toc->disc_id, (int)toc->track_count);
	// Summed in 32 bits as the record holds them; wrapping, not overflow.
	uint32 frames = 0;
	for (int32 i = 0; i < toc->track_count; i++) {
		snprintf(number, sizeof(number), "%d ", (int)toc->tracks[i].start);
		append(command, sizeof(command), number);
		frames += (uint32)toc->tracks[i].length;
	}
	snprintf(number, sizeof(number), "%d", (int)((int32)frames / 75));
	append(command, sizeof(command), number);

	if (SendCddbCommand(command, reply) != 0)
		return status;

	const char* next = ReadLine(reply, line);
	category[0] = '\0';
	int scanned = sscanf(line, "%d %1000s", &status, category);

	switch (status) {
		case 200:
			Console()->Print("Found CD in database.\n");
			if (scanned < 2) {
				Console()->Print("CDDB server named no category for the CD!\n");
				break;
			}
			snprintf(command, sizeof(command), "cddb read %s %08x", category,
				(unsigned int)toc->disc_id);
			if (SendCddbCommand(command, reply) == 0) {
				Console()->Print("Creating CDDB file.\n");
				CreateCddaFsFile(reply, toc->disc_id);
				Console()->Print("Creating CD Player file.\n");
				status = CreateCdPlayerFile(reply, toc->player_key);
			} else if (strcmp(reply, kNoAnswer) == 0)
				Console()->Print("CDDB server didn't answer!\n");
			break;

		case 211:
			Console()->Print("Found multiple matches - Getting first one.\n");
			category[0] = '\0';
			matchId[0] = '\0';
			if (next == line || ReadLine(next, line) == line
				|| sscanf(line, "%1023s %1023s", category, matchId) < 2) {
				Console()->Print("CDDB server listed no match!\n");
				break;
			}
			snprintf(command, sizeof(command), "cddb read %s %s", category,
				matchId);
			if (SendCddbCommand(command, reply) == 0) {
				Console()->Print("Creating CDDB file!\n");
				CreateCddaFsFile(reply, toc->disc_id);
				Console()->Print("Creating CD Player file.\n");
				status = CreateCdPlayerFile(reply, toc->player_key);
			}
			break;

		case 433:
			Console()->Print("Server is full!\n");
			break;

		default:
			Console()->Print("CD '%08x' not found in database.\n",
				(unsigned int)toc->disc_id);
			status = -1;
			break;
	}
	return status;
}
