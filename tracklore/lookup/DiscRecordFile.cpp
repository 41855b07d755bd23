// The disc record file: the disc title and the track titles, one per line,
// in cdda/<disc id> under the user settings folder. The track renaming reads
// it back.

#include "CDDBLooper.h"

#include <File.h>
#include <Path.h>

#include "ConsoleWindow.h"
#include "DiscRecord.h"
#include "LookupFolders.h"


int32
CDDBLooper::CreateCddaFsFile(const char* reply, long disc_id)
{
	BPath path = record_file((uint32)disc_id);

	DiscRecord record(reply);
	if (record.InitCheck() != B_OK)
		return -1;

	BFile file(path.Path(), B_WRITE_ONLY | B_CREATE_FILE | B_ERASE_FILE);
	status_t status = file.InitCheck();
	if (status != B_OK)
		return status;

	BString text = record.Text();
	file.Write(text.String(), text.Length());
	for (int32 i = 0; i < record.CountTitles(); i++) {
		if (record.IsDiscTitle(i))
			Console()->Print("CD Title is '%s'\n", record.TitleAt(i).String());
	}
	return 0;
}
