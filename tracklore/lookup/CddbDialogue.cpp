// One to-do file from its table of contents to a finished lookup: the
// "cddb query", the "cddb read" of the first match, the two files, the
// renaming, and the removal of the to-do file once everything succeeded.

#include "CDDBLooper.h"

#include <stdarg.h>
#include <string.h>

#include <ByteOrder.h>
#include <Entry.h>
#include <Errors.h>
#include <File.h>
#include <String.h>

#include "CddbAnswer.h"
#include "CddbCommands.h"
#include "ConsoleWindow.h"
#include "DiscNotice.h"
#include "DiscRecord.h"
#include "LookupFolders.h"


namespace {

// What the console shows on the way through a match of either kind.
struct match_lines {
	const char* found;
	// The answer names no record to read.
	const char* unnamed;
	const char* creating;
	// A read to which the server sends nothing says so.
	bool reportsSilence;
};

const match_lines kExactMatchLines = {"Found CD in database.\n",
	"CDDB server named no category for the CD!\n", "Creating CDDB file.\n",
	true};

const match_lines kFirstMatchLines =
	{"Found multiple matches - Getting first one.\n",
		"CDDB server listed no match!\n", "Creating CDDB file!\n", false};


// The disc's title: the first line of its record file.
BString
disc_title(uint32 discId)
{
	char text[kLineSize];
	BFile file(record_file(discId).Path(), B_READ_ONLY);
	ssize_t length = file.InitCheck() == B_OK
		? file.Read(text, sizeof(text) - 1)
		: -1;
	if (length <= 0)
		return BString();
	text[length] = '\0';
	text[strcspn(text, "\n")] = '\0';
	return BString(text);
}

} // namespace


LookupResult
CDDBLooper::ProcessCDDAFile(entry_ref* ref)
{
	const char* name = ref->name != NULL ? ref->name : "";
	Console()->Print("Processing CDDA file '%s'\n", name);

	// Only a file holds a table of contents: a folder, a pipe or a device
	// reads as one of the wrong size (opening does not wait for a pipe's
	// writer).
	BFile file(ref, B_READ_ONLY);
	status_t status = file.InitCheck();
	if (status != B_OK && status != B_IS_A_DIRECTORY)
		return LookupResult(kLookupNotStored, "", status);

	CDFS_TOC toc;
	if (status != B_OK || !file.IsFile()
		|| file.Read(&toc, sizeof(toc)) != (ssize_t)sizeof(toc)) {
		return _Fail(kLookupNotStored, B_BAD_DATA,
			"File '%s' has wrong size!\n", name);
	}
	toc.track_count = B_LENDIAN_TO_HOST_INT32(toc.track_count);
	for (int32 i = 0; i < CDFS_TOC::kMaxTracks; i++) {
		toc.tracks[i].start = B_LENDIAN_TO_HOST_INT32(toc.tracks[i].start);
		toc.tracks[i].length = B_LENDIAN_TO_HOST_INT32(toc.tracks[i].length);
	}
	toc.disc_id = B_LENDIAN_TO_HOST_INT32(toc.disc_id);
	toc.player_key = B_LENDIAN_TO_HOST_INT32(toc.player_key);

	LookupResult result = GetCddbData(&toc);
	if (!result.Succeeded()) {
		Console()->Print("Couldn't get CDDB data!\n");
		notify_lookup_failed(result.Reason().String());
		return result;
	}
	fStepFailure = "";
	status = RenameCdfsFiles(&toc);
	if (status != 0) {
		if (fStepFailure.Length() == 0)
			fStepFailure = "Couldn't rename the CD";
		notify_lookup_failed(fStepFailure.String());
		return LookupResult(kLookupNotStored, fStepFailure, status);
	}

	// A to-do file left in place is looked up again at the next scan: the
	// user should hear why.
	BEntry entry(ref, false);
	status = entry.InitCheck();
	if (status == B_OK)
		status = entry.Remove();
	if (status != B_OK) {
		Console()->Print("Couldn't remove CDDA file '%s': %s\n", name,
			strerror_status(status));
	}
	// The disc is named whether or not its to-do file could go.
	notify_disc_named(disc_title(toc.disc_id).String());
	return LookupResult();
}


LookupResult
CDDBLooper::GetCddbData(CDFS_TOC* toc)
{
	// A TLS session is resumed between the query and the read of one disc,
	// not from one disc to the next.
	struct session_scope {
		CDDBLooper* looper;
		~session_scope() { looper->_ForgetTlsSession(); }
	} scope{this};
	_ForgetTlsSession();

	// A disc has at most 99 tracks and the record room for 100; a count
	// beyond that is not a table of contents that can be asked about.
	if (toc->track_count > CDFS_TOC::kMaxTracks) {
		return _Fail(kLookupNotFound, B_BAD_VALUE,
			"Table of contents holds %d tracks, more than %d!\n",
			(int)toc->track_count, (int)CDFS_TOC::kMaxTracks);
	}

	// The reply buffer serves the query and then the read.
	char command[kCommandSize];
	char reply[kReplySize + 1];
	reply[0] = '\0';
	format_query_command(toc, command, sizeof(command));
	LookupResult sent = SendCddbCommand(command, reply);
	if (!sent.Succeeded())
		return sent;
	query_answer answer = classify_query_answer(reply, toc->disc_id);

	switch (answer.outcome) {
		case kExactMatch:
		case kSeveralMatches:
			return _ReadAndStore(answer, toc, command, reply);

		case kServerError:
			return _Fail(kLookupNotFound, answer.code, "Server is full!\n");

		case kNoMatch:
			break;
	}
	return _Fail(kLookupNotFound, answer.code,
		"CD '%08x' not found in database.\n", (unsigned int)toc->disc_id);
}


LookupResult
CDDBLooper::_ReadAndStore(const query_answer& answer, const CDFS_TOC* toc,
	char* command, char* reply)
{
	const match_lines& lines = answer.outcome == kExactMatch ? kExactMatchLines
															 : kFirstMatchLines;
	Console()->Print("%s", lines.found);
	if (answer.category.Length() == 0)
		return _Fail(kLookupNotFound, answer.code, "%s", lines.unnamed);

	format_read_command(answer.category.String(), answer.discId.String(),
		command, kCommandSize);
	LookupResult sent = SendCddbCommand(command, reply);
	if (!sent.Succeeded()) {
		if (lines.reportsSilence && sent.Failure() == kLookupNotAnswered)
			return _Fail(kLookupNotAnswered, answer.code,
				"CDDB server didn't answer!\n");
		return sent;
	}

	// A record that names nothing must not replace the files of an earlier
	// lookup with empty ones. One that is no record at all goes on to the
	// file steps, which refuse it.
	DiscRecord record(reply);
	if (record.InitCheck() == B_OK && !record.HasTitles()) {
		return _Fail(kLookupNotFound, answer.code,
			"CDDB record of CD '%08x' holds no titles!\n",
			(unsigned int)toc->disc_id);
	}

	// Both files are kept under the disc's own id, whichever match was
	// read; only the CD Player file's result decides the lookup.
	Console()->Print("%s", lines.creating);
	CreateCddaFsFile(reply, toc->disc_id);
	Console()->Print("Creating CD Player file.\n");
	fStepFailure = "";
	int32 status = CreateCdPlayerFile(reply, toc->player_key);
	if (status != 0) {
		return LookupResult(kLookupNotStored,
			fStepFailure.Length() > 0 ? fStepFailure
									  : BString("CDDB server sent no record"),
			status);
	}
	return LookupResult();
}


void
CDDBLooper::_SayWhy(const char* format, ...)
{
	va_list arguments;
	va_start(arguments, format);
	BString line = BString::FormatV(format, arguments);
	va_end(arguments);
	Console()->Print("%s", line.String());
	fStepFailure = LookupResult(kLookupNotStored, line).Reason();
}
