// The CD Player track file: the titles once more, in cd/<player key> in the
// home folder, typed kCdPlayerFileType, with the key and the track list as
// attributes.

#include "CDDBLooper.h"

#include <Directory.h>
#include <File.h>
#include <FindDirectory.h>
#include <NodeInfo.h>
#include <Path.h>
#include <TypeConstants.h>

#include "CdAttributes.h"
#include "DiscRecord.h"
#include "LookupFolders.h"


int32
CDDBLooper::CreateCdPlayerFile(const char* reply, long player_key)
{
	// The folder may exist already; a folder that cannot be made makes the file
	// fail below.
	(void)create_directory(cd_player_folder().Path(), 0755);
	BPath path = cd_player_file((int32)player_key);

	DiscRecord record(reply);
	if (record.InitCheck() != B_OK)
		return -1;

	BFile file(path.Path(), B_WRITE_ONLY | B_CREATE_FILE | B_ERASE_FILE);
	status_t status = file.InitCheck();
	if (status != B_OK)
		return status;

	BNodeInfo info(&file);
	// The type is not essential to the file: it is written without it.
	(void)info.SetType(kCdPlayerFileType);
	int32 key = (int32)player_key;
	file.WriteAttr(kPlayerKeyAttribute, B_INT32_TYPE, 0, &key, sizeof(key));

	BString tracks = record.Text();
	file.Write(tracks.String(), tracks.Length());
	file.WriteAttr(kTrackListAttribute, B_STRING_TYPE, 0, tracks.String(),
		tracks.Length());
	return 0;
}
