#include "Settings.h"

#include <stdint.h>

#include <set>
#include <string>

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
// The keys this process has set to a new value since the store was
// loaded: a save writes them, and only them, over what the file holds then.
std::set<std::string> sChanged;
// The file's content that the store holds, to tell when another process
// has changed it.
SettingsFileVersion sVersion;


void
report(const BString& text)
{
	if (sReport.Length() > 0)
		sReport << "\n";
	sReport << text;
}


// Reports a set that could not be stored; true when it was.
bool
report_unstored(const char* key, status_t status)
{
	if (status >= B_OK)
		return true;
	BString text("Setting '");
	text << (key != NULL ? key : "")
		 << "' could not be stored: " << strerror_status(status);
	report(text);
	return false;
}


// Copies the field from one message into another, in place of what that
// one holds under its name.
void
copy_field(const BMessage& from, BMessage* to, const char* name)
{
	// A field that is not there is not there to be removed.
	(void)to->RemoveName(name);
	type_code type;
	bool fixedSize;
	const void* data;
	ssize_t size;
	if (from.GetInfo(name, &type, &fixedSize) != B_OK
		|| from.FindData(name, type, 0, &data, &size) != B_OK)
		return;
	(void)report_unstored(name, to->AddData(name, type, data, size, fixedSize));
}


// Copies what this process changed, in the store's order.
void
copy_changed(const BMessage& settings, BMessage* to)
{
	const char* name;
	type_code type;
	for (int32 i = 0; settings.GetInfo(B_ANY_TYPE, i, &name, &type) == B_OK;
		 i++) {
		if (sChanged.count(name) > 0)
			copy_field(settings, to, name);
	}
}


// Every field of the store counts as this process's own: they are nowhere
// else once the file does not hold them.
void
mark_all_changed(const BMessage& settings)
{
	const char* name;
	type_code type;
	for (int32 i = 0; settings.GetInfo(B_ANY_TYPE, i, &name, &type) == B_OK;
		 i++)
		sChanged.insert(name);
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
	sChanged.clear();
	sVersion = SettingsFileVersion();
	SettingsFile file(ms_base->String(), ms_leaf->String());
	// A save of another process is not read half-way through its change,
	// nor is a damaged file moved aside under it. Without the lock (no
	// folder yet, a save that hangs) the file is read as it stands.
	bool locked = file.Lock() == B_OK;
	file.RemoveLeftovers();
	status_t status = file.Read(settings, &sVersion);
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
	status_t written = B_OK;
	if (rewrite) {
		BMessage content(*settings);
		// The password may not be in the message at all.
		if (migrated)
			(void)content.RemoveName(kFirewallPasswordKey);
		else
			SettingsSecret(file.Path()).Save(&content);
		written = file.Write(content);
		if (written != B_OK) {
			BString failed("Settings file '");
			failed << file.Path() << "' could not be written again: "
				   << strerror_status(written);
			report(failed);
		}
	}
	// What was read of a damaged file that no file holds now is saved as
	// this process's own.
	if (status == B_BAD_DATA && (sFileKept || written != B_OK))
		mark_all_changed(*settings);
	if (locked)
		file.Unlock();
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
	if (status == B_OK)
		status = file.Lock();
	if (status != B_OK) {
		text << "cannot be written: " << strerror_status(status);
		report(text);
		return;
	}

	// What other processes stored since the store was read stays; only
	// what this process changed is written over it.
	BMessage content;
	status = file.Read(&content);
	if (status == B_BAD_DATA) {
		BString aside;
		status = file.MoveAside(&aside);
		BString damaged("Settings file '");
		damaged << file.Path() << "' was damaged since it was read: ";
		if (status == B_OK) {
			damaged << "kept as '" << aside << "'; the settings saved are "
					<< "this program's.";
			content = *ms_settings;
		} else {
			damaged << "it cannot be moved aside (" << strerror_status(status)
					<< ") and is not saved over.";
		}
		report(damaged);
	} else if (status == B_ENTRY_NOT_FOUND)
		status = B_OK;
	if (status == B_OK) {
		copy_changed(*ms_settings, &content);
		SettingsSecret(file.Path()).Save(&content);
		status = file.Write(content);
	}
	file.Unlock();
	if (status != B_OK) {
		text << "cannot be written: " << strerror_status(status);
		report(text);
		return;
	}

	sFileKept = false;
	sChanged.clear();
	delete ms_settings;
	ms_settings = NULL;
}


void
Settings::Update()
{
	BAutolock locker(store_lock());
	if (ms_base == NULL || ms_leaf == NULL || ms_settings == NULL || sFileKept)
		return;
	SettingsFile file(ms_base->String(), ms_leaf->String());
	BMessage content;
	SettingsFileVersion version;
	// A file that is gone or damaged now changes nothing here; the next
	// save deals with it.
	if (file.Read(&content, &version) != B_OK || version == sVersion)
		return;
	sVersion = version;
	// A password kept in the secret store comes from there.
	(void)SettingsSecret(file.Path()).Load(&content);
	copy_changed(*ms_settings, &content);
	*static_cast<BMessage*>(ms_settings) = content;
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
	BString old;
	if (FindString(key, 0, &old) == B_OK && old == value)
		return;
	if (ReplaceString(key, 0, value) < B_OK) {
		make_room(this, key, B_STRING_TYPE);
		if (!report_unstored(key, AddString(key, value)))
			return;
	}
	sChanged.insert(key);
}


void
Settings::SetBool(const char* key, bool value)
{
	BAutolock locker(store_lock());
	bool old;
	if (FindBool(key, 0, &old) == B_OK && old == value)
		return;
	if (ReplaceBool(key, 0, value) < B_OK) {
		make_room(this, key, B_BOOL_TYPE);
		if (!report_unstored(key, AddBool(key, value)))
			return;
	}
	sChanged.insert(key);
}


void
Settings::SetInt32(const char* key, int32 value)
{
	BAutolock locker(store_lock());
	int32 old;
	if (FindInt32(key, 0, &old) == B_OK && old == value)
		return;
	if (ReplaceInt32(key, 0, value) < B_OK) {
		make_room(this, key, B_INT32_TYPE);
		if (!report_unstored(key, AddInt32(key, value)))
			return;
	}
	sChanged.insert(key);
}


void
Settings::SetInt16(const char* key, int16 value)
{
	BAutolock locker(store_lock());
	int16 old;
	if (FindInt16(key, 0, &old) == B_OK && old == value)
		return;
	if (ReplaceInt16(key, 0, value) < B_OK) {
		make_room(this, key, B_INT16_TYPE);
		if (!report_unstored(key, AddInt16(key, value)))
			return;
	}
	sChanged.insert(key);
}


void
Settings::SetRect(const char* key, BRect value)
{
	BAutolock locker(store_lock());
	BRect old;
	if (FindRect(key, 0, &old) == B_OK && old == value)
		return;
	if (ReplaceRect(key, 0, value) < B_OK) {
		make_room(this, key, B_RECT_TYPE);
		if (!report_unstored(key, AddRect(key, value)))
			return;
	}
	sChanged.insert(key);
}


bool
Settings::HasString(const char* key, int32 index) const
{
	BAutolock locker(store_lock());
	return BMessage::HasString(key, index);
}
