#ifndef _DATA_IO_H
#define _DATA_IO_H

#include <SupportDefs.h>

// A stream of bytes. Read and Write answer the number of bytes moved, or a
// negative status.
class BDataIO {
public:
							BDataIO();
	virtual					~BDataIO();

	virtual ssize_t			Read(void* buffer, size_t size) = 0;
	virtual ssize_t			Write(const void* buffer, size_t size) = 0;

private:
							BDataIO(const BDataIO&) = delete;
	BDataIO&				operator=(const BDataIO&) = delete;
};

// A stream with a position; seek_mode values are SEEK_SET, SEEK_CUR, SEEK_END.
class BPositionIO : public BDataIO {
public:
							BPositionIO();
	virtual					~BPositionIO();

	virtual ssize_t			Read(void* buffer, size_t size);
	virtual ssize_t			Write(const void* buffer, size_t size);

	virtual ssize_t			ReadAt(off_t position, void* buffer, size_t size) = 0;
	virtual ssize_t			WriteAt(off_t position, const void* buffer,
								size_t size) = 0;

	virtual off_t			Seek(off_t position, uint32 seekMode) = 0;
	virtual off_t			Position() const = 0;

	[[nodiscard]] virtual status_t	SetSize(off_t size);
	[[nodiscard]] virtual status_t	GetSize(off_t* size) const;
};

// A fixed block of memory owned by the caller.
class BMemoryIO : public BPositionIO {
public:
							BMemoryIO(void* data, size_t length);
							BMemoryIO(const void* data, size_t length);
	virtual					~BMemoryIO();

	virtual ssize_t			ReadAt(off_t position, void* buffer, size_t size);
	virtual ssize_t			WriteAt(off_t position, const void* buffer,
								size_t size);

	virtual off_t			Seek(off_t position, uint32 seekMode);
	virtual off_t			Position() const;

	[[nodiscard]] virtual status_t	SetSize(off_t size);

private:
	bool					fReadOnly;
	char*					fBuffer;
	size_t					fLength;
	size_t					fBufferSize;
	size_t					fPosition;
};

// A growing block of memory that the object owns.
class BMallocIO : public BPositionIO {
public:
							BMallocIO();
	virtual					~BMallocIO();

	virtual ssize_t			ReadAt(off_t position, void* buffer, size_t size);
	virtual ssize_t			WriteAt(off_t position, const void* buffer,
								size_t size);

	virtual off_t			Seek(off_t position, uint32 seekMode);
	virtual off_t			Position() const;

	[[nodiscard]] virtual status_t	SetSize(off_t size);

	void					SetBlockSize(size_t blockSize);

	const void*				Buffer() const;
	size_t					BufferLength() const;

private:
	size_t					fBlockSize;
	size_t					fMallocSize;
	size_t					fLength;
	char*					fData;
	off_t					fPosition;
};

#endif
