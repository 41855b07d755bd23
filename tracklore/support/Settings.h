#ifndef SETTINGS_H
#define SETTINGS_H

#include <Message.h>
#include <Rect.h>
#include <String.h>

// The process's one store of named, typed settings, kept as the fields of a
// message and saved as its flattened form. Each get and set is safe against
// the others from any thread.
//
// The keys, with their types and what a missing one reads as, are in
// SettingsKeys.h; what the program uses where a value is unusable is in
// SettingsDefaults.h. SettingsFile reads and writes the file, SettingsSecret
// keeps the password in the session's secret store, and WindowFrames reads
// and records the windows' frames.
class Settings : public BMessage {
public:
	virtual ~Settings();

	static void Initialize(const char* base, const char* leaf);
	static Settings* get_settings();
	static Settings* Load();
	// Writes the keys this process has changed over what the file holds
	// then, so that what other processes stored since it was read stays;
	// the read, the change and the new file's rename hold the file's lock,
	// which every saving process takes. Releases the store when done.
	static void Save();
	// Takes in what other processes have stored since the file was read,
	// for every key this process has not changed; nothing when the file
	// is as it was read.
	static void Update();
	// What went wrong with the settings file at the last load or save, or
	// with a setting that could not be stored, for the console or standard
	// error; each is given out once. Empty when nothing did.
	static BString TakeReport();

	// A missing key, or one that holds another type, reads as the key
	// table's value for it: "", false, 0 or an empty rectangle for a key
	// that is not the program's.
	BString GetString(const char* key);
	bool GetBool(const char* key);
	int32 GetInt32(const char* key);
	int16 GetInt16(const char* key);
	BRect GetRect(const char* key);

	void SetString(const char* key, const char* value);
	void SetBool(const char* key, bool value);
	void SetInt32(const char* key, int32 value);
	void SetInt16(const char* key, int16 value);
	void SetRect(const char* key, BRect value);

	// Whether a string key is present, under the store's lock.
	bool HasString(const char* key, int32 index = 0) const;

private:
	Settings();

	static Settings* ms_settings;
	static BString* ms_base;
	static BString* ms_leaf;
};

#endif
