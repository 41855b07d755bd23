// A message's fields: adding, finding, replacing and removing items by
// name and type, what GetInfo() tells about them, and printing them.

#include <Message.h>

#include <ctype.h>
#include <inttypes.h>
#include <stdio.h>
#include <string.h>

#include "app/MessagePrivate.h"

using BPrivate::find_field;
using BPrivate::kMaxNameLength;
using BPrivate::MessageField;
using BPrivate::MessageFields;


// Searches the list from the front and returns a pointer into it, which must not be kept across
// adding or removing fields. The first match is the only one, since AddData(), Rename() and
// parse_flattened() keep names unique.
MessageField*
BPrivate::find_field(MessageFields* fields, const char* name)
{
	if (fields == nullptr)
		return nullptr;
	for (MessageField& field : fields->list) {
		if (field.name == name)
			return &field;
	}
	return nullptr;
}


namespace {

const char*
type_name(type_code type, char buffer[5])
{
	for (int i = 0; i < 4; i++) {
		// Takes the highest byte first: 0x41424344 gives "ABCD", and 0x00000041 gives "...A", as
		// unprintable bytes become dots.
		char c = (char)(type >> (24 - 8 * i));
		buffer[i] = isprint((unsigned char)c) ? c : '.';
	}
	buffer[4] = '\0';
	return buffer;
}


// Declared ahead because print_item() and print_message() call each other for nested messages.
void print_message(const BMessage& message, int depth);


void
print_item(const MessageField& field, const std::string& item, int depth)
{
	const char* bytes = item.data();
	size_t size = item.size();
	// An item whose size does not fit its type is not decoded: its case breaks out of the switch
	// and only the byte count is printed.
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
				// The casts choose the reading: a byte of 0xff prints as 0xff and as -1.
				printf("0x%x or %d or '%c'\n", (uint8)bytes[0], (int8)bytes[0],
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
		// Signed and unsigned share one form that shows both readings: the bytes of 4294967294
		// print as 0xfffffffe or -2. B_INT64_TYPE and B_UINT64_TYPE below do the same.
		case B_UINT32_TYPE:
			if (fixed(4)) {
				int32 value;
				// Copied rather than read through a cast pointer, since the item is a plain byte
				// string with no promise of alignment for other types.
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
			// Printing stops at the first NUL or at the item's end, so an item stored without a
			// terminator is not read past its bytes.
			printf("\"%.*s\"\n", (int)strnlen(bytes, size), bytes);
			return;
		case B_MESSAGE_TYPE: {
			BMessage nested;
			// The depth limit bounds the recursion: the outermost message is at depth 0, those
			// down to depth 16 are printed, and anything deeper shows only its size.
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
	// Four spaces a level, so depth 2 gives 8. Depth 16 would need 64 and is cut to 63, which
	// leaves room for the terminating NUL.
	int width = min_c(depth * 4, (int)sizeof(indent) - 1);
	memset(indent, ' ', width);
	indent[width] = '\0';

	char code[5];
	printf("%sBMessage: what = '%s' (0x%" PRIx32 ", or %" PRIu32 ")\n", indent,
		type_name(message.what, code), message.what, message.what);
	const char* name;
	type_code type;
	int32 count;
	for (int32 i = 0;
		 message.GetInfo(B_ANY_TYPE, i, &name, &type, &count) == B_OK; i++) {
		for (int32 j = 0; j < count; j++) {
			const void* data;
			ssize_t size;
			// GetInfo has just named this field, type and index.
			(void)message.FindData(name, type, j, &data, &size);
			printf("%s    entry %14s, type='%s', c=%" PRId32 ", size=%3zd, "
				   "data[%" PRId32 "]: ",
				indent, name, type_name(type, code), count, size, j);
			// print_item() looks only at the type of the field it is given, so a stand-alone one
			// without items will do.
			MessageField field{name, type, true, {}};
			print_item(field, std::string((const char*)data, size), depth);
		}
	}
}

} // namespace


// #pragma mark - fields


status_t
BMessage::GetInfo(type_code typeRequested, int32 index, char** nameFound,
	type_code* typeFound, int32* countFound) const
{
	// The name written through nameFound is still the message's own string, in spite of the
	// missing const; callers must not change or free it.
	return GetInfo(typeRequested, index, const_cast<const char**>(nameFound),
		typeFound, countFound);
}


status_t
BMessage::GetInfo(type_code typeRequested, int32 index, const char** nameFound,
	type_code* typeFound, int32* countFound) const
{
	if (index < 0)
		return B_BAD_INDEX;
	int32 matching = 0;
	if (fFields != NULL) {
		for (const MessageField& field : fFields->list) {
			if (typeRequested != B_ANY_TYPE && field.type != typeRequested)
				continue;
			// Counts only fields of the requested type. With an int32 field "a", a string "b" and
			// an int32 "c", asking for B_INT32_TYPE at index 1 passes "a" as number 0, skips "b"
			// and finds "c".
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
	// B_BAD_TYPE means no field matched at all, which includes an empty message asked for
	// B_ANY_TYPE; B_BAD_INDEX means some did, but not that many.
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
		// The outputs are set even on this failure, so a caller that looks only at the count sees
		// 0. The overload with fixedSize leaves its outputs untouched instead.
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
BMessage::GetInfo(const char* name, type_code* typeFound, bool* fixedSize) const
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
	// Checks the lower three bytes from left to right: '_ABC' passes, while '_AbC' fails at shift
	// 8.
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
	// Must come before the search for newName, which would find this very field and answer
	// B_NAME_IN_USE.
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
	// B_ANY_TYPE is the wildcard in lookups, so it cannot be a field's own type. The name limit
	// matters to flatten_into(), which writes the length as a single byte, and parse_flattened()
	// rejects fixed-size items of 0 bytes.
	if (name == NULL || strlen(name) > kMaxNameLength || type == B_ANY_TYPE
		|| numBytes < 0 || (data == NULL && numBytes > 0)
		|| (isFixedSize && numBytes == 0))
		return B_BAD_VALUE;

	MessageField* field = find_field(fFields, name);
	if (field != NULL) {
		if (field->type != type)
			return B_BAD_TYPE;
		// Items of one field must agree on being fixed-size and, if they are, on the size: an
		// 8-byte item cannot join 4-byte ones. Comparing with the first item is enough, and there
		// is one, because RemoveData() drops a field along with its last item.
		if (field->fixedSize != isFixedSize
			|| (isFixedSize && field->items.front().size() != (size_t)numBytes))
			return B_BAD_VALUE;
	} else {
		if (fFields == NULL)
			fFields = new MessageFields;
		fFields->list.push_back(MessageField{name, type, isFixedSize, {}});
		field = &fFields->list.back();
		// The count is only a hint for reserving memory, capped at 1024 so that a huge value
		// cannot claim much. Only one item is added per call.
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
	// A field without items must not stay: AddData() reads the first item of an existing field,
	// and parse_flattened() refuses a count of 0.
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
				// Erasing invalidates the iterator, so the loop must end here.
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
	// Drops the fields alone: what and the delivery stay, so an emptied message can still be
	// replied to. Pointers obtained from FindData() or GetInfo() are no longer valid afterwards.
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
	// The caller gets a pointer into the message's own storage, not a copy. It holds only until
	// the item is replaced or removed or the message goes away, and adding another item to the
	// field may move it too.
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
	// Keeps the rule AddData() sets up, even when the field has a single item. A variable-size
	// item may change its length freely.
	if (field->fixedSize && field->items[index].size() != (size_t)numBytes)
		return B_BAD_VALUE;
	field->items[index].assign(static_cast<const char*>(data), numBytes);
	return B_OK;
}


bool
BMessage::HasData(const char* name, type_code type, int32 index) const
{
	// FindData() skips outputs that are NULL, so this runs all its checks and fetches nothing.
	return FindData(name, type, index, NULL, NULL) == B_OK;
}


status_t
BMessage::_AddFixed(const char* name, type_code type, const void* data,
	size_t size)
{
	return AddData(name, type, data, size, true, 1);
}


status_t
BMessage::_FindFixed(const char* name, type_code type, int32 index, void* data,
	size_t size) const
{
	const void* item;
	ssize_t itemSize;
	status_t status = FindData(name, type, index, &item, &itemSize);
	if (status != B_OK)
		return status;
	// An item of the wrong size (only a damaged file has one) is not read.
	if ((size_t)itemSize != size)
		return B_BAD_DATA;
	// The caller's buffer is written only here, after every check, so it keeps its old value on
	// any error.
	memcpy(data, item, size);
	return B_OK;
}


status_t
BMessage::_ReplaceFixed(const char* name, type_code type, int32 index,
	const void* data, size_t size)
{
	// The size needs no check here: ReplaceData() compares it with the present item's for
	// fixed-size fields.
	return ReplaceData(name, type, index, data, size);
}
