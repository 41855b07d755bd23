#ifndef FILE_REPLACEMENT_H
#define FILE_REPLACEMENT_H

#include <File.h>
#include <Path.h>
#include <String.h>
#include <SupportDefs.h>

// A file the lookup writes anew: written under a temporary name in its
// folder, then renamed over the old one once it is complete and on disk.
// A link in the file's place is replaced, never written through, and a
// failure on the way (or a crash) leaves the old file as it was. The
// temporary file goes when the object does, unless it was put in place.
class FileReplacement {
public:
	explicit FileReplacement(const BPath& path);
	~FileReplacement();

	// B_OK when the temporary file was made.
	status_t InitCheck() const;
	// The new file, to write data and attributes to.
	BFile& File();

	// Writes all of the bytes; a short write is an error.
	status_t Write(const void* data, size_t size);
	// Copies the attributes of the old file that the new one does not get
	// otherwise (those named in `except`, a NULL-ended list). An old file
	// that is not there, or is a link, has none to give. On failure the
	// attribute's name goes to `failed`.
	status_t KeepAttributes(const char* const* except, BString* failed);
	// Puts the new file in the place of the old one.
	status_t Commit();

private:
	FileReplacement(const FileReplacement&) = delete;
	FileReplacement& operator=(const FileReplacement&) = delete;

	BPath fPath;
	BPath fTemporary;
	BFile fFile;
	status_t fStatus;
	bool fCommitted;
};

#endif
