#include <Message.h>

#include <ctype.h>
#include <inttypes.h>
#include <stdio.h>
#include <string.h>

#include <ByteOrder.h>
#include <DataIO.h>
#include <Handler.h>
#include <Messenger.h>
#include <String.h>

#include "app/LooperPort.h"
#include "app/MessagePrivate.h"

using BPrivate::MessageDelivery;
using BPrivate::MessageField;
using BPrivate::MessageFields;
using BPrivate::ReplySlot;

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
const uint32 kSwappedMagic = 0x31424f46;	// 'FOB1' with its bytes reversed

const uint8 kHeaderValid = 0x01;
const uint8 kHeaderTarget = 0x02;
const uint8 kHeaderReply = 0x04;

const uint8 kFieldValid = 0x01;
const uint8 kFieldMini = 0x02;
const uint8 kFieldFixed = 0x04;
const uint8 kFieldSingle = 0x08;

const size_t kHeaderSize = 17;
const size_t kMaxNameLength = 255;
// No message of this system comes near this; a larger recorded size is
// taken for damage before anything is allocated for it.
const size_t kMaxFlattenedSize = 64 * 1024 * 1024;
const size_t kReadChunk = 64 * 1024;

struct MessengerData {
	int32	port;
	int32	token;
	int32	team;
	int32	reserved;
};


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


void
flatten_into(const MessageFields* fields, uint32 what, std::string& out)
{
	out.clear();
	out.reserve(flattened_size(fields));
	append_int32(out, kMagic);
	append_int32(out, 0);		// checksum, below
	append_int32(out, 0);		// size, below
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
	put_int32(out, 4, header_checksum(
		reinterpret_cast<const uint8*>(out.data()) + 8, kHeaderSize - 8));
}


// Reads integers of either byte order from bytes it never leaves.
class Reader {
public:
	Reader(const uint8* data, size_t length, bool swap)
		: fData(data), fLength(length), fPosition(0), fSwap(swap) {}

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
	const uint8*	fData;
	size_t			fLength;
	size_t			fPosition;
	bool			fSwap;
};


void
swap_item(type_code type, std::string& item)
{
	if (type == B_MESSENGER_TYPE) {
		swap_data(B_INT32_TYPE, &item[0], item.size() & ~size_t(3),
			B_SWAP_ALWAYS);
	} else if (type == B_REF_TYPE) {
		// device (int32), directory (int64), then the name's bytes
		if (item.size() >= 12) {
			swap_data(B_INT32_TYPE, &item[0], 4, B_SWAP_ALWAYS);
			swap_data(B_INT64_TYPE, &item[4], 8, B_SWAP_ALWAYS);
		}
	} else if (is_type_swapped(type)) {
		// Types without a fixed item layout are left as they are.
		swap_data(type, &item[0], item.size(), B_SWAP_ALWAYS);
	}
}


MessageField*
find_field(MessageFields* fields, const char* name)
{
	if (fields == nullptr)
		return nullptr;
	for (MessageField& field : fields->list) {
		if (field.name == name)
			return &field;
	}
	return nullptr;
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
	if (!reader.Int32(&checksum) || !reader.Int32(&size)
		|| !reader.Int32(&what) || !reader.Byte(&headerFlags))
		return B_BAD_DATA;
	if (size != length || (headerFlags & kHeaderValid) == 0)
		return B_BAD_DATA;
	if ((headerFlags & kHeaderTarget) != 0 && !reader.Skip(4))
		return B_BAD_DATA;
	if ((headerFlags & kHeaderReply) != 0 && !reader.Skip(3 * 4 + 4))
		return B_BAD_DATA;
	if (header_checksum(data + 8, reader.Position() - 8) != checksum)
		return B_BAD_DATA;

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

		std::string fieldName(reinterpret_cast<const char*>(name),
			nameLength);
		MessageField* field = nullptr;
		for (MessageField& existing : fields->list) {
			if (existing.name == fieldName)
				field = &existing;
		}
		if (field == nullptr) {
			fields->list.push_back(MessageField{fieldName, type, fixed, {}});
			field = &fields->list.back();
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
			std::string item(reinterpret_cast<const char*>(bytes), itemSize);
			if (swap)
				swap_item(type, item);
			if (fixed && !field->items.empty()
				&& field->items.front().size() != item.size())
				return B_BAD_DATA;
			field->items.push_back(std::move(item));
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


const char*
type_name(type_code type, char buffer[5])
{
	for (int i = 0; i < 4; i++) {
		char c = (char)(type >> (24 - 8 * i));
		buffer[i] = isprint((unsigned char)c) ? c : '.';
	}
	buffer[4] = '\0';
	return buffer;
}


void
print_message(const BMessage& message, int depth);


void
print_item(const MessageField& field, const std::string& item, int depth)
{
	const char* bytes = item.data();
	size_t size = item.size();
	auto fixed = [&](size_t wanted) { return size == wanted; };

	switch (field.type) {
		case B_BOOL_TYPE:
			if (fixed(1)) {
				printf("%s\n", bytes[0] != 0 ? "TRUE" : "FALSE");
				return;
			}
			break;
		case B_INT8_TYPE:
			if (fixed(1)) {
				printf("0x%x or %d or '%c'\n", (uint8)bytes[0],
					(int8)bytes[0],
					isprint((unsigned char)bytes[0]) ? bytes[0] : '.');
				return;
			}
			break;
		case B_INT16_TYPE:
			if (fixed(2)) {
				int16 value;
				memcpy(&value, bytes, 2);
				printf("0x%x or %d\n", (uint16)value, value);
				return;
			}
			break;
		case B_INT32_TYPE:
		case B_UINT32_TYPE:
			if (fixed(4)) {
				int32 value;
				memcpy(&value, bytes, 4);
				printf("0x%" PRIx32 " or %" PRId32 "\n", (uint32)value, value);
				return;
			}
			break;
		case B_INT64_TYPE:
		case B_UINT64_TYPE:
			if (fixed(8)) {
				int64 value;
				memcpy(&value, bytes, 8);
				printf("0x%" PRIx64 " or %" PRId64 "\n", (uint64)value, value);
				return;
			}
			break;
		case B_FLOAT_TYPE:
			if (fixed(4)) {
				float value;
				memcpy(&value, bytes, 4);
				printf("%.4f\n", value);
				return;
			}
			break;
		case B_DOUBLE_TYPE:
			if (fixed(8)) {
				double value;
				memcpy(&value, bytes, 8);
				printf("%.8f\n", value);
				return;
			}
			break;
		case B_POINT_TYPE:
			if (fixed(8)) {
				float value[2];
				memcpy(value, bytes, 8);
				printf("BPoint(x:%.1f, y:%.1f)\n", value[0], value[1]);
				return;
			}
			break;
		case B_RECT_TYPE:
			if (fixed(16)) {
				float value[4];
				memcpy(value, bytes, 16);
				printf("BRect(l:%.1f, t:%.1f, r:%.1f, b:%.1f)\n", value[0],
					value[1], value[2], value[3]);
				return;
			}
			break;
		case B_STRING_TYPE:
		case B_MIME_TYPE:
			printf("\"%.*s\"\n", (int)strnlen(bytes, size), bytes);
			return;
		case B_MESSAGE_TYPE:
		{
			BMessage nested;
			if (depth < 16 && nested.Unflatten(bytes) == B_OK) {
				printf("\n");
				print_message(nested, depth + 1);
				return;
			}
			break;
		}
		default:
			break;
	}
	printf("(%zu bytes)\n", size);
}


void
print_message(const BMessage& message, int depth)
{
	char indent[64];
	int width = min_c(depth * 4, (int)sizeof(indent) - 1);
	memset(indent, ' ', width);
	indent[width] = '\0';

	char code[5];
	printf("%sBMessage: what = '%s' (0x%" PRIx32 ", or %" PRIu32 ")\n",
		indent, type_name(message.what, code), message.what, message.what);
	const char* name;
	type_code type;
	int32 count;
	for (int32 i = 0; message.GetInfo(B_ANY_TYPE, i, &name, &type, &count)
			== B_OK; i++) {
		for (int32 j = 0; j < count; j++) {
			const void* data;
			ssize_t size;
			message.FindData(name, type, j, &data, &size);
			printf("%s    entry %14s, type='%s', c=%" PRId32 ", size=%3zd, "
				"data[%" PRId32 "]: ", indent, name, type_name(type, code),
				count, size, j);
			MessageField field{name, type, true, {}};
			print_item(field, std::string((const char*)data, size), depth);
		}
	}
}

}	// namespace


namespace BPrivate {

ReplySlot::~ReplySlot()
{
	delete fReply;
}


bool
ReplySlot::Complete(BMessage* reply)
{
	std::lock_guard<std::mutex> guard(fLock);
	if (fComplete) {
		delete reply;
		return false;
	}
	fReply = reply;
	fComplete = true;
	fDone.notify_all();
	return true;
}


status_t
ReplySlot::Wait(bigtime_t timeout, BMessage** reply)
{
	std::unique_lock<std::mutex> guard(fLock);
	if (!wait_with_timeout(fDone, guard, timeout, [this] { return fComplete; }))
		return B_TIMED_OUT;
	*reply = fReply;
	fReply = nullptr;
	return B_OK;
}

}	// namespace BPrivate


// #pragma mark - life


BMessage::BMessage()
	:
	what(0),
	fFields(NULL),
	fDelivery(NULL)
{
}


BMessage::BMessage(uint32 what)
	:
	what(what),
	fFields(NULL),
	fDelivery(NULL)
{
}


BMessage::BMessage(const BMessage& other)
	:
	what(other.what),
	fFields(other.fFields != NULL ? new MessageFields(*other.fFields) : NULL),
	fDelivery(NULL)
{
}


BMessage::~BMessage()
{
	// A sender still waiting learns that no reply will come.
	if (fDelivery != NULL && fDelivery->waiting && !fDelivery->replied)
		fDelivery->waiting->Complete(new BMessage(B_NO_REPLY));
	delete fFields;
	delete fDelivery;
}


BMessage&
BMessage::operator=(const BMessage& other)
{
	if (this == &other)
		return *this;
	what = other.what;
	MessageFields* copy = other.fFields != NULL
		? new MessageFields(*other.fFields) : NULL;
	delete fFields;
	fFields = copy;
	return *this;
}


MessageDelivery*
BMessage::_Delivery()
{
	if (fDelivery == NULL)
		fDelivery = new MessageDelivery;
	return fDelivery;
}


// #pragma mark - fields


status_t
BMessage::GetInfo(type_code typeRequested, int32 index, char** nameFound,
	type_code* typeFound, int32* countFound) const
{
	return GetInfo(typeRequested, index, const_cast<const char**>(nameFound),
		typeFound, countFound);
}


status_t
BMessage::GetInfo(type_code typeRequested, int32 index,
	const char** nameFound, type_code* typeFound, int32* countFound) const
{
	if (index < 0)
		return B_BAD_INDEX;
	int32 matching = 0;
	if (fFields != NULL) {
		for (const MessageField& field : fFields->list) {
			if (typeRequested != B_ANY_TYPE && field.type != typeRequested)
				continue;
			if (matching++ != index)
				continue;
			if (nameFound != NULL)
				*nameFound = field.name.c_str();
			if (typeFound != NULL)
				*typeFound = field.type;
			if (countFound != NULL)
				*countFound = field.items.size();
			return B_OK;
		}
	}
	return matching == 0 ? B_BAD_TYPE : B_BAD_INDEX;
}


status_t
BMessage::GetInfo(const char* name, type_code* typeFound,
	int32* countFound) const
{
	if (name == NULL)
		return B_BAD_VALUE;
	const MessageField* field = find_field(fFields, name);
	if (field == NULL) {
		if (typeFound != NULL)
			*typeFound = B_ANY_TYPE;
		if (countFound != NULL)
			*countFound = 0;
		return B_NAME_NOT_FOUND;
	}
	if (typeFound != NULL)
		*typeFound = field->type;
	if (countFound != NULL)
		*countFound = field->items.size();
	return B_OK;
}


status_t
BMessage::GetInfo(const char* name, type_code* typeFound,
	bool* fixedSize) const
{
	if (name == NULL)
		return B_BAD_VALUE;
	const MessageField* field = find_field(fFields, name);
	if (field == NULL)
		return B_NAME_NOT_FOUND;
	if (typeFound != NULL)
		*typeFound = field->type;
	if (fixedSize != NULL)
		*fixedSize = field->fixedSize;
	return B_OK;
}


int32
BMessage::CountNames(type_code type) const
{
	if (fFields == NULL)
		return 0;
	int32 count = 0;
	for (const MessageField& field : fFields->list) {
		if (type == B_ANY_TYPE || field.type == type)
			count++;
	}
	return count;
}


bool
BMessage::IsEmpty() const
{
	return fFields == NULL || fFields->list.empty();
}


bool
BMessage::IsSystem() const
{
	// The system's codes are '_' and three upper-case letters.
	if ((what >> 24) != '_')
		return false;
	for (int shift = 16; shift >= 0; shift -= 8) {
		char c = (char)(what >> shift);
		if (c < 'A' || c > 'Z')
			return false;
	}
	return true;
}


bool
BMessage::IsReply() const
{
	return fDelivery != NULL && fDelivery->isReply;
}


void
BMessage::PrintToStream() const
{
	print_message(*this, 0);
	fflush(stdout);
}


status_t
BMessage::Rename(const char* oldName, const char* newName)
{
	if (oldName == NULL || newName == NULL || strlen(newName) > kMaxNameLength)
		return B_BAD_VALUE;
	MessageField* field = find_field(fFields, oldName);
	if (field == NULL)
		return B_NAME_NOT_FOUND;
	if (strcmp(oldName, newName) == 0)
		return B_OK;
	if (find_field(fFields, newName) != NULL)
		return B_NAME_IN_USE;
	field->name = newName;
	return B_OK;
}


status_t
BMessage::AddData(const char* name, type_code type, const void* data,
	ssize_t numBytes, bool isFixedSize, int32 count)
{
	if (name == NULL || strlen(name) > kMaxNameLength || type == B_ANY_TYPE
		|| numBytes < 0 || (data == NULL && numBytes > 0)
		|| (isFixedSize && numBytes == 0))
		return B_BAD_VALUE;

	MessageField* field = find_field(fFields, name);
	if (field != NULL) {
		if (field->type != type)
			return B_BAD_TYPE;
		if (field->fixedSize != isFixedSize
			|| (isFixedSize && field->items.front().size() != (size_t)numBytes))
			return B_BAD_VALUE;
	} else {
		if (fFields == NULL)
			fFields = new MessageFields;
		fFields->list.push_back(MessageField{name, type, isFixedSize, {}});
		field = &fFields->list.back();
		if (count > 1)
			field->items.reserve(min_c(count, 1024));
	}
	field->items.emplace_back(static_cast<const char*>(data), numBytes);
	return B_OK;
}


status_t
BMessage::RemoveData(const char* name, int32 index)
{
	if (name == NULL)
		return B_BAD_VALUE;
	MessageField* field = find_field(fFields, name);
	if (field == NULL)
		return B_NAME_NOT_FOUND;
	if (index < 0 || (size_t)index >= field->items.size())
		return B_BAD_INDEX;
	field->items.erase(field->items.begin() + index);
	if (field->items.empty())
		return RemoveName(name);
	return B_OK;
}


status_t
BMessage::RemoveName(const char* name)
{
	if (name == NULL)
		return B_BAD_VALUE;
	if (fFields != NULL) {
		for (auto it = fFields->list.begin(); it != fFields->list.end(); ++it) {
			if (it->name == name) {
				fFields->list.erase(it);
				return B_OK;
			}
		}
	}
	return B_NAME_NOT_FOUND;
}


status_t
BMessage::MakeEmpty()
{
	delete fFields;
	fFields = NULL;
	return B_OK;
}


status_t
BMessage::FindData(const char* name, type_code type, const void** data,
	ssize_t* numBytes) const
{
	return FindData(name, type, 0, data, numBytes);
}


status_t
BMessage::FindData(const char* name, type_code type, int32 index,
	const void** data, ssize_t* numBytes) const
{
	if (name == NULL)
		return B_BAD_VALUE;
	const MessageField* field = find_field(fFields, name);
	if (field == NULL)
		return B_NAME_NOT_FOUND;
	if (type != B_ANY_TYPE && field->type != type)
		return B_BAD_TYPE;
	if (index < 0 || (size_t)index >= field->items.size())
		return B_BAD_INDEX;
	const std::string& item = field->items[index];
	if (data != NULL)
		*data = item.data();
	if (numBytes != NULL)
		*numBytes = item.size();
	return B_OK;
}


status_t
BMessage::ReplaceData(const char* name, type_code type, const void* data,
	ssize_t numBytes)
{
	return ReplaceData(name, type, 0, data, numBytes);
}


status_t
BMessage::ReplaceData(const char* name, type_code type, int32 index,
	const void* data, ssize_t numBytes)
{
	if (name == NULL || type == B_ANY_TYPE || numBytes < 0
		|| (data == NULL && numBytes > 0))
		return B_BAD_VALUE;
	MessageField* field = find_field(fFields, name);
	if (field == NULL)
		return B_NAME_NOT_FOUND;
	if (field->type != type)
		return B_BAD_TYPE;
	if (index < 0 || (size_t)index >= field->items.size())
		return B_BAD_INDEX;
	if (field->fixedSize && field->items[index].size() != (size_t)numBytes)
		return B_BAD_VALUE;
	field->items[index].assign(static_cast<const char*>(data), numBytes);
	return B_OK;
}


bool
BMessage::HasData(const char* name, type_code type, int32 index) const
{
	return FindData(name, type, index, NULL, NULL) == B_OK;
}


status_t
BMessage::_AddFixed(const char* name, type_code type, const void* data,
	size_t size)
{
	return AddData(name, type, data, size, true, 1);
}


status_t
BMessage::_FindFixed(const char* name, type_code type, int32 index,
	void* data, size_t size) const
{
	const void* item;
	ssize_t itemSize;
	status_t status = FindData(name, type, index, &item, &itemSize);
	if (status != B_OK)
		return status;
	// An item of the wrong size (only a damaged file has one) is not read.
	if ((size_t)itemSize != size)
		return B_BAD_DATA;
	memcpy(data, item, size);
	return B_OK;
}


status_t
BMessage::_ReplaceFixed(const char* name, type_code type, int32 index,
	const void* data, size_t size)
{
	return ReplaceData(name, type, index, data, size);
}


// #pragma mark - typed fields


#define FIXED_FIELD(Name, Type, code)										\
status_t																	\
BMessage::Add##Name(const char* name, Type value)							\
{																			\
	return _AddFixed(name, code, &value, sizeof(value));					\
}																			\
																			\
status_t																	\
BMessage::Find##Name(const char* name, Type* value) const					\
{																			\
	return Find##Name(name, 0, value);										\
}																			\
																			\
status_t																	\
BMessage::Find##Name(const char* name, int32 index, Type* value) const		\
{																			\
	if (value == NULL)														\
		return B_BAD_VALUE;													\
	return _FindFixed(name, code, index, value, sizeof(*value));			\
}																			\
																			\
status_t																	\
BMessage::Replace##Name(const char* name, Type value)						\
{																			\
	return _ReplaceFixed(name, code, 0, &value, sizeof(value));				\
}																			\
																			\
status_t																	\
BMessage::Replace##Name(const char* name, int32 index, Type value)			\
{																			\
	return _ReplaceFixed(name, code, index, &value, sizeof(value));			\
}																			\
																			\
bool																		\
BMessage::Has##Name(const char* name, int32 index) const					\
{																			\
	return HasData(name, code, index);										\
}

FIXED_FIELD(Rect, BRect, B_RECT_TYPE)
FIXED_FIELD(Point, BPoint, B_POINT_TYPE)
FIXED_FIELD(Int8, int8, B_INT8_TYPE)
FIXED_FIELD(UInt8, uint8, B_UINT8_TYPE)
FIXED_FIELD(Int16, int16, B_INT16_TYPE)
FIXED_FIELD(UInt16, uint16, B_UINT16_TYPE)
FIXED_FIELD(Int32, int32, B_INT32_TYPE)
FIXED_FIELD(UInt32, uint32, B_UINT32_TYPE)
FIXED_FIELD(Int64, int64, B_INT64_TYPE)
FIXED_FIELD(UInt64, uint64, B_UINT64_TYPE)
FIXED_FIELD(Float, float, B_FLOAT_TYPE)
FIXED_FIELD(Double, double, B_DOUBLE_TYPE)

#undef FIXED_FIELD


// A bool is one byte, 0 or 1; any other byte from a file reads as true.

status_t
BMessage::AddBool(const char* name, bool value)
{
	uint8 byte = value ? 1 : 0;
	return _AddFixed(name, B_BOOL_TYPE, &byte, 1);
}


status_t
BMessage::FindBool(const char* name, bool* value) const
{
	return FindBool(name, 0, value);
}


status_t
BMessage::FindBool(const char* name, int32 index, bool* value) const
{
	if (value == NULL)
		return B_BAD_VALUE;
	uint8 byte;
	status_t status = _FindFixed(name, B_BOOL_TYPE, index, &byte, 1);
	if (status == B_OK)
		*value = byte != 0;
	return status;
}


status_t
BMessage::ReplaceBool(const char* name, bool value)
{
	return ReplaceBool(name, 0, value);
}


status_t
BMessage::ReplaceBool(const char* name, int32 index, bool value)
{
	uint8 byte = value ? 1 : 0;
	return _ReplaceFixed(name, B_BOOL_TYPE, index, &byte, 1);
}


bool
BMessage::HasBool(const char* name, int32 index) const
{
	return HasData(name, B_BOOL_TYPE, index);
}


status_t
BMessage::AddPointer(const char* name, const void* pointer)
{
	return _AddFixed(name, B_POINTER_TYPE, &pointer, sizeof(pointer));
}


status_t
BMessage::FindPointer(const char* name, void** pointer) const
{
	return FindPointer(name, 0, pointer);
}


status_t
BMessage::FindPointer(const char* name, int32 index, void** pointer) const
{
	if (pointer == NULL)
		return B_BAD_VALUE;
	return _FindFixed(name, B_POINTER_TYPE, index, pointer, sizeof(*pointer));
}


status_t
BMessage::ReplacePointer(const char* name, const void* pointer)
{
	return ReplacePointer(name, 0, pointer);
}


status_t
BMessage::ReplacePointer(const char* name, int32 index, const void* pointer)
{
	return _ReplaceFixed(name, B_POINTER_TYPE, index, &pointer,
		sizeof(pointer));
}


bool
BMessage::HasPointer(const char* name, int32 index) const
{
	return HasData(name, B_POINTER_TYPE, index);
}


status_t
BMessage::AddString(const char* name, const char* string)
{
	if (string == NULL)
		return B_BAD_VALUE;
	return AddData(name, B_STRING_TYPE, string, strlen(string) + 1, false);
}


status_t
BMessage::AddString(const char* name, const BString& string)
{
	return AddData(name, B_STRING_TYPE, string.String(), string.Length() + 1,
		false);
}


status_t
BMessage::FindString(const char* name, const char** string) const
{
	return FindString(name, 0, string);
}


status_t
BMessage::FindString(const char* name, int32 index,
	const char** string) const
{
	if (string == NULL)
		return B_BAD_VALUE;
	const void* data;
	ssize_t size;
	status_t status = FindData(name, B_STRING_TYPE, index, &data, &size);
	if (status != B_OK)
		return status;
	// A string from a file must end within its item.
	if (size < 1 || static_cast<const char*>(data)[size - 1] != '\0')
		return B_BAD_DATA;
	*string = static_cast<const char*>(data);
	return B_OK;
}


status_t
BMessage::FindString(const char* name, BString* string) const
{
	return FindString(name, 0, string);
}


status_t
BMessage::FindString(const char* name, int32 index, BString* string) const
{
	if (string == NULL)
		return B_BAD_VALUE;
	const char* value;
	status_t status = FindString(name, index, &value);
	if (status == B_OK)
		string->SetTo(value);
	return status;
}


status_t
BMessage::ReplaceString(const char* name, const char* string)
{
	return ReplaceString(name, 0, string);
}


status_t
BMessage::ReplaceString(const char* name, int32 index, const char* string)
{
	if (string == NULL)
		return B_BAD_VALUE;
	return ReplaceData(name, B_STRING_TYPE, index, string, strlen(string) + 1);
}


status_t
BMessage::ReplaceString(const char* name, const BString& string)
{
	return ReplaceString(name, 0, string);
}


status_t
BMessage::ReplaceString(const char* name, int32 index, const BString& string)
{
	return ReplaceData(name, B_STRING_TYPE, index, string.String(),
		string.Length() + 1);
}


bool
BMessage::HasString(const char* name, int32 index) const
{
	return HasData(name, B_STRING_TYPE, index);
}


status_t
BMessage::AddMessage(const char* name, const BMessage* message)
{
	if (message == NULL)
		return B_BAD_VALUE;
	std::string flat;
	flatten_into(message->fFields, message->what, flat);
	return AddData(name, B_MESSAGE_TYPE, flat.data(), flat.size(), false);
}


status_t
BMessage::FindMessage(const char* name, BMessage* message) const
{
	return FindMessage(name, 0, message);
}


status_t
BMessage::FindMessage(const char* name, int32 index, BMessage* message) const
{
	if (message == NULL)
		return B_BAD_VALUE;
	const void* data;
	ssize_t size;
	status_t status = FindData(name, B_MESSAGE_TYPE, index, &data, &size);
	if (status != B_OK)
		return status;
	return message->_Unflatten(static_cast<const char*>(data), size);
}


status_t
BMessage::ReplaceMessage(const char* name, const BMessage* message)
{
	return ReplaceMessage(name, 0, message);
}


status_t
BMessage::ReplaceMessage(const char* name, int32 index,
	const BMessage* message)
{
	if (message == NULL)
		return B_BAD_VALUE;
	std::string flat;
	flatten_into(message->fFields, message->what, flat);
	return ReplaceData(name, B_MESSAGE_TYPE, index, flat.data(), flat.size());
}


bool
BMessage::HasMessage(const char* name, int32 index) const
{
	return HasData(name, B_MESSAGE_TYPE, index);
}


status_t
BMessage::AddMessenger(const char* name, BMessenger messenger)
{
	MessengerData data = {messenger.fPort, messenger.fHandlerToken,
		messenger.fTeam, 0};
	return _AddFixed(name, B_MESSENGER_TYPE, &data, sizeof(data));
}


status_t
BMessage::FindMessenger(const char* name, BMessenger* messenger) const
{
	return FindMessenger(name, 0, messenger);
}


status_t
BMessage::FindMessenger(const char* name, int32 index,
	BMessenger* messenger) const
{
	if (messenger == NULL)
		return B_BAD_VALUE;
	MessengerData data;
	status_t status = _FindFixed(name, B_MESSENGER_TYPE, index, &data,
		sizeof(data));
	if (status == B_OK)
		*messenger = BMessenger(data.port, data.token, data.team);
	return status;
}


status_t
BMessage::ReplaceMessenger(const char* name, BMessenger messenger)
{
	return ReplaceMessenger(name, 0, messenger);
}


status_t
BMessage::ReplaceMessenger(const char* name, int32 index,
	BMessenger messenger)
{
	MessengerData data = {messenger.fPort, messenger.fHandlerToken,
		messenger.fTeam, 0};
	return _ReplaceFixed(name, B_MESSENGER_TYPE, index, &data, sizeof(data));
}


bool
BMessage::HasMessenger(const char* name, int32 index) const
{
	return HasData(name, B_MESSENGER_TYPE, index);
}


// #pragma mark - shorthands


BRect
BMessage::FindRect(const char* name, int32 index) const
{
	BRect rect;
	FindRect(name, index, &rect);
	return rect;
}


BPoint
BMessage::FindPoint(const char* name, int32 index) const
{
	BPoint point;
	FindPoint(name, index, &point);
	return point;
}


const char*
BMessage::FindString(const char* name, int32 index) const
{
	const char* string = NULL;
	FindString(name, index, &string);
	return string;
}


#define SHORTHAND(Name, Type)												\
Type																		\
BMessage::Find##Name(const char* name, int32 index) const					\
{																			\
	Type value = 0;															\
	Find##Name(name, index, &value);										\
	return value;															\
}

SHORTHAND(Int8, int8)
SHORTHAND(Int16, int16)
SHORTHAND(Int32, int32)
SHORTHAND(Int64, int64)
SHORTHAND(Bool, bool)
SHORTHAND(Float, float)
SHORTHAND(Double, double)

#undef SHORTHAND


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
		MakeEmpty();
		return B_NOT_A_MESSAGE;
	}
	memcpy(&size, flattened + 8, 4);
	if (magic == kSwappedMagic)
		size = B_SWAP_INT32(size);
	if (size < kHeaderSize + 1 || size > kMaxFlattenedSize) {
		MakeEmpty();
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
	status_t status = size > length ? B_BAD_DATA
		: parse_flattened(reinterpret_cast<const uint8*>(data),
			length >= 12 ? size : length, &whatFound, fields);
	if (status != B_OK) {
		delete fields;
		MakeEmpty();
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
		MakeEmpty();
		return bytes;
	}
	uint32 magic = 0, size;
	if (bytes >= 4)
		memcpy(&magic, header, 4);
	if (magic != kMagic && magic != kSwappedMagic) {
		MakeEmpty();
		return B_NOT_A_MESSAGE;
	}
	if (bytes < (ssize_t)sizeof(header)) {
		MakeEmpty();
		return B_BAD_DATA;
	}
	memcpy(&size, header + 8, 4);
	if (magic == kSwappedMagic)
		size = B_SWAP_INT32(size);
	if (size < kHeaderSize + 1 || size > kMaxFlattenedSize) {
		MakeEmpty();
		return B_BAD_DATA;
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
			MakeEmpty();
			return bytes;
		}
		if ((size_t)bytes < want) {
			MakeEmpty();
			return B_BAD_DATA;
		}
	}
	return _Unflatten(flat.data(), flat.size());
}


status_t
BMessage::AddSpecifier(const char* property)
{
	// Scripting is not part of these kits.
	return B_UNSUPPORTED;
}


// #pragma mark - delivery


bool
BMessage::WasDelivered() const
{
	return fDelivery != NULL && fDelivery->delivered;
}


bool
BMessage::IsSourceWaiting() const
{
	return fDelivery != NULL && fDelivery->waiting && !fDelivery->replied;
}


bool
BMessage::IsSourceRemote() const
{
	return false;
}


BMessenger
BMessage::ReturnAddress() const
{
	if (fDelivery == NULL || fDelivery->replyPort < 0)
		return BMessenger();
	return BMessenger(fDelivery->replyPort, fDelivery->replyTarget,
		fDelivery->replyTeam);
}


const BMessage*
BMessage::Previous() const
{
	return NULL;
}


bool
BMessage::WasDropped() const
{
	return false;
}


BPoint
BMessage::DropPoint(BPoint* offset) const
{
	if (offset != NULL)
		*offset = BPoint();
	return BPoint();
}


status_t
BMessage::SendReply(uint32 command, BHandler* replyTo)
{
	BMessage reply(command);
	return SendReply(&reply, replyTo);
}


status_t
BMessage::SendReply(BMessage* reply, BHandler* replyTo, bigtime_t timeout)
{
	if (reply == NULL)
		return B_BAD_VALUE;
	BMessenger replyMessenger;
	if (replyTo != NULL && replyTo->Looper() != NULL)
		replyMessenger = BMessenger(replyTo);
	return SendReply(reply, replyMessenger, timeout);
}


status_t
BMessage::SendReply(BMessage* reply, BMessenger replyTo, bigtime_t timeout)
{
	if (reply == NULL)
		return B_BAD_VALUE;
	if (fDelivery == NULL)
		return B_BAD_REPLY;

	if (fDelivery->waiting) {
		// The waiting sender gets the reply itself; it cannot be answered
		// in turn, so replyTo does not apply.
		if (fDelivery->replied)
			return B_DUPLICATE_REPLY;
		BMessage* copy = new BMessage(*reply);
		copy->_Delivery()->isReply = true;
		fDelivery->replied = true;
		fDelivery->waiting->Complete(copy);
		return B_OK;
	}

	if (fDelivery->replyPort < 0)
		return B_BAD_REPLY;
	BMessenger target(fDelivery->replyPort, fDelivery->replyTarget,
		fDelivery->replyTeam);
	BMessage* copy = new BMessage(*reply);
	copy->_Delivery()->isReply = true;
	return target._Send(copy, replyTo, timeout);
}
