/*
 * Opens files through BNode and forwards reading, writing, seeking and resizing to the host
 * descriptor. Each SetTo() overload drops the old file, turns the open mode into host flags with
 * open_flags(), opens through the matching _SetTo() of BNode and ends in _Opened(), which settles
 * status and mode. fMode describes the descriptor that is open now, so it has to change whenever
 * the node does.
 */
#include <File.h>

#include <stdio.h>

#include "host/FileDescriptors.h"
#include "host/FileSystem.h"

namespace {

// The low two bits select one access mode, and a value that matches none of the three is refused
// before flags is written. The remaining bits add host flags to it.
status_t
open_flags(uint32 openMode, int* flags)
{
	switch (openMode & 0x3) {
		case B_READ_ONLY:
			*flags = kHostOpenRead;
			break;
		case B_WRITE_ONLY:
			*flags = kHostOpenWrite;
			break;
		case B_READ_WRITE:
			*flags = kHostOpenReadWrite;
			break;
		default:
			return B_BAD_VALUE;
	}
	// B_FAIL_IF_EXISTS counts only together with B_CREATE_FILE; without it the bit is ignored.
	if ((openMode & B_CREATE_FILE) != 0) {
		*flags |= kHostOpenCreate;
		if ((openMode & B_FAIL_IF_EXISTS) != 0)
			*flags |= kHostOpenExclusive;
	}
	if ((openMode & B_ERASE_FILE) != 0)
		*flags |= kHostOpenTruncate;
	if ((openMode & B_OPEN_AT_END) != 0)
		*flags |= kHostOpenAppend;
	return B_OK;
}

} // namespace


BFile::BFile() :
	fMode(0)
{
}


BFile::BFile(const BFile& file) :
	BNode(file),
	BPositionIO(),
	fMode(file.fMode)
{
}


BFile::BFile(const entry_ref* ref, uint32 openMode) :
	fMode(0)
{
	// InitCheck() keeps the outcome.
	(void)SetTo(ref, openMode);
}


BFile::BFile(const BEntry* entry, uint32 openMode) :
	fMode(0)
{
	// InitCheck() keeps the outcome.
	(void)SetTo(entry, openMode);
}


BFile::BFile(const char* path, uint32 openMode) :
	fMode(0)
{
	// InitCheck() keeps the outcome.
	(void)SetTo(path, openMode);
}


BFile::BFile(const BDirectory* dir, const char* path, uint32 openMode) :
	fMode(0)
{
	// InitCheck() keeps the outcome.
	(void)SetTo(dir, path, openMode);
}


BFile::~BFile()
{
}


status_t
BFile::SetTo(const entry_ref* ref, uint32 openMode)
{
	Unset();
	int flags;
	// A bad mode skips the opening but still goes through _Opened(), so that InitCheck() reports
	// B_BAD_VALUE.
	status_t status = open_flags(openMode, &flags);
	if (status == B_OK)
		status = _SetTo(ref, true, flags);
	return _Opened(status, openMode);
}


status_t
BFile::SetTo(const BEntry* entry, uint32 openMode)
{
	Unset();
	int flags;
	status_t status = open_flags(openMode, &flags);
	if (status == B_OK)
		status = _SetTo(entry, true, flags);
	return _Opened(status, openMode);
}


status_t
BFile::SetTo(const char* path, uint32 openMode)
{
	Unset();
	int flags;
	status_t status = open_flags(openMode, &flags);
	if (status == B_OK)
		status = _SetTo(path, true, flags);
	return _Opened(status, openMode);
}


status_t
BFile::SetTo(const BDirectory* dir, const char* path, uint32 openMode)
{
	Unset();
	int flags;
	status_t status = open_flags(openMode, &flags);
	if (status == B_OK)
		status = _SetTo(dir, path, true, flags);
	return _Opened(status, openMode);
}


void
BFile::Unset()
{
	BNode::Unset();
	fMode = 0;
}


bool
BFile::IsReadable() const
{
	// The answer comes from the mode given at opening, not from the file's permissions. Anything
	// but write-only can be read, so B_READ_WRITE passes both this test and the one in
	// IsWritable().
	return InitCheck() == B_OK && (fMode & 0x3) != B_WRITE_ONLY;
}


bool
BFile::IsWritable() const
{
	return InitCheck() == B_OK && (fMode & 0x3) != B_READ_ONLY;
}


ssize_t
BFile::Read(void* buffer, size_t size)
{
	if (InitCheck() != B_OK)
		return B_FILE_ERROR;
	return host_fd_read(_Descriptor(), buffer, size);
}


ssize_t
BFile::ReadAt(off_t position, void* buffer, size_t size)
{
	if (InitCheck() != B_OK)
		return B_FILE_ERROR;
	if (position < 0)
		return B_BAD_VALUE;
	return host_fd_read_at(_Descriptor(), position, buffer, size);
}


ssize_t
BFile::Write(const void* buffer, size_t size)
{
	if (InitCheck() != B_OK)
		return B_FILE_ERROR;
	return host_fd_write(_Descriptor(), buffer, size);
}


ssize_t
BFile::WriteAt(off_t position, const void* buffer, size_t size)
{
	if (InitCheck() != B_OK)
		return B_FILE_ERROR;
	if (position < 0)
		return B_BAD_VALUE;
	return host_fd_write_at(_Descriptor(), position, buffer, size);
}


off_t
BFile::Seek(off_t position, uint32 seekMode)
{
	if (InitCheck() != B_OK)
		return B_FILE_ERROR;
	int whence;
	// Only the three known modes reach the host, which also ensures that whence is set.
	switch (seekMode) {
		case SEEK_SET:
		case SEEK_CUR:
		case SEEK_END:
			whence = (int)seekMode;
			break;
		default:
			return B_BAD_VALUE;
	}
	return host_fd_seek(_Descriptor(), position, whence);
}


off_t
BFile::Position() const
{
	if (InitCheck() != B_OK)
		return B_FILE_ERROR;
	// Moving by 0 from the current place returns the offset and leaves it unchanged.
	return host_fd_seek(_Descriptor(), 0, SEEK_CUR);
}


status_t
BFile::SetSize(off_t size)
{
	if (InitCheck() != B_OK)
		return B_FILE_ERROR;
	if (size < 0)
		return B_BAD_VALUE;
	return host_fd_set_size(_Descriptor(), size);
}


status_t
BFile::GetSize(off_t* size) const
{
	return BStatable::GetSize(size);
}


BFile&
BFile::operator=(const BFile& file)
{
	if (this != &file) {
		BNode::operator=(file);
		// BNode's assignment can fail while duplicating the descriptor; the mode is then cleared
		// instead of copied.
		fMode = InitCheck() == B_OK ? file.fMode : 0;
	}
	return *this;
}


status_t
BFile::_Opened(status_t status, uint32 openMode)
{
	if (status == B_OK) {
		// Opening alone does not prove that this is a file: a folder is turned down here, after
		// the descriptor exists.
		struct stat st;
		status = host_fd_stat(_Descriptor(), &st);
		if (status == B_OK && S_ISDIR(st.st_mode))
			status = B_IS_A_DIRECTORY;
	}
	if (status != B_OK) {
		// Unset() closes the descriptor and resets the status to B_NO_INIT, so the error must be
		// stored after it.
		BNode::Unset();
		_SetStatus(status);
		fMode = 0;
		return status;
	}
	fMode = openMode;
	return B_OK;
}
