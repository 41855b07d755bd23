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
	// An id's name always fits a path.
	(void)folder.Append(name);
	return folder;
}


BPath
in_folder(directory_which which, const char* relative)
{
	BPath path;
	// Without the folder the path stays empty, and what is opened there fails
	// and says so.
	(void)find_directory(which, &path, false, NULL);
	(void)path.Append(relative);
	return path;
}

} // namespace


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
