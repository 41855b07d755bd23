#ifndef SETTINGS_FILE_H
#define SETTINGS_FILE_H

#include <Path.h>
#include <String.h>
#include <SupportDefs.h>

class BMessage;

// Where the settings store lives: the file kSettingsFile in the folder
// kSettingsFolder of the user settings folder.
const char* const kSettingsFolder = "vantrel";
const char* const kSettingsFile = "Tracklore2";

// The settings file: a message in its flattened form, nothing around it,
// for its owner's eyes only (it may hold the password).
class SettingsFile {
public:
	// The file leaf in the folder base of the user settings folder.
	SettingsFile(const char* base, const char* leaf);

	// B_OK when the user settings folder was found.
	status_t InitCheck() const;
	const char* Path() const;

	// Replaces the message's content with the file's. A file that others
	// may read is narrowed to its owner first. A file that cannot be opened
	// answers its error; one whose content is not a message leaves the
	// message empty and answers B_BAD_DATA.
	status_t Read(BMessage* content);
	// Makes the file's folder (mode 0755) unless it exists.
	status_t MakeFolder();
	// Replaces the file with the message in one step; on any failure the
	// old file stays as it was.
	status_t Write(const BMessage& content);

private:
	status_t fStatus;
	BPath fFolder;
	BPath fPath;
	BString fLeaf;
};

#endif
