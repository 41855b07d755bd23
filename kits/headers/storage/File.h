#ifndef _FILE_H
#define _FILE_H

#include <DataIO.h>
#include <Node.h>

// A regular file opened with the platform's open modes (StorageDefs.h).
// A file that an open creates gets mode 0666 less the umask; set narrower
// permissions with SetPermissions() before writing anything private.
class BFile : public BNode, public BPositionIO {
public:
							BFile();
							BFile(const BFile& file);
							BFile(const entry_ref* ref, uint32 openMode);
							BFile(const BEntry* entry, uint32 openMode);
							BFile(const char* path, uint32 openMode);
							BFile(const BDirectory* dir, const char* path,
								uint32 openMode);
	virtual					~BFile();

	[[nodiscard]] status_t	SetTo(const entry_ref* ref, uint32 openMode);
	[[nodiscard]] status_t	SetTo(const BEntry* entry, uint32 openMode);
	[[nodiscard]] status_t	SetTo(const char* path, uint32 openMode);
	[[nodiscard]] status_t	SetTo(const BDirectory* dir, const char* path,
								uint32 openMode);
	// Closes the file.
	void					Unset();

	bool					IsReadable() const;
	bool					IsWritable() const;

	virtual ssize_t			Read(void* buffer, size_t size);
	virtual ssize_t			ReadAt(off_t position, void* buffer, size_t size);
	virtual ssize_t			Write(const void* buffer, size_t size);
	virtual ssize_t			WriteAt(off_t position, const void* buffer,
								size_t size);

	virtual off_t			Seek(off_t position, uint32 seekMode);
	virtual off_t			Position() const;

	[[nodiscard]] virtual status_t	SetSize(off_t size);
	[[nodiscard]] virtual status_t	GetSize(off_t* size) const;

	BFile&					operator=(const BFile& file);

private:
	[[nodiscard]] status_t	_Opened(status_t status, uint32 openMode);

	uint32					fMode;
};

#endif
