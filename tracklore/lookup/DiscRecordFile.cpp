// The disc record file: the disc title and the track titles, one per line,
// in cdda/<disc id> under the user settings folder. The track renaming reads
// it back.

#include "CDDBLooper.h"

#include <Errors.h>
#include <Path.h>

#include "ConsoleWindow.h"
#include "DiscRecord.h"
#include "FileReplacement.h"
#include "LookupFolders.h"


int32
CDDBLooper::CreateCddaFsFile(const char* reply, long disc_id)
{
	BPath path = record_file((uint32)disc_id);

	DiscRecord record(reply);
	if (record.InitCheck() != B_OK)
		return -1;

	// Written afresh and put in place whole: a good old record outlives a
	// failed write, and a link in its place is not written through.
	FileReplacement file(path);
	status_t status = file.InitCheck();
	if (status != B_OK) {
		Console()->Print("Couldn't create CDDB file '%s': %s\n", path.Path(),
			strerror_status(status));
		return status;
	}
	BString text = record.Text();
	status = file.Write(text.String(), text.Length());
	if (status == B_OK)
		status = file.Commit();
	if (status != B_OK) {
		Console()->Print("Couldn't write CDDB file '%s': %s\n", path.Path(),
			strerror_status(status));
		return status;
	}

	for (int32 i = 0; i < record.CountTitles(); i++) {
		if (record.IsDiscTitle(i))
			Console()->Print("CD Title is '%s'\n", record.TitleAt(i).String());
	}
	return 0;
}
