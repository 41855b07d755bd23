// The CD Player track file: the titles once more, in cd/<player key> in the
// home folder, typed kCdPlayerFileType, with the key and the track list as
// attributes.

#include "CDDBLooper.h"

#include <Directory.h>
#include <Errors.h>
#include <FindDirectory.h>
#include <NodeInfo.h>
#include <Path.h>
#include <TypeConstants.h>

#include "CdAttributes.h"
#include "ConsoleWindow.h"
#include "DiscRecord.h"
#include "FileReplacement.h"
#include "LookupFolders.h"


namespace {

// The type and the attributes the new file gets anew; the old file's other
// attributes (a player's own notes) are kept.
const char* const kWrittenAttributes[] = {kFileTypeAttribute,
	kPlayerKeyAttribute, kTrackListAttribute, NULL};


status_t
attribute_written(ssize_t written, size_t size)
{
	if (written < 0)
		return written;
	return (size_t)written == size ? B_OK : B_IO_ERROR;
}

} // namespace


// Every failure is named in the console and leaves the old file as it was.
// The result is what the lookup goes by: only a reply that is not a record
// and a file that cannot be made at all fail it, as before.
int32
CDDBLooper::CreateCdPlayerFile(const char* reply, long player_key)
{
	BPath folder = cd_player_folder();
	status_t folderStatus = create_directory(folder.Path(), 0755);
	if (folderStatus != B_OK) {
		_SayWhy("Couldn't create folder '%s': %s\n", folder.Path(),
			strerror_status(folderStatus));
	}
	BPath path = cd_player_file((int32)player_key);

	DiscRecord record(reply);
	if (record.InitCheck() != B_OK)
		return -1;
	if (folderStatus != B_OK)
		return folderStatus;

	FileReplacement file(path);
	status_t status = file.InitCheck();
	if (status != B_OK) {
		_SayWhy("Couldn't create CD Player file '%s': %s\n", path.Path(),
			strerror_status(status));
		return status;
	}

	BString failed;
	BString attribute;
	status = file.KeepAttributes(kWrittenAttributes, &attribute);
	if (status != B_OK)
		failed << "keep attribute '" << attribute << "' of";
	if (status == B_OK) {
		BNodeInfo info(&file.File());
		status = info.InitCheck();
		if (status == B_OK)
			status = info.SetType(kCdPlayerFileType);
		if (status != B_OK)
			failed = "set the type of";
	}
	if (status == B_OK) {
		int32 key = (int32)player_key;
		status = attribute_written(file.File().WriteAttr(kPlayerKeyAttribute,
									   B_INT32_TYPE, 0, &key, sizeof(key)),
			sizeof(key));
		if (status != B_OK)
			failed << "write attribute '" << kPlayerKeyAttribute << "' of";
	}
	BString tracks = record.Text();
	if (status == B_OK) {
		status = file.Write(tracks.String(), tracks.Length());
		if (status != B_OK)
			failed = "write";
	}
	if (status == B_OK) {
		// The file system may have less room for a file's attributes than
		// a long track list needs.
		status = attribute_written(file.File().WriteAttr(kTrackListAttribute,
									   B_STRING_TYPE, 0, tracks.String(),
									   tracks.Length()),
			tracks.Length());
		if (status != B_OK)
			failed << "write attribute '" << kTrackListAttribute << "' of";
	}
	if (status == B_OK) {
		status = file.Commit();
		if (status != B_OK)
			failed = "write";
	}
	if (status != B_OK) {
		Console()->Print("Couldn't %s CD Player file '%s': %s\n",
			failed.String(), path.Path(), strerror_status(status));
	}
	return 0;
}
