// The typed forms of a message's fields: Add, Find, Replace and Has for
// each type the platform names, and the Find shorthands that answer a
// default.

#include <Message.h>

#include <string.h>

#include <Messenger.h>
#include <String.h>

#include "app/MessagePrivate.h"

using BPrivate::flatten_into;
using BPrivate::MessengerData;


// #pragma mark - typed fields


#define FIXED_FIELD(Name, Type, code) \
	status_t BMessage::Add##Name(const char* name, Type value) \
	{ \
		return _AddFixed(name, code, &value, sizeof(value)); \
	} \
\
	status_t BMessage::Find##Name(const char* name, Type* value) const \
	{ \
		return Find##Name(name, 0, value); \
	} \
\
	status_t BMessage::Find##Name(const char* name, int32 index, Type* value) \
		const \
	{ \
		if (value == NULL) \
			return B_BAD_VALUE; \
		return _FindFixed(name, code, index, value, sizeof(*value)); \
	} \
\
	status_t BMessage::Replace##Name(const char* name, Type value) \
	{ \
		return _ReplaceFixed(name, code, 0, &value, sizeof(value)); \
	} \
\
	status_t BMessage::Replace##Name(const char* name, int32 index, \
		Type value) \
	{ \
		return _ReplaceFixed(name, code, index, &value, sizeof(value)); \
	} \
\
	bool BMessage::Has##Name(const char* name, int32 index) const \
	{ \
		return HasData(name, code, index); \
	}

// Each line here expands into six methods: Add, two Finds, two Replaces and Has. The C++ type sets
// the item size through sizeof, so an Int16 item takes 2 bytes and an Int64 item 8. Type and code
// must therefore stay paired: changing either one changes what Find asks for in messages that were
// flattened earlier.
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
	// The value travels in a uint8 with a literal size of 1, because the language leaves the size
	// of bool to the compiler.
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
	// The item is read into a byte of its own, since a bool object holding anything but 0 or 1 is
	// undefined to read. A stored 7 comes out as true through the comparison below. On failure
	// `*value` keeps what the caller had in it, which the shorthand FindBool relies on to answer
	// false.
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
	// Passing the address of the parameter stores the pointer's own bytes, not what it points at.
	// The message neither copies nor owns the object, so whoever adds it must keep it alive until
	// the receiver is done, and the value means nothing in another team.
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
	// No `&` here, unlike in AddPointer: `pointer` is already the address of the caller's
	// variable, and sizeof(*pointer) is the size of the void* to be filled in.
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
	// The extra byte stores the terminating NUL, which FindString insists on: "abc" becomes an
	// item of 4 bytes and "" one of 1 byte. The false says that items of this field may differ in
	// size.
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


// Hands out the pointer that FindData gives, without a copy, so the caller must copy the string if
// it is needed after the message changes or goes away. The size is tested before the last byte is
// read; an item of size 0 would otherwise be read at index -1. `*string` is set only on success.
status_t
BMessage::FindString(const char* name, int32 index, const char** string) const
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


// Goes through the const char* form and so shares its check for the terminator. SetTo() makes a
// copy that outlives the message. It stops at the first NUL: an item with the bytes "ab", NUL,
// "cd", NUL passes the check but gives "ab".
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
	// The length counts the terminator as in AddString, so a replaced item still passes the check
	// in FindString.
	return ReplaceData(name, B_STRING_TYPE, index, string.String(),
		string.Length() + 1);
}


bool
BMessage::HasString(const char* name, int32 index) const
{
	// Looks only for an item of this type at the index. The terminator is not examined, so this
	// can be true where FindString returns B_BAD_DATA.
	return HasData(name, B_STRING_TYPE, index);
}


status_t
BMessage::AddMessage(const char* name, const BMessage* message)
{
	if (message == NULL)
		return B_BAD_VALUE;
	// The nested message is stored as a flattened snapshot: later changes to `*message` do not
	// reach the field, and the caller keeps ownership of it. Flattened messages vary in length,
	// hence the false for the fixed size.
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
	// The bytes are parsed straight into the caller's message, and the status of that parse is the
	// result. B_OK thus means both that the item exists and that it could be read as a message.
	return message->_Unflatten(static_cast<const char*>(data), size);
}


status_t
BMessage::ReplaceMessage(const char* name, const BMessage* message)
{
	return ReplaceMessage(name, 0, message);
}


status_t
BMessage::ReplaceMessage(const char* name, int32 index, const BMessage* message)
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
	// The order must match MessengerData: port, token, team, then 0 for the reserved member so
	// that no stray stack bytes end up in the item. FindMessenger reads the same 16 bytes back.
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
	// The three numbers are taken as stored, without asking whether the port still exists. A
	// messenger to a looper that has gone is therefore found with B_OK, and only IsValid() or a
	// send shows that it leads nowhere.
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
BMessage::ReplaceMessenger(const char* name, int32 index, BMessenger messenger)
{
	MessengerData data = {messenger.fPort, messenger.fHandlerToken,
		messenger.fTeam, 0};
	// Replaces the whole 16-byte item, so port, token and team always change together.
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
	// The result of BRect's own constructor is what a caller sees when the lookup fails. The
	// status is dropped, so a caller that must tell a missing field from a stored default needs
	// the form with a status.
	BRect rect;
	// A missing field gives the default value.
	(void)FindRect(name, index, &rect);
	return rect;
}


BPoint
BMessage::FindPoint(const char* name, int32 index) const
{
	BPoint point;
	// A missing field gives the default value.
	(void)FindPoint(name, index, &point);
	return point;
}


const char*
BMessage::FindString(const char* name, int32 index) const
{
	// The default is NULL, not an empty string, and it also stands for an item without a
	// terminator. Callers must test it before using it as a C string.
	const char* string = NULL;
	// A missing field gives the default value.
	(void)FindString(name, index, &string);
	return string;
}


// A missing field gives the default value.
#define SHORTHAND(Name, Type) \
	Type BMessage::Find##Name(const char* name, int32 index) const \
	{ \
		Type value = 0; \
		(void)Find##Name(name, index, &value); \
		return value; \
	}

// These types start from 0, which reads as false for Bool. A stored 0, a missing field and an
// index past the end look the same to the caller. The call inside the macro has three arguments
// and so picks the form with a status, not itself. The unsigned types have no shorthand.
SHORTHAND(Int8, int8)
SHORTHAND(Int16, int16)
SHORTHAND(Int32, int32)
SHORTHAND(Int64, int64)
SHORTHAND(Bool, bool)
SHORTHAND(Float, float)
SHORTHAND(Double, double)

#undef SHORTHAND
