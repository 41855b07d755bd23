// The disc record file: the disc title and the track titles, one per line,
// in cdda/<disc id> under the user settings folder. The track renaming reads
// it back.

#include "CDDBLooper.h"

#include <stdio.h>

#include <File.h>
#include <FindDirectory.h>
#include <Path.h>

#include "ConsoleWindow.h"
#include "DiscRecord.h"


int32
CDDBLooper::CreateCddaFsFile(const char* reply, long disc_id)
{
	BPath path;
	find_directory(B_USER_SETTINGS_DIRECTORY, &path, false, NULL);
	char name[32];
	snprintf(name, sizeof(name), "cdda/%08x", (unsigned int)(uint32)disc_id);
	path.Append(name);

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
