// Flattening a message and reading it back, from a buffer or a stream.

#include <Message.h>

#include <string.h>

#include <ByteOrder.h>
#include <DataIO.h>

#include "app/MessagePrivate.h"

using BPrivate::MessageField;
using BPrivate::MessageFields;

// The flattened form, written as the platform writes it on x86:
//
//   header: magic 'FOB1', checksum, flattened size, what, header flags
//           (0x01 valid, 0x02 target token, 0x04 reply information)
//   fields: flags (0x01 valid, 0x02 mini sizes, 0x04 fixed-size items,
//           0x08 single item), type, [count], data size, name length, name,
//           data; variable-size items are an int32 size and the bytes,
//           padded to 8
//   a field flags byte without 0x01 ends the message.
//
// Target and reply information only mean something inside this process, so
// they are never written; a reader skips them.

namespace {

const uint32 kMagic = 'FOB1';
const uint32 kSwappedMagic = 0x31424f46; // 'FOB1' with its bytes reversed

const uint8 kHeaderValid = 0x01;
const uint8 kHeaderTarget = 0x02;
const uint8 kHeaderReply = 0x04;

const uint8 kFieldValid = 0x01;
const uint8 kFieldMini = 0x02;
const uint8 kFieldFixed = 0x04;
const uint8 kFieldSingle = 0x08;

const size_t kHeaderSize = 17;
// No message of this system comes near this; a larger recorded size is
// taken for damage before anything is allocated for it.
const size_t kMaxFlattenedSize = 64 * 1024 * 1024;
const size_t kReadChunk = 64 * 1024;
// Messages up to this size are read from a stream without a heap buffer.
const size_t kSmallMessage = 2048;


size_t
padded_item_size(size_t size)
{
	return (4 + size + 7) & ~size_t(7);
}


size_t
field_data_size(const MessageField& field)
{
	size_t size = 0;
	for (const std::string& item : field.items)
		size += field.fixedSize ? item.size() : padded_item_size(item.size());
	return size;
}


bool
is_mini(const MessageField& field, size_t dataSize)
{
	return dataSize <= 255 && field.items.size() <= 255;
}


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
append_int32(std::string& out, uint32 value)
{
	uint32 little = B_HOST_TO_LENDIAN_INT32(value);
	out.append(reinterpret_cast<const char*>(&little), 4);
}


void
put_int32(std::string& out, size_t offset, uint32 value)
{
	uint32 little = B_HOST_TO_LENDIAN_INT32(value);
	memcpy(&out[offset], &little, 4);
}


ssize_t
flattened_size(const MessageFields* fields)
{
	size_t size = kHeaderSize + 1;
	if (fields == nullptr)
		return size;
	for (const MessageField& field : fields->list) {
		size_t dataSize = field_data_size(field);
		bool mini = is_mini(field, dataSize);
		size += 1 + 4;
		if (field.items.size() != 1)
			size += mini ? 1 : 4;
		size += (mini ? 1 : 4) + 1 + field.name.size() + dataSize;
	}
	return size;
}

} // namespace


void
BPrivate::flatten_into(const MessageFields* fields, uint32 what,
	std::string& out)
{
	out.clear();
	out.reserve(flattened_size(fields));
	append_int32(out, kMagic);
	append_int32(out, 0); // checksum, below
	append_int32(out, 0); // size, below
	append_int32(out, what);
	out.push_back((char)kHeaderValid);

	if (fields != nullptr) {
		for (const MessageField& field : fields->list) {
			size_t dataSize = field_data_size(field);
			bool mini = is_mini(field, dataSize);
			bool single = field.items.size() == 1;
			uint8 flags = kFieldValid;
			if (mini)
				flags |= kFieldMini;
			if (field.fixedSize)
				flags |= kFieldFixed;
			if (single)
				flags |= kFieldSingle;
			out.push_back((char)flags);
			append_int32(out, field.type);
			if (!single) {
				if (mini)
					out.push_back((char)field.items.size());
				else
					append_int32(out, field.items.size());
			}
			if (mini)
				out.push_back((char)dataSize);
			else
				append_int32(out, dataSize);
			out.push_back((char)field.name.size());
			out.append(field.name);
			for (const std::string& item : field.items) {
				if (field.fixedSize) {
					out.append(item);
					continue;
				}
				append_int32(out, item.size());
				out.append(item);
				out.append(padded_item_size(item.size()) - 4 - item.size(),
					'\0');
			}
		}
	}
	out.push_back('\0');

	put_int32(out, 8, out.size());
	put_int32(out, 4,
		header_checksum(reinterpret_cast<const uint8*>(out.data()) + 8,
			kHeaderSize - 8));
}


namespace {

// Reads integers of either byte order from bytes it never leaves.
class Reader {
public:
	Reader(const uint8* data, size_t length, bool swap) :
		fData(data),
		fLength(length),
		fPosition(0),
		fSwap(swap)
	{
	}

	size_t Position() const { return fPosition; }
	size_t Remaining() const { return fLength - fPosition; }

	bool Skip(size_t count)
	{
		if (count > Remaining())
			return false;
		fPosition += count;
		return true;
	}

	bool Byte(uint8* value)
	{
		if (Remaining() < 1)
			return false;
		*value = fData[fPosition++];
		return true;
	}

	bool Int32(uint32* value)
	{
		if (Remaining() < 4)
			return false;
		memcpy(value, fData + fPosition, 4);
		if (fSwap)
			*value = B_SWAP_INT32(*value);
		fPosition += 4;
		return true;
	}

	// A size in the 1- or 4-byte form.
	bool Size(bool mini, uint32* value)
	{
		if (!mini)
			return Int32(value);
		uint8 byte;
		if (!Byte(&byte))
			return false;
		*value = byte;
		return true;
	}

	bool Bytes(size_t count, const uint8** bytes)
	{
		if (count > Remaining())
			return false;
		*bytes = fData + fPosition;
		fPosition += count;
		return true;
	}

private:
	const uint8* fData;
	size_t fLength;
	size_t fPosition;
	bool fSwap;
};


void
swap_item(type_code type, std::string& item)
{
	if (type == B_MESSENGER_TYPE) {
		// The types swapped here are all ones swap_data knows.
		(void)swap_data(B_INT32_TYPE, &item[0], item.size() & ~size_t(3),
			B_SWAP_ALWAYS);
	} else if (type == B_REF_TYPE) {
		// device (int32), directory (int64), then the name's bytes
		if (item.size() >= 12) {
			(void)swap_data(B_INT32_TYPE, &item[0], 4, B_SWAP_ALWAYS);
			(void)swap_data(B_INT64_TYPE, &item[4], 8, B_SWAP_ALWAYS);
		}
	} else if (is_type_swapped(type)) {
		// Types without a fixed item layout are left as they are.
		(void)swap_data(type, &item[0], item.size(), B_SWAP_ALWAYS);
	}
}


// How many fields follow, read from their headers alone, so that the field
// list is made once at its size; the parse proper checks everything. Past a
// bound the list grows as it goes, so that damaged bytes cannot ask for
// much more memory than they take.
size_t
count_fields(Reader reader)
{
	const size_t kMaxReserved = 64;
	size_t count = 0;
	while (count < kMaxReserved) {
		uint8 flags;
		uint32 type, items, dataSize;
		uint8 nameLength;
		bool mini;
		if (!reader.Byte(&flags) || (flags & kFieldValid) == 0)
			return count;
		mini = (flags & kFieldMini) != 0;
		if (!reader.Int32(&type)
			|| ((flags & kFieldSingle) == 0 && !reader.Size(mini, &items))
			|| !reader.Size(mini, &dataSize) || !reader.Byte(&nameLength)
			|| !reader.Skip(nameLength) || !reader.Skip(dataSize)) {
			return count;
		}
		count++;
	}
	return count;
}


// Parses a flattened message held in exactly `length` bytes.
status_t
parse_flattened(const uint8* data, size_t length, uint32* whatFound,
	MessageFields* fields)
{
	if (length < 4)
		return B_NOT_A_MESSAGE;
	uint32 magic;
	memcpy(&magic, data, 4);
	if (magic != kMagic && magic != kSwappedMagic)
		return B_NOT_A_MESSAGE;
	bool swap = magic == kSwappedMagic;

	Reader reader(data, length, swap);
	uint32 checksum, size, what;
	uint8 headerFlags;
	reader.Skip(4);
	if (!reader.Int32(&checksum) || !reader.Int32(&size) || !reader.Int32(&what)
		|| !reader.Byte(&headerFlags))
		return B_BAD_DATA;
	if (size != length || (headerFlags & kHeaderValid) == 0)
		return B_BAD_DATA;
	if ((headerFlags & kHeaderTarget) != 0 && !reader.Skip(4))
		return B_BAD_DATA;
	if ((headerFlags & kHeaderReply) != 0 && !reader.Skip(3 * 4 + 4))
		return B_BAD_DATA;
	if (header_checksum(data + 8, reader.Position() - 8) != checksum)
		return B_BAD_DATA;

	fields->list.reserve(count_fields(reader));
	for (;;) {
		uint8 flags;
		if (!reader.Byte(&flags))
			return B_BAD_DATA;
		if ((flags & kFieldValid) == 0)
			break;

		bool mini = (flags & kFieldMini) != 0;
		bool fixed = (flags & kFieldFixed) != 0;
		uint32 type, count = 1, dataSize;
		uint8 nameLength;
		const uint8* name;
		const uint8* items;
		if (!reader.Int32(&type))
			return B_BAD_DATA;
		if ((flags & kFieldSingle) == 0 && !reader.Size(mini, &count))
			return B_BAD_DATA;
		if (!reader.Size(mini, &dataSize) || !reader.Byte(&nameLength)
			|| !reader.Bytes(nameLength, &name)
			|| !reader.Bytes(dataSize, &items))
			return B_BAD_DATA;

		// Every count is checked against the bytes that are there before
		// anything is allocated for it: a fixed item is at least 1 byte, a
		// variable one at least 8 with its size and padding.
		if (count == 0 || type == B_ANY_TYPE)
			return B_BAD_DATA;
		if (fixed ? (dataSize % count != 0 || dataSize / count == 0)
				  : count > dataSize / 8)
			return B_BAD_DATA;

		MessageField* field = nullptr;
		for (MessageField& existing : fields->list) {
			if (existing.name.size() == nameLength
				&& memcmp(existing.name.data(), name, nameLength) == 0) {
				field = &existing;
			}
		}
		if (field == nullptr) {
			fields->list.emplace_back();
			field = &fields->list.back();
			field->name.assign(reinterpret_cast<const char*>(name), nameLength);
			field->type = type;
			field->fixedSize = fixed;
		} else if (field->type != type || field->fixedSize != fixed)
			return B_BAD_DATA;
		field->items.reserve(field->items.size() + count);

		Reader itemReader(items, dataSize, swap);
		for (uint32 i = 0; i < count; i++) {
			const uint8* bytes;
			uint32 itemSize;
			if (fixed)
				itemSize = dataSize / count;
			else if (!itemReader.Int32(&itemSize))
				return B_BAD_DATA;
			if (!itemReader.Bytes(itemSize, &bytes))
				return B_BAD_DATA;
			if (!fixed) {
				size_t padding = padded_item_size(itemSize) - 4 - itemSize;
				// The padding of the last item may be all that is missing.
				if (!itemReader.Skip(min_c(padding, itemReader.Remaining())))
					return B_BAD_DATA;
			}
			if (fixed && !field->items.empty()
				&& field->items.front().size() != itemSize)
				return B_BAD_DATA;
			field->items.emplace_back(reinterpret_cast<const char*>(bytes),
				itemSize);
			if (swap)
				swap_item(type, field->items.back());
		}
		if (itemReader.Remaining() != 0)
			return B_BAD_DATA;
	}

	*whatFound = what;
	return B_OK;
}


// Reads up to `size` bytes; answers how many came, or the stream's error.
ssize_t
read_fully(BDataIO* stream, void* buffer, size_t size)
{
	size_t done = 0;
	while (done < size) {
		ssize_t bytes = stream->Read(static_cast<char*>(buffer) + done,
			size - done);
		if (bytes < 0)
			return bytes;
		if (bytes == 0)
			break;
		done += bytes;
	}
	return done;
}

} // namespace


// #pragma mark - flattening


ssize_t
BMessage::FlattenedSize() const
{
	return flattened_size(fFields);
}


status_t
BMessage::Flatten(char* buffer, ssize_t size) const
{
	if (buffer == NULL || size < FlattenedSize())
		return B_BAD_VALUE;
	std::string flat;
	flatten_into(fFields, what, flat);
	memcpy(buffer, flat.data(), flat.size());
	return B_OK;
}


status_t
BMessage::Flatten(BDataIO* stream, ssize_t* size) const
{
	if (stream == NULL)
		return B_BAD_VALUE;
	std::string flat;
	flatten_into(fFields, what, flat);
	size_t done = 0;
	while (done < flat.size()) {
		ssize_t written = stream->Write(flat.data() + done, flat.size() - done);
		if (written < 0) {
			if (size != NULL)
				*size = done;
			return written;
		}
		if (written == 0) {
			if (size != NULL)
				*size = done;
			return B_IO_ERROR;
		}
		done += written;
	}
	if (size != NULL)
		*size = done;
	return B_OK;
}


status_t
BMessage::Unflatten(const char* flattened)
{
	if (flattened == NULL)
		return B_BAD_VALUE;
	// The caller vouches for the size the header records: read the magic
	// and that size, then nothing beyond it.
	uint32 magic, size;
	memcpy(&magic, flattened, 4);
	if (magic != kMagic && magic != kSwappedMagic) {
		// Emptying a message cannot fail.
		(void)MakeEmpty();
		return B_NOT_A_MESSAGE;
	}
	memcpy(&size, flattened + 8, 4);
	if (magic == kSwappedMagic)
		size = B_SWAP_INT32(size);
	if (size < kHeaderSize + 1 || size > kMaxFlattenedSize) {
		(void)MakeEmpty();
		return B_BAD_DATA;
	}
	return _Unflatten(flattened, size);
}


status_t
BMessage::_Unflatten(const char* data, size_t length)
{
	uint32 size = 0;
	if (length >= 12) {
		uint32 magic;
		memcpy(&magic, data, 4);
		memcpy(&size, data + 8, 4);
		if (magic == kSwappedMagic)
			size = B_SWAP_INT32(size);
	}
	MessageFields* fields = new MessageFields;
	uint32 whatFound = 0;
	status_t status = size > length
		? B_BAD_DATA
		: parse_flattened(reinterpret_cast<const uint8*>(data),
			length >= 12 ? size : length, &whatFound, fields);
	if (status != B_OK) {
		delete fields;
		// Emptying a message cannot fail.
		(void)MakeEmpty();
		return status;
	}
	delete fFields;
	fFields = fields;
	what = whatFound;
	return B_OK;
}


status_t
BMessage::Unflatten(BDataIO* stream)
{
	if (stream == NULL)
		return B_BAD_VALUE;

	uint8 header[12];
	ssize_t bytes = read_fully(stream, header, sizeof(header));
	if (bytes < 0) {
		// Emptying a message cannot fail.
		(void)MakeEmpty();
		return bytes;
	}
	uint32 magic = 0, size;
	if (bytes >= 4)
		memcpy(&magic, header, 4);
	if (magic != kMagic && magic != kSwappedMagic) {
		(void)MakeEmpty();
		return B_NOT_A_MESSAGE;
	}
	if (bytes < (ssize_t)sizeof(header)) {
		(void)MakeEmpty();
		return B_BAD_DATA;
	}
	memcpy(&size, header + 8, 4);
	if (magic == kSwappedMagic)
		size = B_SWAP_INT32(size);
	if (size < kHeaderSize + 1 || size > kMaxFlattenedSize) {
		(void)MakeEmpty();
		return B_BAD_DATA;
	}

	// A small message is read on the stack.
	char small[kSmallMessage];
	if (size <= sizeof(small)) {
		memcpy(small, header, sizeof(header));
		bytes = read_fully(stream, small + sizeof(header),
			size - sizeof(header));
		if (bytes < 0) {
			(void)MakeEmpty();
			return bytes;
		}
		if ((size_t)bytes < size - sizeof(header)) {
			(void)MakeEmpty();
			return B_BAD_DATA;
		}
		return _Unflatten(small, size);
	}

	// The buffer grows with what actually arrives, so a recorded size that
	// the stream does not back costs no memory.
	std::string flat(reinterpret_cast<const char*>(header), sizeof(header));
	while (flat.size() < size) {
		size_t have = flat.size();
		size_t want = min_c((size_t)size - have, kReadChunk);
		flat.resize(have + want);
		bytes = read_fully(stream, &flat[have], want);
		if (bytes < 0) {
			(void)MakeEmpty();
			return bytes;
		}
		if ((size_t)bytes < want) {
			(void)MakeEmpty();
			return B_BAD_DATA;
		}
	}
	return _Unflatten(flat.data(), flat.size());
}
