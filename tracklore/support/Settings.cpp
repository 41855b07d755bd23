#include "Settings.h"

#include <Autolock.h>
#include <Locker.h>

#include "SettingsFile.h"
#include "SettingsKeys.h"
#include "SettingsSecret.h"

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

} // namespace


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
	if (ms_base == NULL || ms_leaf == NULL)
		return NULL;

	Settings* settings = new Settings;
	SettingsFile file(ms_base->String(), ms_leaf->String());
	status_t status = file.Read(settings);
	// A file that is there but holds no settings still gives up a password
	// it has no place for.
	if (status == B_OK || status == B_BAD_DATA) {
		SettingsSecret secret(file.Path());
		if (secret.Load(settings)) {
			BMessage content(*settings);
			// The password may not be in the message at all.
			(void)content.RemoveName(kFirewallPasswordKey);
			file.Write(content);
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

	SettingsFile file(ms_base->String(), ms_leaf->String());
	if (file.InitCheck() != B_OK || file.MakeFolder() != B_OK)
		return;
	BMessage content(*ms_settings);
	SettingsSecret(file.Path()).Save(&content);
	if (file.Write(content) != B_OK)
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
	// A key held with another type refuses the value too; the store keeps what
	// it had.
	if (ReplaceString(key, 0, value) < B_OK)
		(void)AddString(key, value);
}


void
Settings::SetBool(const char* key, bool value)
{
	BAutolock locker(store_lock());
	// A key held with another type refuses the value too; the store keeps what
	// it had.
	if (ReplaceBool(key, 0, value) < B_OK)
		(void)AddBool(key, value);
}


void
Settings::SetInt32(const char* key, int32 value)
{
	BAutolock locker(store_lock());
	// A key held with another type refuses the value too; the store keeps what
	// it had.
	if (ReplaceInt32(key, 0, value) < B_OK)
		(void)AddInt32(key, value);
}


void
Settings::SetInt16(const char* key, int16 value)
{
	BAutolock locker(store_lock());
	// A key held with another type refuses the value too; the store keeps what
	// it had.
	if (ReplaceInt16(key, 0, value) < B_OK)
		(void)AddInt16(key, value);
}


void
Settings::SetRect(const char* key, BRect value)
{
	BAutolock locker(store_lock());
	// A key held with another type refuses the value too; the store keeps what
	// it had.
	if (ReplaceRect(key, 0, value) < B_OK)
		(void)AddRect(key, value);
}


bool
Settings::HasString(const char* key, int32 index) const
{
	BAutolock locker(store_lock());
	return BMessage::HasString(key, index);
}
