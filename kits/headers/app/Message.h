#ifndef _MESSAGE_H
#define _MESSAGE_H

#include <AppDefs.h>
#include <OS.h>
#include <Point.h>
#include <Rect.h>
#include <SupportDefs.h>
#include <TypeConstants.h>

class BDataIO;
class BHandler;
class BLooper;
class BMessenger;
class BString;

namespace BPrivate {
struct MessageFields;
struct MessageDelivery;
}

// A message: a `what` code and any number of named fields, each holding one
// or more items of one type. A field keeps the type it was created with:
// adding, finding or replacing under another type fails with B_BAD_TYPE.
// A missing field is B_NAME_NOT_FOUND, an index past the last item
// B_BAD_INDEX.
//
// Pointers handed out by Find (FindString, FindData) point into the message
// and stay valid until that field is changed or the message goes.
class BMessage {
public:
	uint32					what;

							BMessage();
							BMessage(uint32 what);
							BMessage(const BMessage& other);
	virtual					~BMessage();

	// Copies the code and the fields; delivery state (reply address, a
	// waiting sender) stays with the original.
	BMessage&				operator=(const BMessage& other);

	// Fields
	[[nodiscard]] status_t	GetInfo(type_code typeRequested, int32 index,
								char** nameFound, type_code* typeFound,
								int32* countFound = NULL) const;
	[[nodiscard]] status_t	GetInfo(type_code typeRequested, int32 index,
								const char** nameFound, type_code* typeFound,
								int32* countFound = NULL) const;
	[[nodiscard]] status_t	GetInfo(const char* name, type_code* typeFound,
								int32* countFound = NULL) const;
	[[nodiscard]] status_t	GetInfo(const char* name, type_code* typeFound,
								bool* fixedSize) const;

	// Fields of the type (all fields with B_ANY_TYPE).
	int32					CountNames(type_code type) const;
	bool					IsEmpty() const;
	bool					IsSystem() const;
	bool					IsReply() const;
	void					PrintToStream() const;

	[[nodiscard]] status_t	Rename(const char* oldName, const char* newName);

	// Delivery
	bool					WasDelivered() const;
	bool					IsSourceWaiting() const;
	bool					IsSourceRemote() const;
	BMessenger				ReturnAddress() const;
	// The message this one replies to is not kept: always NULL.
	const BMessage*			Previous() const;
	// Messages are never dragged here: always false.
	bool					WasDropped() const;
	BPoint					DropPoint(BPoint* offset = NULL) const;

	// Replies go to the waiting sender of a synchronous SendMessage(), or
	// else to the reply address the sender gave. B_BAD_REPLY when there is
	// neither; B_DUPLICATE_REPLY for a second reply to a waiting sender.
	[[nodiscard]] status_t	SendReply(uint32 command, BHandler* replyTo = NULL);
	[[nodiscard]] status_t	SendReply(BMessage* reply, BHandler* replyTo = NULL,
								bigtime_t timeout = B_INFINITE_TIMEOUT);
	[[nodiscard]] status_t	SendReply(BMessage* reply, BMessenger replyTo,
								bigtime_t timeout = B_INFINITE_TIMEOUT);

	// The platform's flattened form (little-endian; both byte orders read).
	ssize_t					FlattenedSize() const;
	[[nodiscard]] status_t	Flatten(char* buffer, ssize_t size) const;
	[[nodiscard]] status_t	Flatten(BDataIO* stream, ssize_t* size = NULL) const;
	// All or nothing: on success the message holds exactly the stored code
	// and fields; on failure it holds no fields (its `what` is unchanged).
	// The buffer form trusts the size recorded in the header and reads no
	// byte beyond it; the stream form reads exactly that many bytes.
	// B_NOT_A_MESSAGE for a wrong magic, B_BAD_DATA for a damaged message
	// (a recorded size beyond 64 MiB among the damage), or the stream's own
	// error.
	[[nodiscard]] status_t	Unflatten(const char* flattened);
	[[nodiscard]] status_t	Unflatten(BDataIO* stream);

	// Scripting specifiers are not supported: B_UNSUPPORTED.
	[[nodiscard]] status_t	AddSpecifier(const char* property);

	// Adding
	[[nodiscard]] status_t	AddRect(const char* name, BRect rect);
	[[nodiscard]] status_t	AddPoint(const char* name, BPoint point);
	[[nodiscard]] status_t	AddString(const char* name, const char* string);
	[[nodiscard]] status_t	AddString(const char* name, const BString& string);
	[[nodiscard]] status_t	AddInt8(const char* name, int8 value);
	[[nodiscard]] status_t	AddUInt8(const char* name, uint8 value);
	[[nodiscard]] status_t	AddInt16(const char* name, int16 value);
	[[nodiscard]] status_t	AddUInt16(const char* name, uint16 value);
	[[nodiscard]] status_t	AddInt32(const char* name, int32 value);
	[[nodiscard]] status_t	AddUInt32(const char* name, uint32 value);
	[[nodiscard]] status_t	AddInt64(const char* name, int64 value);
	[[nodiscard]] status_t	AddUInt64(const char* name, uint64 value);
	[[nodiscard]] status_t	AddBool(const char* name, bool value);
	[[nodiscard]] status_t	AddFloat(const char* name, float value);
	[[nodiscard]] status_t	AddDouble(const char* name, double value);
	[[nodiscard]] status_t	AddPointer(const char* name, const void* pointer);
	[[nodiscard]] status_t	AddMessenger(const char* name, BMessenger messenger);
	[[nodiscard]] status_t	AddMessage(const char* name, const BMessage* message);
	[[nodiscard]] status_t	AddData(const char* name, type_code type,
								const void* data, ssize_t numBytes,
								bool isFixedSize = true, int32 count = 1);

	// Removing
	[[nodiscard]] status_t	RemoveData(const char* name, int32 index = 0);
	[[nodiscard]] status_t	RemoveName(const char* name);
	[[nodiscard]] status_t	MakeEmpty();

	// Finding
	[[nodiscard]] status_t	FindRect(const char* name, BRect* rect) const;
	[[nodiscard]] status_t	FindRect(const char* name, int32 index,
								BRect* rect) const;
	[[nodiscard]] status_t	FindPoint(const char* name, BPoint* point) const;
	[[nodiscard]] status_t	FindPoint(const char* name, int32 index,
								BPoint* point) const;
	[[nodiscard]] status_t	FindString(const char* name,
								const char** string) const;
	[[nodiscard]] status_t	FindString(const char* name, int32 index,
								const char** string) const;
	[[nodiscard]] status_t	FindString(const char* name, BString* string) const;
	[[nodiscard]] status_t	FindString(const char* name, int32 index,
								BString* string) const;
	[[nodiscard]] status_t	FindInt8(const char* name, int8* value) const;
	[[nodiscard]] status_t	FindInt8(const char* name, int32 index,
								int8* value) const;
	[[nodiscard]] status_t	FindUInt8(const char* name, uint8* value) const;
	[[nodiscard]] status_t	FindUInt8(const char* name, int32 index,
								uint8* value) const;
	[[nodiscard]] status_t	FindInt16(const char* name, int16* value) const;
	[[nodiscard]] status_t	FindInt16(const char* name, int32 index,
								int16* value) const;
	[[nodiscard]] status_t	FindUInt16(const char* name, uint16* value) const;
	[[nodiscard]] status_t	FindUInt16(const char* name, int32 index,
								uint16* value) const;
	[[nodiscard]] status_t	FindInt32(const char* name, int32* value) const;
	[[nodiscard]] status_t	FindInt32(const char* name, int32 index,
								int32* value) const;
	[[nodiscard]] status_t	FindUInt32(const char* name, uint32* value) const;
	[[nodiscard]] status_t	FindUInt32(const char* name, int32 index,
								uint32* value) const;
	[[nodiscard]] status_t	FindInt64(const char* name, int64* value) const;
	[[nodiscard]] status_t	FindInt64(const char* name, int32 index,
								int64* value) const;
	[[nodiscard]] status_t	FindUInt64(const char* name, uint64* value) const;
	[[nodiscard]] status_t	FindUInt64(const char* name, int32 index,
								uint64* value) const;
	[[nodiscard]] status_t	FindBool(const char* name, bool* value) const;
	[[nodiscard]] status_t	FindBool(const char* name, int32 index,
								bool* value) const;
	[[nodiscard]] status_t	FindFloat(const char* name, float* value) const;
	[[nodiscard]] status_t	FindFloat(const char* name, int32 index,
								float* value) const;
	[[nodiscard]] status_t	FindDouble(const char* name, double* value) const;
	[[nodiscard]] status_t	FindDouble(const char* name, int32 index,
								double* value) const;
	[[nodiscard]] status_t	FindPointer(const char* name, void** pointer) const;
	[[nodiscard]] status_t	FindPointer(const char* name, int32 index,
								void** pointer) const;
	[[nodiscard]] status_t	FindMessenger(const char* name,
								BMessenger* messenger) const;
	[[nodiscard]] status_t	FindMessenger(const char* name, int32 index,
								BMessenger* messenger) const;
	[[nodiscard]] status_t	FindMessage(const char* name,
								BMessage* message) const;
	[[nodiscard]] status_t	FindMessage(const char* name, int32 index,
								BMessage* message) const;
	// B_ANY_TYPE finds a field of any type.
	[[nodiscard]] status_t	FindData(const char* name, type_code type,
								const void** data, ssize_t* numBytes) const;
	[[nodiscard]] status_t	FindData(const char* name, type_code type,
								int32 index, const void** data,
								ssize_t* numBytes) const;

	// Replacing an existing item
	[[nodiscard]] status_t	ReplaceRect(const char* name, BRect rect);
	[[nodiscard]] status_t	ReplaceRect(const char* name, int32 index,
								BRect rect);
	[[nodiscard]] status_t	ReplacePoint(const char* name, BPoint point);
	[[nodiscard]] status_t	ReplacePoint(const char* name, int32 index,
								BPoint point);
	[[nodiscard]] status_t	ReplaceString(const char* name, const char* string);
	[[nodiscard]] status_t	ReplaceString(const char* name, int32 index,
								const char* string);
	[[nodiscard]] status_t	ReplaceString(const char* name,
								const BString& string);
	[[nodiscard]] status_t	ReplaceString(const char* name, int32 index,
								const BString& string);
	[[nodiscard]] status_t	ReplaceInt8(const char* name, int8 value);
	[[nodiscard]] status_t	ReplaceInt8(const char* name, int32 index,
								int8 value);
	[[nodiscard]] status_t	ReplaceUInt8(const char* name, uint8 value);
	[[nodiscard]] status_t	ReplaceUInt8(const char* name, int32 index,
								uint8 value);
	[[nodiscard]] status_t	ReplaceInt16(const char* name, int16 value);
	[[nodiscard]] status_t	ReplaceInt16(const char* name, int32 index,
								int16 value);
	[[nodiscard]] status_t	ReplaceUInt16(const char* name, uint16 value);
	[[nodiscard]] status_t	ReplaceUInt16(const char* name, int32 index,
								uint16 value);
	[[nodiscard]] status_t	ReplaceInt32(const char* name, int32 value);
	[[nodiscard]] status_t	ReplaceInt32(const char* name, int32 index,
								int32 value);
	[[nodiscard]] status_t	ReplaceUInt32(const char* name, uint32 value);
	[[nodiscard]] status_t	ReplaceUInt32(const char* name, int32 index,
								uint32 value);
	[[nodiscard]] status_t	ReplaceInt64(const char* name, int64 value);
	[[nodiscard]] status_t	ReplaceInt64(const char* name, int32 index,
								int64 value);
	[[nodiscard]] status_t	ReplaceUInt64(const char* name, uint64 value);
	[[nodiscard]] status_t	ReplaceUInt64(const char* name, int32 index,
								uint64 value);
	[[nodiscard]] status_t	ReplaceBool(const char* name, bool value);
	[[nodiscard]] status_t	ReplaceBool(const char* name, int32 index,
								bool value);
	[[nodiscard]] status_t	ReplaceFloat(const char* name, float value);
	[[nodiscard]] status_t	ReplaceFloat(const char* name, int32 index,
								float value);
	[[nodiscard]] status_t	ReplaceDouble(const char* name, double value);
	[[nodiscard]] status_t	ReplaceDouble(const char* name, int32 index,
								double value);
	[[nodiscard]] status_t	ReplacePointer(const char* name,
								const void* pointer);
	[[nodiscard]] status_t	ReplacePointer(const char* name, int32 index,
								const void* pointer);
	[[nodiscard]] status_t	ReplaceMessenger(const char* name,
								BMessenger messenger);
	[[nodiscard]] status_t	ReplaceMessenger(const char* name, int32 index,
								BMessenger messenger);
	[[nodiscard]] status_t	ReplaceMessage(const char* name,
								const BMessage* message);
	[[nodiscard]] status_t	ReplaceMessage(const char* name, int32 index,
								const BMessage* message);
	[[nodiscard]] status_t	ReplaceData(const char* name, type_code type,
								const void* data, ssize_t numBytes);
	[[nodiscard]] status_t	ReplaceData(const char* name, type_code type,
								int32 index, const void* data,
								ssize_t numBytes);

	// Whether the field has an item at the index (with B_ANY_TYPE: of any
	// type).
	bool					HasRect(const char* name, int32 index = 0) const;
	bool					HasPoint(const char* name, int32 index = 0) const;
	bool					HasString(const char* name, int32 index = 0) const;
	bool					HasInt8(const char* name, int32 index = 0) const;
	bool					HasUInt8(const char* name, int32 index = 0) const;
	bool					HasInt16(const char* name, int32 index = 0) const;
	bool					HasUInt16(const char* name, int32 index = 0) const;
	bool					HasInt32(const char* name, int32 index = 0) const;
	bool					HasUInt32(const char* name, int32 index = 0) const;
	bool					HasInt64(const char* name, int32 index = 0) const;
	bool					HasUInt64(const char* name, int32 index = 0) const;
	bool					HasBool(const char* name, int32 index = 0) const;
	bool					HasFloat(const char* name, int32 index = 0) const;
	bool					HasDouble(const char* name, int32 index = 0) const;
	bool					HasPointer(const char* name, int32 index = 0) const;
	bool					HasMessenger(const char* name,
								int32 index = 0) const;
	bool					HasMessage(const char* name, int32 index = 0) const;
	bool					HasData(const char* name, type_code type,
								int32 index = 0) const;

	// Shorthands answering a default when the field is missing.
	BRect					FindRect(const char* name, int32 index = 0) const;
	BPoint					FindPoint(const char* name, int32 index = 0) const;
	const char*				FindString(const char* name,
								int32 index = 0) const;
	int8					FindInt8(const char* name, int32 index = 0) const;
	int16					FindInt16(const char* name, int32 index = 0) const;
	int32					FindInt32(const char* name, int32 index = 0) const;
	int64					FindInt64(const char* name, int32 index = 0) const;
	bool					FindBool(const char* name, int32 index = 0) const;
	float					FindFloat(const char* name, int32 index = 0) const;
	double					FindDouble(const char* name, int32 index = 0) const;

private:
	friend class BLooper;
	friend class BMessenger;

	[[nodiscard]] status_t	_AddFixed(const char* name, type_code type,
								const void* data, size_t size);
	[[nodiscard]] status_t	_FindFixed(const char* name, type_code type,
								int32 index, void* data, size_t size) const;
	[[nodiscard]] status_t	_ReplaceFixed(const char* name, type_code type,
								int32 index, const void* data,
								size_t size);
	[[nodiscard]] status_t	_Unflatten(const char* data, size_t length);
	BPrivate::MessageDelivery*	_Delivery();

	BPrivate::MessageFields*	fFields;
	BPrivate::MessageDelivery*	fDelivery;
};

#endif
