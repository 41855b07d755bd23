// The CD Player track file: the titles once more, in cd/<player key> in the
// home folder, typed "text/x-cd_tracks", with the key and the track list as
// attributes.

#include "CDDBLooper.h"

#include <stdio.h>

#include <File.h>
#include <FindDirectory.h>
#include <Directory.h>
#include <NodeInfo.h>
#include <Path.h>
#include <TypeConstants.h>

#include "DiscRecord.h"


int32
CDDBLooper::CreateCdPlayerFile(const char* reply, long player_key)
{
	BPath path;
	find_directory(B_USER_DIRECTORY, &path, false, NULL);
	path.Append("cd");
	create_directory(path.Path(), 0755);

	char name[16];
	snprintf(name, sizeof(name), "%08x", (unsigned int)(uint32)player_key);
	path.Append(name);

	DiscRecord record(reply);
	if (record.InitCheck() != B_OK)
		return -1;

	BFile file(path.Path(), B_WRITE_ONLY | B_CREATE_FILE | B_ERASE_FILE);
	status_t status = file.InitCheck();
	if (status != B_OK)
		return status;

	BNodeInfo info(&file);
	info.SetType("text/x-cd_tracks");
	int32 key = (int32)player_key;
	file.WriteAttr("CD:key", B_INT32_TYPE, 0, &key, sizeof(key));

	BString tracks = record.Text();
	file.Write(tracks.String(), tracks.Length());
	file.WriteAttr("CD:tracks", B_STRING_TYPE, 0, tracks.String(),
		tracks.Length());
	return 0;
}
