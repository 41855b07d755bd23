/*
 * Manages a string's bytes through a pointer, a length and a capacity, the last two signed 32-bit.
 * Editing calls return a BString reference, so they can be chained in one expression, while
 * comparisons and searches are const. Text can also be written straight into the storage between
 * LockBuffer and UnlockBuffer.
 */
#ifndef _B_STRING_H
#define _B_STRING_H

#include <stdarg.h>

#include <SupportDefs.h>

// A string of bytes, NUL-terminated, that may also hold bytes of any value
// before its terminator when built with SetTo(text, length).
class BString {
public:
							BString();
							BString(const char* string);
							BString(const char* string, int32 maxLength);
							BString(const BString& other);
							// Being noexcept lets std::vector move strings instead of copying them
							// when it reallocates.
							BString(BString&& other) noexcept;
							~BString();

	const char*				String() const;
	int32					Length() const;
	int32					CountChars() const;

	BString&				operator=(const BString& other);
	BString&				operator=(BString&& other) noexcept;
	BString&				operator=(const char* string);
	BString&				operator=(char c);

	BString&				SetTo(const char* string);
	BString&				SetTo(const char* string, int32 maxLength);
	BString&				SetTo(const BString& other);
	BString&				SetTo(char c, int32 count);
	BString&				Adopt(BString& from);

	BString&				CopyInto(BString& into, int32 fromOffset,
								int32 length) const;
	// The size of the destination is not passed, so the caller must make sure beforehand that it
	// has room for what is copied.
	void					CopyInto(char* into, int32 fromOffset,
								int32 length) const;

	BString&				operator+=(const BString& other);
	BString&				operator+=(const char* string);
	BString&				operator+=(char c);
	BString&				Append(const BString& other);
	BString&				Append(const char* string);
	BString&				Append(const BString& other, int32 length);
	BString&				Append(const char* string, int32 length);
	BString&				Append(char c, int32 count);
	BString&				Prepend(const char* string);
	BString&				Prepend(const BString& other);
	BString&				Insert(const char* string, int32 position);

	BString&				Truncate(int32 newLength, bool lazy = true);
	BString&				Remove(int32 from, int32 length);
	BString&				RemoveFirst(const char* string);
	BString&				RemoveAll(const char* string);

	// Number formatting, as the platform's stream operators do it.
	BString&				operator<<(const char* string);
	BString&				operator<<(const BString& string);
	// A char picks this overload, but signed char and bool arguments promote to int and pick the
	// one below.
	BString&				operator<<(char c);
	BString&				operator<<(int value);
	BString&				operator<<(unsigned int value);
	BString&				operator<<(long value);
	BString&				operator<<(unsigned long value);
	BString&				operator<<(long long value);
	BString&				operator<<(unsigned long long value);
	// There is no overload for double: streaming 1.5 is ambiguous between the numeric ones, so
	// cast it or write 1.5f.
	BString&				operator<<(float value);

	int						Compare(const BString& other) const;
	int						Compare(const char* string) const;
	int						Compare(const BString& other, int32 length) const;
	int						Compare(const char* string, int32 length) const;
	int						ICompare(const BString& other) const;
	int						ICompare(const char* string) const;

	bool					operator<(const BString& other) const;
	bool					operator<=(const BString& other) const;
	bool					operator==(const BString& other) const;
	bool					operator>=(const BString& other) const;
	bool					operator>(const BString& other) const;
	bool					operator!=(const BString& other) const;
	bool					operator<(const char* string) const;
	bool					operator<=(const char* string) const;
	bool					operator==(const char* string) const;
	bool					operator>=(const char* string) const;
	bool					operator>(const char* string) const;
	bool					operator!=(const char* string) const;

	int32					FindFirst(const char* string, int32 fromOffset = 0) const;
	int32					FindFirst(char c, int32 fromOffset = 0) const;
	int32					FindLast(const char* string) const;
	int32					FindLast(char c) const;

	BString&				ReplaceFirst(char replaceThis, char withThis);
	BString&				ReplaceAll(char replaceThis, char withThis,
								int32 fromOffset = 0);
	BString&				ReplaceFirst(const char* replaceThis,
								const char* withThis);
	BString&				ReplaceAll(const char* replaceThis,
								const char* withThis, int32 fromOffset = 0);

	BString&				ToLower();
	BString&				ToUpper();

	// Returns a copy of the byte, so the text cannot be changed through it. Where char is signed,
	// bytes above 127 come out negative: 0xE9 reads as -23.
	char					operator[](int32 index) const;
	char					ByteAt(int32 index) const;

	// Direct access for filling the string in place: LockBuffer gives room
	// for maxLength bytes and a terminator, UnlockBuffer(-1) measures the
	// result with strlen.
	char*					LockBuffer(int32 maxLength);
	// Text with zero bytes inside needs its length given: after writing the five bytes a, b, 0, c,
	// d, pass 5, as -1 would measure only 2.
	BString&				UnlockBuffer(int32 length = -1);

	// The caller calls va_start before and va_end after, and must not read further arguments from
	// the list in between.
	static BString			FormatV(const char* format, va_list arguments);

private:
	bool					_Resize(int32 length);

	char*					fData;
	int32					fLength;
	int32					fCapacity;
};

// A member operator never converts its left operand, so a comparison such as "abc" < string needs
// these free forms.
bool operator<(const char* string, const BString& other);
bool operator<=(const char* string, const BString& other);
bool operator==(const char* string, const BString& other);
bool operator>(const char* string, const BString& other);
bool operator>=(const char* string, const BString& other);
bool operator!=(const char* string, const BString& other);

int Compare(const BString& a, const BString& b);
int ICompare(const BString& a, const BString& b);

#endif
