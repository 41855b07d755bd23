#include "Settings.h"

#include <stdint.h>

#include <Autolock.h>
#include <Errors.h>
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


// Set when the file could not be read whole and stayed where it was (a
// link, a file that cannot be opened, a damaged one that cannot be moved
// aside): nothing is saved over it while it is there.
bool sFileKept = false;
// What went wrong, until it is taken.
BString sReport;


void
report(const BString& text)
{
	if (sReport.Length() > 0)
		sReport << "\n";
	sReport << text;
}


// A set stores its value whatever type the key held before: a value that
// the getters could not read is worth nothing.
void
make_room(BMessage* message, const char* key, type_code type)
{
	type_code stored;
	// A field of another type is there to be removed.
	if (message->GetInfo(key, &stored) == B_OK && stored != type)
		(void)message->RemoveName(key);
}


// What the key table gives a missing key read as `type`; "" for a key
// that is not the program's or is read as another type than its own.
const char*
missing_text(const char* key, type_code type)
{
	const SettingsKey* row = find_settings_key(key);
	return row != NULL && row->type == type ? row->missing : "";
}


int64
missing_integer(const char* key, type_code type, int64 low, int64 high)
{
	int64 number;
	return parse_settings_integer(missing_text(key, type), low, high, &number)
		? number
		: 0;
}


void
report_unstored(const char* key, status_t status)
{
	if (status >= B_OK)
		return;
	BString text("Setting '");
	text << (key != NULL ? key : "")
		 << "' could not be stored: " << strerror_status(status);
	report(text);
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
	file.RemoveLeftovers();
	status_t status = file.Read(settings);
	sFileKept = false;
	BString text("Settings file '");
	text << file.Path() << "' ";
	switch (status) {
		case B_OK:
		case B_ENTRY_NOT_FOUND:
			break;

		case B_BAD_DATA: {
			BString aside;
			status_t moved = file.MoveAside(&aside);
			text << "is damaged: ";
			if (moved == B_OK)
				text << "kept as '" << aside << "'";
			else {
				sFileKept = true;
				text << "it cannot be moved aside (" << strerror_status(moved)
					 << ") and is not saved over";
			}
			text << "; " << (int32)settings->CountNames(B_ANY_TYPE)
				 << " settings read from it, the others start from their "
					"defaults.";
			report(text);
			break;
		}

		case B_NOT_ALLOWED:
			sFileKept = true;
			text << "is a link or not a plain file: not read, and not saved "
					"over; the settings start from their defaults.";
			report(text);
			break;

		default:
			sFileKept = true;
			text << "cannot be read (" << strerror_status(status)
				 << "): not saved over; the settings start from their "
					"defaults.";
			report(text);
			break;
	}

	// What could be read of a damaged file goes into a new one at once, so
	// that it outlives a run that never saves.
	bool rewrite = status == B_BAD_DATA && !sFileKept;
	// A file that is there but holds no settings still gives up a password
	// it has no place for.
	bool migrated = false;
	if (!sFileKept && (status == B_OK || status == B_BAD_DATA)) {
		migrated = SettingsSecret(file.Path()).Load(settings);
		rewrite = rewrite || migrated;
	}
	if (rewrite) {
		BMessage content(*settings);
		// The password may not be in the message at all.
		if (migrated)
			(void)content.RemoveName(kFirewallPasswordKey);
		else
			SettingsSecret(file.Path()).Save(&content);
		status_t written = file.Write(content);
		if (written != B_OK) {
			BString failed("Settings file '");
			failed << file.Path() << "' could not be written again: "
				   << strerror_status(written);
			report(failed);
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
	BString text("Settings not saved: '");
	text << file.Path() << "' ";
	if (sFileKept && file.Exists()) {
		text << "could not be read and is not saved over.";
		report(text);
		return;
	}
	status_t status = file.InitCheck();
	if (status == B_OK)
		status = file.MakeFolder();
	if (status == B_OK) {
		BMessage content(*ms_settings);
		SettingsSecret(file.Path()).Save(&content);
		status = file.Write(content);
	}
	if (status != B_OK) {
		text << "cannot be written: " << strerror_status(status);
		report(text);
		return;
	}

	sFileKept = false;
	delete ms_settings;
	ms_settings = NULL;
}


BString
Settings::TakeReport()
{
	BAutolock locker(store_lock());
	BString text = sReport;
	sReport = "";
	return text;
}


BString
Settings::GetString(const char* key)
{
	BAutolock locker(store_lock());
	BString value;
	if (FindString(key, 0, &value) != B_OK)
		value = missing_text(key, B_STRING_TYPE);
	return value;
}


bool
Settings::GetBool(const char* key)
{
	BAutolock locker(store_lock());
	bool value;
	if (FindBool(key, 0, &value) == B_OK)
		return value;
	return parse_settings_bool(missing_text(key, B_BOOL_TYPE), &value) && value;
}


int32
Settings::GetInt32(const char* key)
{
	BAutolock locker(store_lock());
	int32 value;
	if (FindInt32(key, 0, &value) == B_OK)
		return value;
	return (int32)missing_integer(key, B_INT32_TYPE, INT32_MIN, INT32_MAX);
}


int16
Settings::GetInt16(const char* key)
{
	BAutolock locker(store_lock());
	int16 value;
	if (FindInt16(key, 0, &value) == B_OK)
		return value;
	return (int16)missing_integer(key, B_INT16_TYPE, INT16_MIN, INT16_MAX);
}


BRect
Settings::GetRect(const char* key)
{
	BAutolock locker(store_lock());
	BRect value;
	if (FindRect(key, 0, &value) == B_OK)
		return value;
	if (!parse_settings_rect(missing_text(key, B_RECT_TYPE), &value))
		value = BRect(0, 0, 0, 0);
	return value;
}


void
Settings::SetString(const char* key, const char* value)
{
	BAutolock locker(store_lock());
	if (ReplaceString(key, 0, value) < B_OK) {
		make_room(this, key, B_STRING_TYPE);
		report_unstored(key, AddString(key, value));
	}
}


void
Settings::SetBool(const char* key, bool value)
{
	BAutolock locker(store_lock());
	if (ReplaceBool(key, 0, value) < B_OK) {
		make_room(this, key, B_BOOL_TYPE);
		report_unstored(key, AddBool(key, value));
	}
}


void
Settings::SetInt32(const char* key, int32 value)
{
	BAutolock locker(store_lock());
	if (ReplaceInt32(key, 0, value) < B_OK) {
		make_room(this, key, B_INT32_TYPE);
		report_unstored(key, AddInt32(key, value));
	}
}


void
Settings::SetInt16(const char* key, int16 value)
{
	BAutolock locker(store_lock());
	if (ReplaceInt16(key, 0, value) < B_OK) {
		make_room(this, key, B_INT16_TYPE);
		report_unstored(key, AddInt16(key, value));
	}
}


void
Settings::SetRect(const char* key, BRect value)
{
	BAutolock locker(store_lock());
	if (ReplaceRect(key, 0, value) < B_OK) {
		make_room(this, key, B_RECT_TYPE);
		report_unstored(key, AddRect(key, value));
	}
}


bool
Settings::HasString(const char* key, int32 index) const
{
	BAutolock locker(store_lock());
	return BMessage::HasString(key, index);
}
