#include "SettingsFile.h"

#include <unistd.h>

#include <Directory.h>
#include <Entry.h>
#include <File.h>
#include <FindDirectory.h>
#include <Message.h>
#include <Node.h>


namespace {

// The settings file holds a password: it is for its owner's eyes only.
const mode_t kFileMode = 0600;
const mode_t kFolderMode = 0755;
const mode_t kStagingMode = 0700;

} // namespace


SettingsFile::SettingsFile(const char* base, const char* leaf) :
	fLeaf(leaf)
{
	fStatus = find_directory(B_USER_SETTINGS_DIRECTORY, &fFolder, false, NULL);
	if (fStatus == B_OK)
		fStatus = fFolder.Append(base, false);
	if (fStatus == B_OK) {
		fPath = fFolder;
		fStatus = fPath.Append(leaf, false);
	}
}


status_t
SettingsFile::InitCheck() const
{
	return fStatus;
}


const char*
SettingsFile::Path() const
{
	return fPath.Path();
}


status_t
SettingsFile::Read(BMessage* content)
{
	if (fStatus != B_OK)
		return fStatus;
	BFile file(fPath.Path(), B_READ_ONLY);
	status_t status = file.InitCheck();
	if (status != B_OK)
		return status;
	// A file left readable by others by an older version is closed to them
	// at once, not only at the next save.
	mode_t permissions;
	// A file that stays open to others is closed to them at the next save.
	if (file.GetPermissions(&permissions) == B_OK && (permissions & 077) != 0)
		(void)file.SetPermissions(permissions & kFileMode);
	// A damaged file leaves the message empty: it refuses the whole of it.
	return content->Unflatten(&file) == B_OK ? B_OK : B_BAD_DATA;
}


status_t
SettingsFile::MakeFolder()
{
	if (fStatus != B_OK)
		return fStatus;
	return create_directory(fFolder.Path(), kFolderMode);
}


// The content goes to a file of its own that replaces the old one in one
// rename, only once it is complete and on disk: a failure or a crash on the
// way leaves the old file as it was.
// A new file gets the process's default permissions and is narrowed to 0600
// only afterwards, and whoever opened it in between would go on reading
// what is written to it, the password included. So it is made, afresh, in
// a folder of its own that nobody but its owner can enter.
status_t
SettingsFile::Write(const BMessage& content)
{
	if (fStatus != B_OK)
		return fStatus;
	BString stagingName(".");
	stagingName << fLeaf << ".new-" << (int32)getpid();
	BPath staging(fFolder);
	status_t status = staging.Append(stagingName.String(), false);
	if (status != B_OK)
		return status;
	status = create_directory(staging.Path(), kStagingMode);
	if (status != B_OK)
		return status;
	status = BNode(staging.Path()).SetPermissions(kStagingMode);
	BPath temporary(staging);
	if (status == B_OK)
		status = temporary.Append(fLeaf.String(), false);
	if (status != B_OK) {
		// What cannot be cleared up is cleared up by the next save.
		(void)BEntry(staging.Path()).Remove();
		return status;
	}

	{
		// What an interrupted save left is not written into again.
		(void)BEntry(temporary.Path()).Remove();
		BFile file(temporary.Path(),
			B_WRITE_ONLY | B_CREATE_FILE | B_FAIL_IF_EXISTS);
		status = file.InitCheck();
		if (status == B_OK)
			status = file.SetPermissions(kFileMode);
		if (status == B_OK)
			status = content.Flatten(&file);
		if (status == B_OK)
			status = file.Sync();
		file.Unset();
	}
	if (status == B_OK) {
		BEntry entry(temporary.Path());
		status = entry.Rename(fPath.Path(), true);
	}
	// What cannot be cleared up is cleared up by the next save.
	if (status != B_OK)
		(void)BEntry(temporary.Path()).Remove();
	(void)BEntry(staging.Path()).Remove();
	return status;
}
