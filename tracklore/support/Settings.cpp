#include "Settings.h"

#include <stdio.h>
#include <unistd.h>

#include <Autolock.h>
#include <Entry.h>
#include <File.h>
#include <FindDirectory.h>
#include <Locker.h>
#include <Node.h>
#include <Path.h>

#include "SecretStore.h"
#include "SettingsKeys.h"

Settings* Settings::ms_settings = NULL;
BString* Settings::ms_base = NULL;
BString* Settings::ms_leaf = NULL;

namespace {

// One lock for the statics and for every single get and set: the store is
// used from the Deskbar's, the looper's and the settings window's threads.
BLocker&
store_lock()
{
	static BLocker lock("settings store");
	return lock;
}


// The settings file holds a password: it is for its owner's eyes only.
const mode_t kFileMode = 0600;
const mode_t kFolderMode = 0755;
const mode_t kStagingMode = 0700;

// The one credential: kept in the session's secret store when there is one,
// so that the file holds no password.
const char* kPasswordLabel = "Tracklore firewall password";


// Writes content to the file leaf in folder through a file of its own that
// replaces the old one in one rename, only once it is complete and on disk:
// a failure or a crash on the way leaves the old file as it was.
// A new file gets the process's default permissions and is narrowed to 0600
// only afterwards, and whoever opened it in between would go on reading
// what is written to it, the password included. So it is made, afresh, in
// a folder of its own that nobody but its owner can enter.
status_t
write_settings_file(const BPath& folder, const char* leaf, const BMessage& content)
{
	BPath target(folder);
	status_t status = target.Append(leaf, false);
	if (status != B_OK)
		return status;
	BString stagingName(".");
	stagingName << leaf << ".new-" << (int32)getpid();
	BPath staging(folder);
	status = staging.Append(stagingName.String(), false);
	if (status != B_OK)
		return status;
	status = create_directory(staging.Path(), kStagingMode);
	if (status != B_OK)
		return status;
	status = BNode(staging.Path()).SetPermissions(kStagingMode);
	BPath temporary(staging);
	if (status == B_OK)
		status = temporary.Append(leaf, false);
	if (status != B_OK) {
		BEntry(staging.Path()).Remove();
		return status;
	}

	{
		// What an interrupted save left is not written into again.
		BEntry(temporary.Path()).Remove();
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
		status = entry.Rename(target.Path(), true);
	}
	if (status != B_OK)
		BEntry(temporary.Path()).Remove();
	BEntry(staging.Path()).Remove();
	return status;
}


// At load: a password that the file still holds (written before the secret
// store was used, or while it was away) moves into the store, and the answer
// is true so that the file is written again without it. Otherwise the
// store's password, if it keeps one, comes into memory.
bool
password_from_secret_store(BMessage* settings, const char* file)
{
	SecretStore secrets(file);
	if (!secrets.Available())
		return false;
	BString password;
	if (settings->FindString(kFirewallPasswordKey, 0, &password) == B_OK) {
		// An empty password is no secret; the file's empty value stays.
		return password.Length() > 0
			&& secrets.Store(kFirewallPasswordKey, kPasswordLabel, password.String()) == B_OK;
	}
	if (secrets.Lookup(kFirewallPasswordKey, &password) == B_OK)
		settings->AddString(kFirewallPasswordKey, password);
	return false;
}


// At save: once the secret store holds the password, the file content goes
// without it; an emptied password clears the store's. Without a store, or
// when it refuses, the password stays in the owner-only file. A password
// never read nor set leaves the store as it is.
void
password_to_secret_store(BMessage* content, const char* file)
{
	BString password;
	if (content->FindString(kFirewallPasswordKey, 0, &password) != B_OK)
		return;
	SecretStore secrets(file);
	if (!secrets.Available())
		return;
	if (password.Length() == 0) {
		// Should the clearing fail, the file's empty value still wins at
		// the next load.
		secrets.Clear(kFirewallPasswordKey);
		return;
	}
	if (secrets.Store(kFirewallPasswordKey, kPasswordLabel, password.String()) == B_OK)
		content->RemoveName(kFirewallPasswordKey);
}

}	// namespace


Settings::Settings()
{
}


Settings::~Settings()
{
	BAutolock locker(store_lock());
	delete ms_base;
	ms_base = NULL;
	delete ms_leaf;
	ms_leaf = NULL;
}


void
Settings::Initialize(const char* base, const char* leaf)
{
	BAutolock locker(store_lock());
	if (ms_base != NULL || ms_leaf != NULL)
		return;
	ms_base = new BString(base);
	ms_leaf = new BString(leaf);
	ms_settings = Load();
}


Settings*
Settings::get_settings()
{
	BAutolock locker(store_lock());
	if (ms_base == NULL || ms_leaf == NULL)
		return NULL;
	if (ms_settings == NULL)
		ms_settings = Load();
	return ms_settings;
}


Settings*
Settings::Load()
{
	BAutolock locker(store_lock());
	Settings* settings = new Settings;
	if (ms_base == NULL || ms_leaf == NULL) {
		delete settings;
		return NULL;
	}

	BPath path;
	status_t status = find_directory(B_USER_SETTINGS_DIRECTORY, &path, false,
		NULL);
	if (status == B_OK) {
		path.Append(ms_base->String(), false);
		path.Append(ms_leaf->String(), false);
		BFile file(path.Path(), B_READ_ONLY);
		if (file.InitCheck() == B_OK) {
			// A file left readable by others by an older version is
			// closed to them at once, not only at the next save.
			mode_t permissions;
			if (file.GetPermissions(&permissions) == B_OK
				&& (permissions & 077) != 0) {
				file.SetPermissions(permissions & kFileMode);
			}
			// A damaged file leaves the store empty: the message refuses
			// the whole of it.
			settings->Unflatten(&file);
			file.Unset();
			if (password_from_secret_store(settings, path.Path())) {
				BMessage content(*settings);
				content.RemoveName(kFirewallPasswordKey);
				BPath folder;
				if (path.GetParent(&folder) == B_OK)
					write_settings_file(folder, ms_leaf->String(), content);
			}
		}
	}
	return settings;
}


void
Settings::Save()
{
	BAutolock locker(store_lock());
	if (ms_base == NULL || ms_leaf == NULL || ms_settings == NULL)
		return;
	if (ms_base->Length() == 0 || ms_leaf->Length() == 0)
		return;

	BPath path;
	if (find_directory(B_USER_SETTINGS_DIRECTORY, &path, false, NULL) != B_OK)
		return;
	if (path.Append(ms_base->String(), false) != B_OK
		|| create_directory(path.Path(), kFolderMode) != B_OK) {
		return;
	}

	BPath target(path);
	if (target.Append(ms_leaf->String(), false) != B_OK)
		return;
	BMessage content(*ms_settings);
	password_to_secret_store(&content, target.Path());
	if (write_settings_file(path, ms_leaf->String(), content) != B_OK)
		return;

	delete ms_settings;
	ms_settings = NULL;
}


BString
Settings::GetString(const char* key)
{
	BAutolock locker(store_lock());
	BString value;
	if (FindString(key, 0, &value) != B_OK)
		value = "";
	return value;
}


bool
Settings::GetBool(const char* key)
{
	BAutolock locker(store_lock());
	bool value;
	return FindBool(key, 0, &value) == B_OK ? value : false;
}


int32
Settings::GetInt32(const char* key)
{
	BAutolock locker(store_lock());
	int32 value;
	return FindInt32(key, 0, &value) == B_OK ? value : 0;
}


int16
Settings::GetInt16(const char* key)
{
	BAutolock locker(store_lock());
	int16 value;
	return FindInt16(key, 0, &value) == B_OK ? value : 0;
}


BRect
Settings::GetRect(const char* key)
{
	BAutolock locker(store_lock());
	BRect value;
	return FindRect(key, 0, &value) == B_OK ? value : BRect(0, 0, 0, 0);
}


void
Settings::SetString(const char* key, const char* value)
{
	BAutolock locker(store_lock());
	if (ReplaceString(key, 0, value) < B_OK)
		AddString(key, value);
}


void
Settings::SetBool(const char* key, bool value)
{
	BAutolock locker(store_lock());
	if (ReplaceBool(key, 0, value) < B_OK)
		AddBool(key, value);
}


void
Settings::SetInt32(const char* key, int32 value)
{
	BAutolock locker(store_lock());
	if (ReplaceInt32(key, 0, value) < B_OK)
		AddInt32(key, value);
}


void
Settings::SetInt16(const char* key, int16 value)
{
	BAutolock locker(store_lock());
	if (ReplaceInt16(key, 0, value) < B_OK)
		AddInt16(key, value);
}


void
Settings::SetRect(const char* key, BRect value)
{
	BAutolock locker(store_lock());
	if (ReplaceRect(key, 0, value) < B_OK)
		AddRect(key, value);
}


bool
Settings::HasString(const char* key, int32 index) const
{
	BAutolock locker(store_lock());
	return BMessage::HasString(key, index);
}
