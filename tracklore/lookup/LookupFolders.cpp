#include "LookupFolders.h"

#include <stdio.h>

#include <FindDirectory.h>


namespace {

// Files named after a 32-bit identifier: eight lower-case hexadecimal
// digits.
BPath
named_by_id(BPath folder, uint32 id)
{
	char name[16];
	snprintf(name, sizeof(name), "%08x", (unsigned int)id);
	folder.Append(name);
	return folder;
}


BPath
in_folder(directory_which which, const char* relative)
{
	BPath path;
	find_directory(which, &path, false, NULL);
	path.Append(relative);
	return path;
}

}	// namespace


BPath
todo_folder()
{
	return in_folder(B_USER_SETTINGS_DIRECTORY, kToDoFolder);
}


BPath
record_file(uint32 discId)
{
	return named_by_id(in_folder(B_USER_SETTINGS_DIRECTORY, kRecordFolder),
		discId);
}


BPath
cd_player_folder()
{
	return in_folder(B_USER_DIRECTORY, kCdPlayerFolder);
}


BPath
cd_player_file(int32 playerKey)
{
	return named_by_id(cd_player_folder(), (uint32)playerKey);
}
