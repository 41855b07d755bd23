#include "SettingsFile.h"

#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <DataIO.h>
#include <Directory.h>
#include <Entry.h>
#include <Errors.h>
#include <File.h>
#include <FindDirectory.h>
#include <Message.h>
#include <Node.h>
#include <OS.h>

#include "app/MessagePrivate.h"


namespace {

// The settings file holds a password: it is for its owner's eyes only.
const mode_t kFileMode = 0600;
const mode_t kFolderMode = 0755;
const mode_t kStagingMode = 0700;

// Settings are a few hundred bytes; a file far beyond that is not ours.
const size_t kMaxFileSize = 1024 * 1024;
// How many damaged files are kept side by side.
const int32 kMaxAside = 100;
// A save holds the folder's lock for milliseconds; one that holds it far
// longer has hung, and the caller is told rather than kept waiting.
const bigtime_t kLockWait = 10000000;
const bigtime_t kLockPoll = 2000;


// Whether the entry is a plain file and not a link to one.
bool
is_plain_file(const BEntry& entry)
{
	return !entry.IsSymLink() && entry.IsFile();
}


// The whole content of an open file, up to kMaxFileSize and one byte more
// (so that a longer file is seen to be longer).
status_t
read_all(BFile& file, std::string* bytes)
{
	bytes->clear();
	char buffer[16 * 1024];
	while (bytes->size() <= kMaxFileSize) {
		ssize_t count = file.Read(buffer, sizeof(buffer));
		if (count < 0)
			return count;
		if (count == 0)
			break;
		bytes->append(buffer, count);
	}
	return B_OK;
}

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


bool
SettingsFileVersion::operator==(const SettingsFileVersion& other) const
{
	return device == other.device && node == other.node && size == other.size
		&& seconds == other.seconds && nanoseconds == other.nanoseconds;
}


status_t
SettingsFile::Read(BMessage* content, SettingsFileVersion* version)
{
	// Emptying a message cannot fail.
	(void)content->MakeEmpty();
	if (fStatus != B_OK)
		return fStatus;

	// The entry is looked at before anything is opened: a link is not
	// followed (its target may lie anywhere), and a pipe or a device in
	// the file's place would block the opener or answer anything.
	BEntry entry(fPath.Path(), false);
	status_t status = entry.InitCheck();
	if (status != B_OK)
		return status;
	if (!entry.Exists())
		return B_ENTRY_NOT_FOUND;
	node_ref expected;
	status = entry.GetNodeRef(&expected);
	if (status != B_OK)
		return status;
	if (!is_plain_file(entry))
		return B_NOT_ALLOWED;

	BFile file(fPath.Path(), B_READ_ONLY);
	status = file.InitCheck();
	if (status != B_OK)
		return status;
	// Should the file have been replaced by a link in between, what was
	// opened is another node: it is neither read nor changed.
	node_ref opened;
	status = file.GetNodeRef(&opened);
	if (status != B_OK)
		return status;
	if (opened != expected)
		return B_NOT_ALLOWED;
	if (version != NULL) {
		struct stat info;
		status = file.GetStat(&info);
		if (status != B_OK)
			return status;
		version->device = info.st_dev;
		version->node = info.st_ino;
		version->size = info.st_size;
		version->seconds = info.st_mtim.tv_sec;
		version->nanoseconds = info.st_mtim.tv_nsec;
	}

	// A file left readable by others by an older version is closed to them
	// at once, not only at the next save.
	mode_t permissions;
	// A file that stays open to others is closed to them at the next save.
	if (file.GetPermissions(&permissions) == B_OK && (permissions & 077) != 0)
		(void)file.SetPermissions(permissions & kFileMode);

	std::string bytes;
	status = read_all(file, &bytes);
	if (status != B_OK)
		return status;
	BMemoryIO io(bytes.data(), bytes.size());
	if (bytes.size() <= kMaxFileSize && content->Unflatten(&io) == B_OK)
		return B_OK;
	// Whatever whole fields come before the damage are kept; nothing is
	// taken from a file that is no message.
	BPrivate::read_whole_fields(bytes.data(), bytes.size(), content);
	return B_BAD_DATA;
}


BString
SettingsFile::Problem()
{
	BMessage content;
	status_t status = Read(&content);
	BString text;
	if (status == B_OK || status == B_ENTRY_NOT_FOUND)
		return text;
	text << "Settings file '" << Path() << "' ";
	if (status == B_BAD_DATA) {
		text << "is damaged: the Deskbar item moves it aside and starts from "
			 << (int32)content.CountNames(B_ANY_TYPE)
			 << " settings read from it, the others from their defaults.";
	} else if (status == B_NOT_ALLOWED) {
		text << "is a link or not a plain file: it is neither read nor saved "
				"over; the settings start from their defaults.";
	} else {
		text << "cannot be read (" << strerror_status(status)
			 << "): it is not saved over; the settings start from their "
				"defaults.";
	}
	return text;
}


status_t
SettingsFile::MoveAside(BString* aside)
{
	if (fStatus != B_OK)
		return fStatus;
	for (int32 i = 1; i <= kMaxAside; i++) {
		BString name(fLeaf);
		name << ".damaged";
		if (i > 1)
			name << "." << i;
		BEntry entry(fPath.Path(), false);
		status_t status = entry.InitCheck();
		if (status == B_OK)
			status = entry.Rename(name.String(), false);
		if (status == B_OK) {
			*aside = name;
			return B_OK;
		}
		if (status != B_FILE_EXISTS)
			return status;
	}
	return B_FILE_EXISTS;
}


BString
SettingsFile::_StagingPrefix() const
{
	BString prefix(".");
	prefix << fLeaf << ".new-";
	return prefix;
}


void
SettingsFile::RemoveLeftovers()
{
	if (fStatus != B_OK)
		return;
	BDirectory folder(fFolder.Path());
	if (folder.InitCheck() != B_OK)
		return;
	BString prefix = _StagingPrefix();
	std::vector<std::string> names;
	BEntry entry;
	while (folder.GetNextEntry(&entry, false) == B_OK) {
		char name[B_FILE_NAME_LENGTH];
		if (entry.GetName(name) == B_OK
			&& strncmp(name, prefix.String(), prefix.Length()) == 0
			&& !entry.IsSymLink() && entry.IsDirectory())
			names.push_back(name);
	}

	for (const std::string& name : names) {
		BPath staging(fFolder);
		if (staging.Append(name.c_str(), false) != B_OK)
			continue;
		// A save holds its staging folder's lock until it is done, and a
		// process that ended holds none.
		BNode node(staging.Path());
		if (node.InitCheck() != B_OK || node.Lock() != B_OK)
			continue;
		BPath staged(staging);
		// What cannot be cleared up is tried again at the next start.
		if (staged.Append(fLeaf.String(), false) == B_OK)
			(void)BEntry(staged.Path(), false).Remove();
		(void)BEntry(staging.Path(), false).Remove();
		(void)node.Unlock();
	}
}


bool
SettingsFile::Exists() const
{
	return fStatus == B_OK && BEntry(fPath.Path(), false).Exists();
}


status_t
SettingsFile::MakeFolder()
{
	if (fStatus != B_OK)
		return fStatus;
	return create_directory(fFolder.Path(), kFolderMode);
}


status_t
SettingsFile::Lock()
{
	if (fStatus != B_OK)
		return fStatus;
	status_t status = fLock.SetTo(fFolder.Path());
	bigtime_t deadline = system_time() + kLockWait;
	if (status == B_OK)
		status = fLock.Lock();
	while (status == B_BUSY && system_time() < deadline) {
		// A pause cut short only asks again sooner.
		(void)snooze(kLockPoll);
		status = fLock.Lock();
	}
	if (status == B_BUSY)
		status = B_TIMED_OUT;
	if (status != B_OK)
		fLock.Unset();
	return status;
}


void
SettingsFile::Unlock()
{
	// Closing the folder ends its lock whether or not the unlock went
	// through.
	if (fLock.InitCheck() == B_OK)
		(void)fLock.Unlock();
	fLock.Unset();
}


// The content goes to a file of its own that replaces the old one in one
// rename, only once it is complete and on disk: a failure or a crash on the
// way leaves the old file as it was.
// A new file gets the process's default permissions and is narrowed to 0600
// only afterwards, and whoever opened it in between would go on reading
// what is written to it, the password included. So it is made, afresh, in
// a folder of its own that nobody but its owner can enter, and that folder
// is locked for as long as the save runs: whatever start finds it unlocked
// removes it with the copy inside.
status_t
SettingsFile::Write(const BMessage& content)
{
	if (fStatus != B_OK)
		return fStatus;
	BEntry current(fPath.Path(), false);
	if (current.InitCheck() == B_OK && current.Exists()
		&& !is_plain_file(current))
		return B_NOT_ALLOWED;

	BString stagingName = _StagingPrefix();
	stagingName << (int32)getpid();
	BPath staging(fFolder);
	status_t status = staging.Append(stagingName.String(), false);
	if (status != B_OK)
		return status;
	status = create_directory(staging.Path(), kStagingMode);
	if (status != B_OK)
		return status;
	BEntry stagingEntry(staging.Path(), false);
	if (stagingEntry.IsSymLink() || !stagingEntry.IsDirectory())
		return B_NOT_A_DIRECTORY;
	BNode lock(staging.Path());
	status = lock.InitCheck();
	if (status == B_OK)
		status = lock.Lock();
	if (status == B_OK)
		status = lock.SetPermissions(kStagingMode);
	BPath temporary(staging);
	if (status == B_OK)
		status = temporary.Append(fLeaf.String(), false);
	if (status != B_OK) {
		// What cannot be cleared up is cleared up by the next save.
		(void)BEntry(staging.Path(), false).Remove();
		return status;
	}

	{
		// What an interrupted save left is not written into again.
		(void)BEntry(temporary.Path(), false).Remove();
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
		BEntry entry(temporary.Path(), false);
		status = entry.Rename(fPath.Path(), true);
	}
	// What cannot be cleared up is cleared up by the next save.
	if (status != B_OK)
		(void)BEntry(temporary.Path(), false).Remove();
	(void)BEntry(staging.Path(), false).Remove();
	return status;
}
