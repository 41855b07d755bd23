/*
 * Provides byte streams with a position, over a caller's buffer (BMemoryIO) or over a heap block
 * that grows (BMallocIO). BPositionIO builds Read() and Write() from Position(), ReadAt() and
 * Seek(), so a subclass supplies only those and WriteAt(). Both memory streams share read_block()
 * and seek_block(), and differ in writing: BMemoryIO cuts a write short at the end of its buffer,
 * whereas BMallocIO enlarges its block through SetSize().
 */
#include <DataIO.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>


namespace {

// Reading from and seeking in a block of `length` bytes, shared by the
// two memory streams.
ssize_t
read_block(const char* data, size_t length, off_t position, void* buffer,
	size_t size)
{
	if (buffer == nullptr || position < 0)
		return B_BAD_VALUE;
	// The cast is sound because negative positions were refused above. At or past the end, a read
	// gives 0 bytes and no error.
	if ((size_t)position >= length)
		return 0;
	size_t available = length - (size_t)position;
	if (size > available)
		size = available;
	memcpy(buffer, data + position, size);
	return (ssize_t)size;
}


off_t
seek_block(off_t current, size_t length, off_t position, uint32 seekMode)
{
	off_t base;
	switch (seekMode) {
		case SEEK_SET:
			base = 0;
			break;
		case SEEK_CUR:
			base = current;
			break;
		case SEEK_END:
			base = (off_t)length;
			break;
		default:
			return B_BAD_VALUE;
	}
	// Only positions before the start are refused. With 10 bytes, SEEK_END and -3 give 7, and
	// SEEK_END and 5 give 15, past the end; reading there gives 0.
	if (base + position < 0)
		return B_BAD_VALUE;
	return base + position;
}

} // namespace


BDataIO::BDataIO()
{
}


BDataIO::~BDataIO()
{
}


BPositionIO::BPositionIO()
{
}


BPositionIO::~BPositionIO()
{
}


ssize_t
BPositionIO::Read(void* buffer, size_t size)
{
	off_t position = Position();
	ssize_t result = ReadAt(position, buffer, size);
	// Moves on by what was really read, so a short read continues at the right byte and an error
	// leaves the position alone.
	if (result > 0)
		Seek(position + result, SEEK_SET);
	return result;
}


ssize_t
BPositionIO::Write(const void* buffer, size_t size)
{
	off_t position = Position();
	ssize_t result = WriteAt(position, buffer, size);
	if (result > 0)
		Seek(position + result, SEEK_SET);
	return result;
}


status_t
BPositionIO::SetSize(off_t /*size*/)
{
	return B_ERROR;
}


status_t
BPositionIO::GetSize(off_t* size) const
{
	if (size == nullptr)
		return B_BAD_VALUE;
	// Measured by seeking to the end and back.
	BPositionIO* self = const_cast<BPositionIO*>(this);
	// Has to be saved before the seek to the end, or the way back would be lost.
	off_t position = Position();
	off_t end = self->Seek(0, SEEK_END);
	self->Seek(position, SEEK_SET);
	if (end < 0)
		return (status_t)end;
	*size = end;
	return B_OK;
}


// #pragma mark - BMemoryIO


BMemoryIO::BMemoryIO(void* data, size_t length) :
	fReadOnly(false),
	fBuffer(static_cast<char*>(data)),
	fLength(length),
	fBufferSize(length),
	fPosition(0)
{
}


// The const is cast away only to share fBuffer; fReadOnly makes WriteAt() and SetSize() refuse, so
// the data is not changed.
BMemoryIO::BMemoryIO(const void* data, size_t length) :
	fReadOnly(true),
	fBuffer(static_cast<char*>(const_cast<void*>(data))),
	fLength(length),
	fBufferSize(length),
	fPosition(0)
{
}


BMemoryIO::~BMemoryIO()
{
}


ssize_t
BMemoryIO::ReadAt(off_t position, void* buffer, size_t size)
{
	return read_block(fBuffer, fLength, position, buffer, size);
}


ssize_t
BMemoryIO::WriteAt(off_t position, const void* buffer, size_t size)
{
	if (fReadOnly)
		return B_NOT_ALLOWED;
	if (buffer == nullptr || position < 0)
		return B_BAD_VALUE;
	// The bound is the buffer's size, not the current length. With 8 bytes of buffer, writing 5 at
	// position 6 stores 2 and raises the length to at most 8.
	if ((size_t)position >= fBufferSize)
		return 0;
	size_t room = fBufferSize - (size_t)position;
	if (size > room)
		size = room;
	memcpy(fBuffer + position, buffer, size);
	if ((size_t)position + size > fLength)
		fLength = (size_t)position + size;
	return (ssize_t)size;
}


off_t
BMemoryIO::Seek(off_t position, uint32 seekMode)
{
	off_t result = seek_block((off_t)fPosition, fLength, position, seekMode);
	if (result >= 0)
		fPosition = (size_t)result;
	return result;
}


off_t
BMemoryIO::Position() const
{
	return (off_t)fPosition;
}


status_t
BMemoryIO::SetSize(off_t size)
{
	if (fReadOnly)
		return B_NOT_ALLOWED;
	// The buffer belongs to the caller and cannot grow; the length may move freely within it.
	if (size < 0 || (size_t)size > fBufferSize)
		return B_ERROR;
	fLength = (size_t)size;
	return B_OK;
}


// #pragma mark - BMallocIO


BMallocIO::BMallocIO() :
	fBlockSize(256),
	fMallocSize(0),
	fLength(0),
	fData(nullptr),
	fPosition(0)
{
}


BMallocIO::~BMallocIO()
{
	free(fData);
}


ssize_t
BMallocIO::ReadAt(off_t position, void* buffer, size_t size)
{
	return read_block(fData, fLength, position, buffer, size);
}


ssize_t
BMallocIO::WriteAt(off_t position, const void* buffer, size_t size)
{
	if (buffer == nullptr || position < 0)
		return B_BAD_VALUE;
	size_t end = (size_t)position + size;
	// SetSize() makes room and zeroes the gap between the old end and the position. If it fails,
	// nothing is written.
	if (end > fLength) {
		status_t status = SetSize((off_t)end);
		if (status != B_OK)
			return status;
	}
	memcpy(fData + position, buffer, size);
	return (ssize_t)size;
}


off_t
BMallocIO::Seek(off_t position, uint32 seekMode)
{
	off_t result = seek_block(fPosition, fLength, position, seekMode);
	if (result >= 0)
		fPosition = result;
	return result;
}


off_t
BMallocIO::Position() const
{
	return fPosition;
}


status_t
BMallocIO::SetSize(off_t size)
{
	if (size < 0)
		return B_BAD_VALUE;
	size_t newSize = (size_t)size;
	if (newSize > fMallocSize || newSize == 0) {
		// Rounds up to whole blocks, then at least doubles, so that many small writes do not each
		// reallocate. With blocks of 256, a size of 300 takes 512; going on to 600 would round to
		// 768, but doubling makes it 1024. A size of 0 frees the block.
		size_t allocation = newSize == 0
			? 0
			: ((newSize + fBlockSize - 1) / fBlockSize) * fBlockSize;
		if (allocation < fMallocSize * 2 && newSize > fMallocSize)
			allocation = fMallocSize * 2;
		if (allocation == 0) {
			free(fData);
			fData = nullptr;
		} else {
			// Kept apart from fData, because a failed realloc() leaves the old block valid and
			// still owned.
			char* data = static_cast<char*>(realloc(fData, allocation));
			if (data == nullptr)
				return B_NO_MEMORY;
			fData = data;
		}
		fMallocSize = allocation;
	}
	// Shrinking to a size above 0 keeps the block with its old bytes; clearing here stops them
	// from showing up when the length grows again.
	if (newSize > fLength)
		memset(fData + fLength, 0, newSize - fLength);
	fLength = newSize;
	return B_OK;
}


void
BMallocIO::SetBlockSize(size_t blockSize)
{
	// SetSize() divides by the block size, so 0 becomes 1.
	fBlockSize = blockSize > 0 ? blockSize : 1;
}


const void*
BMallocIO::Buffer() const
{
	// Still owned by the stream, and null while no block is held. A write or SetSize() that
	// reallocates may move it, so fetch the pointer again afterwards.
	return fData;
}


size_t
BMallocIO::BufferLength() const
{
	return fLength;
}
