#ifndef SETTINGS_FILE_H
#define SETTINGS_FILE_H

#include <Node.h>
#include <Path.h>
#include <String.h>
#include <SupportDefs.h>

class BMessage;

// Where the settings store lives: the file kSettingsFile in the folder
// kSettingsFolder of the user settings folder.
const char* const kSettingsFolder = "vantrel";
const char* const kSettingsFile = "Tracklore2";

// What tells one content of the file from the next: every save puts a new
// file in its place.
struct SettingsFileVersion {
	dev_t device = -1;
	ino_t node = 0;
	off_t size = -1;
	int64 seconds = 0;
	int64 nanoseconds = 0;

	bool operator==(const SettingsFileVersion& other) const;
	bool operator!=(const SettingsFileVersion& other) const
	{
		return !(*this == other);
	}
};


// The settings file: a message in its flattened form, nothing around it,
// for its owner's eyes only (it may hold the password). It is only ever a
// plain file of its own: a link is neither followed nor replaced.
class SettingsFile {
public:
	// The file leaf in the folder base of the user settings folder.
	SettingsFile(const char* base, const char* leaf);

	// B_OK when the user settings folder was found.
	status_t InitCheck() const;
	const char* Path() const;

	// Replaces the message's content with the file's, and narrows a file
	// that others may read to its owner. Answers
	//   B_OK               the whole file was read;
	//   B_ENTRY_NOT_FOUND  there is no file: the message stays empty;
	//   B_BAD_DATA         the file is damaged: the message holds the
	//                      fields that could still be read;
	//   B_NOT_ALLOWED      the file is a link or not a plain file, and was
	//                      not opened;
	// or the error that kept the file from being read. The version read
	// goes to `version` when it is given.
	status_t Read(BMessage* content, SettingsFileVersion* version = NULL);
	// What is wrong with the file as it stands, as a sentence for the
	// user; "" when nothing is (no file is nothing wrong). The file is read,
	// not changed, but for being closed to others.
	BString Problem();
	// Moves a damaged file out of the way, to leaf.damaged, or to
	// leaf.damaged.2 and on when that is taken; the name it got goes to
	// `aside`.
	status_t MoveAside(BString* aside);
	// Removes what saves that never finished (the process was killed, the
	// machine stopped) left behind: their staged copies hold the password.
	// A save still running in another process is left alone.
	void RemoveLeftovers();

	// Whether anything, a link included, is in the file's place.
	bool Exists() const;

	// Makes the file's folder (mode 0755) unless it exists.
	status_t MakeFolder();
	// Takes the lock that every process holds from reading the file for a
	// change until the changed file is in place, on the file's folder;
	// waits for another process's save to end, 10 s at most (B_TIMED_OUT).
	status_t Lock();
	void Unlock();
	// Replaces the file with the message in one step; on any failure the
	// old file stays as it was. B_NOT_ALLOWED when the file's place holds
	// a link or something else than a plain file.
	status_t Write(const BMessage& content);

private:
	BString _StagingPrefix() const;

	status_t fStatus;
	BPath fFolder;
	BPath fPath;
	BString fLeaf;
	BNode fLock;
};

#endif
