#include "SettingsRecovery.h"

#include <string.h>

#include <string>

#include <ByteOrder.h>
#include <Message.h>

// The flattened form: a header (magic 'FOB1', checksum, size, what, flags,
// then the optional target and reply parts), then fields, each a flags byte
// (0x01 valid, 0x02 one-byte sizes, 0x08 a single item), the type, the item
// count unless single, the data size, the name and the data. Only the
// bounds of each field are found here; the field itself is read by the
// message's own reader, as a message of that one field.

namespace {

const uint32 kMagic = 'FOB1';
const uint32 kSwappedMagic = 0x31424f46;
const size_t kHeaderSize = 17;

const uint8 kHeaderValid = 0x01;
const uint8 kHeaderTarget = 0x02;
const uint8 kHeaderReply = 0x04;
const uint8 kFieldValid = 0x01;
const uint8 kFieldMini = 0x02;
const uint8 kFieldSingle = 0x08;


class Bytes {
public:
	Bytes(const uint8* data, size_t size, bool swap) :
		fData(data),
		fSize(size),
		fPosition(0),
		fSwap(swap)
	{
	}

	size_t Position() const { return fPosition; }

	bool Skip(size_t count)
	{
		if (count > fSize - fPosition)
			return false;
		fPosition += count;
		return true;
	}

	bool Byte(uint8* value)
	{
		if (fPosition >= fSize)
			return false;
		*value = fData[fPosition++];
		return true;
	}

	bool Int32(uint32* value)
	{
		if (fSize - fPosition < 4)
			return false;
		memcpy(value, fData + fPosition, 4);
		if (fSwap)
			*value = B_SWAP_INT32(*value);
		fPosition += 4;
		return true;
	}

	bool Size(bool mini, uint32* value)
	{
		uint8 byte;
		if (!mini)
			return Int32(value);
		if (!Byte(&byte))
			return false;
		*value = byte;
		return true;
	}

private:
	const uint8* fData;
	size_t fSize;
	size_t fPosition;
	bool fSwap;
};


// The sum of the header bytes after the checksum field, in groups of four
// read from the most significant byte down, the bytes left over added as
// a running value.
uint32
header_checksum(const uint8* bytes, size_t length)
{
	uint32 sum = 0;
	size_t i = 0;
	for (; i + 4 <= length; i += 4) {
		sum += ((uint32)bytes[i] << 24) | ((uint32)bytes[i + 1] << 16)
			| ((uint32)bytes[i + 2] << 8) | bytes[i + 3];
	}
	uint32 running = 0;
	for (; i < length; i++) {
		running = running * 256 + bytes[i];
		sum += running;
	}
	return sum;
}


void
put_int32(std::string& out, size_t offset, uint32 value, bool swap)
{
	if (swap)
		value = B_SWAP_INT32(value);
	memcpy(&out[offset], &value, 4);
}


// A message holding only the field whose bytes are given, in the byte
// order of the file it came from.
std::string
one_field_message(const uint8* field, size_t size, bool swap)
{
	std::string flat(kHeaderSize, '\0');
	put_int32(flat, 0, kMagic, swap);
	flat[16] = (char)kHeaderValid;
	flat.append(reinterpret_cast<const char*>(field), size);
	flat.push_back('\0');
	put_int32(flat, 8, flat.size(), swap);
	put_int32(flat, 4,
		header_checksum(reinterpret_cast<const uint8*>(flat.data()) + 8,
			kHeaderSize - 8),
		swap);
	return flat;
}


// Adds the one field of `field` to `into`; false when `into` holds that
// name with another type.
bool
take_field(const BMessage& field, BMessage* into)
{
	const char* name;
	type_code type;
	int32 count;
	bool fixedSize;
	if (field.GetInfo(B_ANY_TYPE, 0, &name, &type, &count) != B_OK
		|| field.GetInfo(name, &type, &fixedSize) != B_OK)
		return false;
	type_code existing;
	if (into->GetInfo(name, &existing) == B_OK && existing != type)
		return false;
	for (int32 i = 0; i < count; i++) {
		const void* data;
		ssize_t size;
		if (field.FindData(name, type, i, &data, &size) != B_OK
			|| into->AddData(name, type, data, size, fixedSize) != B_OK)
			return false;
	}
	return true;
}

} // namespace


int32
recover_message_fields(const void* data, size_t size, BMessage* into)
{
	const uint8* bytes = static_cast<const uint8*>(data);
	if (bytes == NULL || size < kHeaderSize)
		return 0;
	uint32 magic;
	memcpy(&magic, bytes, 4);
	if (magic != kMagic && magic != kSwappedMagic)
		return 0;
	bool swap = magic == kSwappedMagic;

	Bytes reader(bytes, size, swap);
	uint32 checksum, recordedSize, what;
	uint8 headerFlags;
	reader.Skip(4);
	if (!reader.Int32(&checksum) || !reader.Int32(&recordedSize)
		|| !reader.Int32(&what) || !reader.Byte(&headerFlags)
		|| (headerFlags & kHeaderValid) == 0)
		return 0;
	if ((headerFlags & kHeaderTarget) != 0 && !reader.Skip(4))
		return 0;
	if ((headerFlags & kHeaderReply) != 0 && !reader.Skip(3 * 4 + 4))
		return 0;
	if (header_checksum(bytes + 8, reader.Position() - 8) != checksum)
		return 0;

	int32 recovered = 0;
	for (;;) {
		size_t start = reader.Position();
		uint8 flags;
		if (!reader.Byte(&flags) || (flags & kFieldValid) == 0)
			break;
		bool mini = (flags & kFieldMini) != 0;
		uint32 type, count, dataSize;
		uint8 nameLength;
		if (!reader.Int32(&type)
			|| ((flags & kFieldSingle) == 0 && !reader.Size(mini, &count))
			|| !reader.Size(mini, &dataSize) || !reader.Byte(&nameLength)
			|| !reader.Skip(nameLength) || !reader.Skip(dataSize))
			break;

		std::string flat = one_field_message(bytes + start,
			reader.Position() - start, swap);
		BMessage field;
		if (field.Unflatten(flat.data()) != B_OK || !take_field(field, into))
			break;
		recovered++;
	}
	return recovered;
}
