/*
 * Implements a growable, NUL-terminated byte string with an explicit length and capacity. Changes
 * of size go through _Resize(), which alone reallocates and keeps the terminator in place; the
 * editing methods then move or fill bytes. Strings that have not allocated share one static byte,
 * so code that frees, reallocates or writes has to tell it from heap memory. Edits whose source
 * may lie in the string's own buffer work from a temporary copy, and larger rewrites build a new
 * string and take it over with Adopt(). When memory runs out, the editing methods return with the
 * old text kept.
 */
#include <String.h>

#include <ctype.h>
#include <new>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <utility>

namespace {

// The text of strings without a buffer, which have capacity 0. It is shared and static, so it must
// not be freed, passed to realloc() or changed.
char sEmpty[1] = {'\0'};


// The longest results fit the buffer: a 64-bit integer takes at most 20 characters, and the
// largest negative float with two decimals takes 43.
template <typename Number>
BString&
append_formatted(BString& string, const char* format, Number value)
{
	char buffer[64];
	snprintf(buffer, sizeof(buffer), format, value);
	return string.Append(buffer);
}

} // namespace


BString::BString() :
	fData(sEmpty),
	fLength(0),
	fCapacity(0)
{
}


// Delegating to the default constructor matters, because SetTo() reads fData, fLength and
// fCapacity before it changes them.
BString::BString(const char* string) :
	BString()
{
	SetTo(string);
}


BString::BString(const char* string, int32 maxLength) :
	BString()
{
	SetTo(string, maxLength);
}


BString::BString(const BString& other) :
	BString()
{
	SetTo(other);
}


BString::BString(BString&& other) noexcept :
	fData(other.fData),
	fLength(other.fLength),
	fCapacity(other.fCapacity)
{
	// The buffer now belongs to this object; left in place, the pointer would be freed by both
	// destructors.
	other.fData = sEmpty;
	other.fLength = 0;
	other.fCapacity = 0;
}


BString::~BString()
{
	if (fData != sEmpty)
		free(fData);
}


const char*
BString::String() const
{
	return fData;
}


int32
BString::Length() const
{
	return fLength;
}


int32
BString::CountChars() const
{
	// UTF-8: count the bytes that begin a character.
	int32 count = 0;
	for (int32 i = 0; i < fLength; i++) {
		// Continuation bytes have the form 10xxxxxx and are skipped. The two bytes c3 a9 mask to
		// c0 and 80, so they count as one character.
		if ((fData[i] & 0xc0) != 0x80)
			count++;
	}
	return count;
}


// Sets the length and terminator, growing the buffer if needed but never shrinking it. Bytes
// gained by growing are uninitialized, so callers fill them right after. On false nothing has
// changed, which lets callers simply skip their copy.
bool
BString::_Resize(int32 length)
{
	if (length < 0)
		return false;
	if (length > fCapacity) {
		int32 capacity = fCapacity < 16 ? 16 : fCapacity;
		// Doubling keeps repeated appends cheap: from nothing, a length of 40 goes 16, 32, 64.
		// Above 1 << 29 the exact length is used, since doubling further could overflow int32.
		while (capacity < length)
			capacity = capacity > (1 << 29) ? length : capacity * 2;
		// realloc() accepts only heap memory or null, so the static byte is swapped for null. The
		// extra byte holds the terminator, which fCapacity does not count.
		char* data = static_cast<char*>(
			realloc(fData == sEmpty ? nullptr : fData, (size_t)capacity + 1));
		if (data == nullptr)
			return false;
		// Stored only after success; a failed realloc() leaves the old block valid and still
		// owned.
		fData = data;
		fCapacity = capacity;
	}
	fLength = length;
	if (fData != sEmpty)
		fData[length] = '\0';
	return true;
}


BString&
BString::operator=(const BString& other)
{
	return SetTo(other);
}


BString&
BString::operator=(BString&& other) noexcept
{
	if (this != &other) {
		// Swapping hands the old buffer to the other string, which frees it in its destructor, so
		// nothing is allocated or released here.
		std::swap(fData, other.fData);
		std::swap(fLength, other.fLength);
		std::swap(fCapacity, other.fCapacity);
	}
	return *this;
}


BString&
BString::operator=(const char* string)
{
	return SetTo(string);
}


BString&
BString::operator=(char c)
{
	return SetTo(c, 1);
}


BString&
BString::SetTo(const char* string)
{
	return SetTo(string, string != nullptr ? (int32)strlen(string) : 0);
}


BString&
BString::SetTo(const char* string, int32 maxLength)
{
	if (string == nullptr || maxLength <= 0) {
		_Resize(0);
		return *this;
	}
	// Copy at most maxLength bytes, ending at the first NUL, as the
	// platform does.
	int32 length = (int32)strnlen(string, (size_t)maxLength);
	// The source lies in this string's own buffer, terminator included. Resizing could move or cut
	// the text before it is read, so it is copied out first.
	if (string >= fData && string < fData + fLength + 1 && fData != sEmpty) {
		BString copy(string, length);
		return Adopt(copy);
	}
	if (_Resize(length))
		memcpy(fData, string, (size_t)length);
	return *this;
}


BString&
BString::SetTo(const BString& other)
{
	if (&other == this)
		return *this;
	if (_Resize(other.fLength))
		memcpy(fData, other.fData, (size_t)other.fLength);
	return *this;
}


BString&
BString::SetTo(char c, int32 count)
{
	if (count < 0)
		count = 0;
	if (_Resize(count))
		memset(fData, c, (size_t)count);
	return *this;
}


// Takes over the other string's buffer without copying the text. The source ends up empty, though
// it keeps this string's former buffer for reuse.
BString&
BString::Adopt(BString& from)
{
	if (&from != this) {
		*this = std::move(from);
		from.SetTo("");
	}
	return *this;
}


BString&
BString::CopyInto(BString& into, int32 fromOffset, int32 length) const
{
	// Writing into the source itself would resize the text while it is being read, so the piece is
	// built separately and then adopted.
	if (&into == this) {
		BString copy;
		CopyInto(copy, fromOffset, length);
		return into.Adopt(copy);
	}
	if (fromOffset < 0 || fromOffset > fLength || length < 0) {
		into.SetTo("");
		return into;
	}
	// The length is cut to what is left: 10 bytes from offset 3 of a 5-byte string gives 2. An
	// offset equal to the length gives an empty result.
	if (length > fLength - fromOffset)
		length = fLength - fromOffset;
	if (into._Resize(length))
		memcpy(into.fData, fData + fromOffset, (size_t)length);
	return into;
}


// Writes no terminator, and leaves the target untouched when an argument is out of range. The
// caller provides room for the bytes and adds a NUL if it needs one.
void
BString::CopyInto(char* into, int32 fromOffset, int32 length) const
{
	if (into == nullptr || fromOffset < 0 || fromOffset > fLength || length < 0)
		return;
	if (length > fLength - fromOffset)
		length = fLength - fromOffset;
	memcpy(into, fData + fromOffset, (size_t)length);
}


BString&
BString::operator+=(const BString& other)
{
	return Append(other);
}


BString&
BString::operator+=(const char* string)
{
	return Append(string);
}


BString&
BString::operator+=(char c)
{
	return Append(c, 1);
}


BString&
BString::Append(const BString& other)
{
	return Append(other, other.fLength);
}


BString&
BString::Append(const char* string)
{
	return Append(string, string != nullptr ? (int32)strlen(string) : 0);
}


BString&
BString::Append(const BString& other, int32 length)
{
	if (length > other.fLength)
		length = other.fLength;
	// The copy keeps the source bytes valid while this string's buffer grows and perhaps moves.
	if (&other == this) {
		BString copy(other);
		return Append(copy.fData, length);
	}
	return Append(other.fData, length);
}


BString&
BString::Append(const char* string, int32 length)
{
	if (string == nullptr || length <= 0)
		return *this;
	length = (int32)strnlen(string, (size_t)length);
	// Same precaution for a raw pointer into this string's text: growing may free the block it
	// points to.
	if (string >= fData && string <= fData + fLength && fData != sEmpty) {
		BString copy(string, length);
		return Append(copy.fData, copy.fLength);
	}
	int32 oldLength = fLength;
	if (_Resize(oldLength + length))
		memcpy(fData + oldLength, string, (size_t)length);
	return *this;
}


BString&
BString::Append(char c, int32 count)
{
	if (count <= 0)
		return *this;
	int32 oldLength = fLength;
	if (_Resize(oldLength + count))
		memset(fData + oldLength, c, (size_t)count);
	return *this;
}


BString&
BString::Prepend(const char* string)
{
	return Insert(string, 0);
}


BString&
BString::Prepend(const BString& other)
{
	BString copy(other);
	return Insert(copy.fData, 0);
}


BString&
BString::Insert(const char* string, int32 position)
{
	if (string == nullptr || position < 0 || position > fLength)
		return *this;
	// A private copy, since the argument may point into the text that is about to be shifted.
	BString insert(string);
	int32 oldLength = fLength;
	if (!_Resize(oldLength + insert.fLength))
		return *this;
	// Opens the gap from the old tail: inserting "cd" at 2 in "abef" moves "ef" to offset 4, then
	// fills offsets 2 and 3. The ranges may overlap, hence memmove(). _Resize() has already placed
	// the new terminator.
	memmove(fData + position + insert.fLength, fData + position,
		(size_t)(oldLength - position));
	memcpy(fData + position, insert.fData, (size_t)insert.fLength);
	return *this;
}


// Only shortens; a negative or larger length is ignored. The capacity stays as it was.
BString&
BString::Truncate(int32 newLength, bool /*lazy*/)
{
	if (newLength >= 0 && newLength < fLength)
		_Resize(newLength);
	return *this;
}


BString&
BString::Remove(int32 from, int32 length)
{
	if (from < 0 || from >= fLength || length <= 0)
		return *this;
	if (length > fLength - from)
		length = fLength - from;
	// Closes the gap before the length drops: removing 2 bytes at 1 from "abcdef" moves "def" down
	// to offset 1, and _Resize() ends the text at "adef".
	memmove(fData + from, fData + from + length,
		(size_t)(fLength - from - length));
	_Resize(fLength - length);
	return *this;
}


BString&
BString::RemoveFirst(const char* string)
{
	int32 index = FindFirst(string);
	// A null argument does not get as far as strlen(), because FindFirst() answers it with the
	// negative B_ERROR.
	if (index >= 0)
		Remove(index, (int32)strlen(string));
	return *this;
}


BString&
BString::RemoveAll(const char* string)
{
	return ReplaceAll(string, "");
}


BString&
BString::operator<<(const char* string)
{
	return Append(string);
}


BString&
BString::operator<<(const BString& string)
{
	return Append(string);
}


BString&
BString::operator<<(char c)
{
	return Append(c, 1);
}


BString&
BString::operator<<(int value)
{
	return append_formatted(*this, "%d", value);
}


BString&
BString::operator<<(unsigned int value)
{
	return append_formatted(*this, "%u", value);
}


BString&
BString::operator<<(long value)
{
	return append_formatted(*this, "%ld", value);
}


BString&
BString::operator<<(unsigned long value)
{
	return append_formatted(*this, "%lu", value);
}


BString&
BString::operator<<(long long value)
{
	return append_formatted(*this, "%lld", value);
}


BString&
BString::operator<<(unsigned long long value)
{
	return append_formatted(*this, "%llu", value);
}


BString&
BString::operator<<(float value)
{
	return append_formatted(*this, "%.2f", (double)value);
}


int
BString::Compare(const BString& other) const
{
	return strcmp(fData, other.fData);
}


// Null compares like an empty string, so the comparison operators built on this method accept it
// too.
int
BString::Compare(const char* string) const
{
	return strcmp(fData, string != nullptr ? string : "");
}


// Looks at no more than the given number of bytes; with zero or fewer, any two strings are equal.
int
BString::Compare(const BString& other, int32 length) const
{
	return length <= 0 ? 0 : strncmp(fData, other.fData, (size_t)length);
}


int
BString::Compare(const char* string, int32 length) const
{
	return length <= 0
		? 0
		: strncmp(fData, string != nullptr ? string : "", (size_t)length);
}


int
BString::ICompare(const BString& other) const
{
	return strcasecmp(fData, other.fData);
}


int
BString::ICompare(const char* string) const
{
	return strcasecmp(fData, string != nullptr ? string : "");
}


bool
BString::operator<(const BString& other) const
{
	return Compare(other) < 0;
}
bool
BString::operator<=(const BString& other) const
{
	return Compare(other) <= 0;
}
bool
BString::operator==(const BString& other) const
{
	return Compare(other) == 0;
}
bool
BString::operator>=(const BString& other) const
{
	return Compare(other) >= 0;
}
bool
BString::operator>(const BString& other) const
{
	return Compare(other) > 0;
}
bool
BString::operator!=(const BString& other) const
{
	return Compare(other) != 0;
}
bool
BString::operator<(const char* string) const
{
	return Compare(string) < 0;
}
bool
BString::operator<=(const char* string) const
{
	return Compare(string) <= 0;
}
bool
BString::operator==(const char* string) const
{
	return Compare(string) == 0;
}
bool
BString::operator>=(const char* string) const
{
	return Compare(string) >= 0;
}
bool
BString::operator>(const char* string) const
{
	return Compare(string) > 0;
}
bool
BString::operator!=(const char* string) const
{
	return Compare(string) != 0;
}

// With the C string on the left the operands trade places, so the relation is mirrored: "a" < s is
// answered as s > "a".
bool
operator<(const char* string, const BString& other)
{
	return other > string;
}
bool
operator<=(const char* string, const BString& other)
{
	return other >= string;
}
bool
operator==(const char* string, const BString& other)
{
	return other == string;
}
bool
operator>(const char* string, const BString& other)
{
	return other < string;
}
bool
operator>=(const char* string, const BString& other)
{
	return other <= string;
}
bool
operator!=(const char* string, const BString& other)
{
	return other != string;
}

int
Compare(const BString& a, const BString& b)
{
	return a.Compare(b);
}
int
ICompare(const BString& a, const BString& b)
{
	return a.ICompare(b);
}


// Returns an offset from the start of the string, not from fromOffset. An empty pattern matches
// right at fromOffset, even at the very end.
int32
BString::FindFirst(const char* string, int32 fromOffset) const
{
	if (string == nullptr || fromOffset < 0 || fromOffset > fLength)
		return B_ERROR;
	const char* found = strstr(fData + fromOffset, string);
	return found != nullptr ? (int32)(found - fData) : B_ERROR;
}


int32
BString::FindFirst(char c, int32 fromOffset) const
{
	if (fromOffset < 0 || fromOffset >= fLength)
		return B_ERROR;
	const char* found = static_cast<const char*>(
		memchr(fData + fromOffset, c, (size_t)(fLength - fromOffset)));
	return found != nullptr ? (int32)(found - fData) : B_ERROR;
}


int32
BString::FindLast(const char* string) const
{
	if (string == nullptr)
		return B_ERROR;
	int32 length = (int32)strlen(string);
	// Starts at the last offset where the pattern still fits, 3 for 2 bytes in 5. A longer pattern
	// makes the start negative and skips the loop; an empty one matches at the end.
	for (int32 i = fLength - length; i >= 0; i--) {
		if (memcmp(fData + i, string, (size_t)length) == 0)
			return i;
	}
	return B_ERROR;
}


int32
BString::FindLast(char c) const
{
	for (int32 i = fLength - 1; i >= 0; i--) {
		if (fData[i] == c)
			return i;
	}
	return B_ERROR;
}


BString&
BString::ReplaceFirst(char replaceThis, char withThis)
{
	int32 index = FindFirst(replaceThis);
	if (index >= 0)
		fData[index] = withThis;
	return *this;
}


BString&
BString::ReplaceAll(char replaceThis, char withThis, int32 fromOffset)
{
	if (fromOffset < 0)
		fromOffset = 0;
	for (int32 i = fromOffset; i < fLength; i++) {
		if (fData[i] == replaceThis)
			fData[i] = withThis;
	}
	return *this;
}


BString&
BString::ReplaceFirst(const char* replaceThis, const char* withThis)
{
	int32 index = FindFirst(replaceThis);
	if (index < 0 || withThis == nullptr)
		return *this;
	// The result is assembled apart from this string, so both arguments stay readable even if they
	// point into its text.
	BString result(fData, index);
	result.Append(withThis);
	result.Append(fData + index + strlen(replaceThis));
	return Adopt(result);
}


BString&
BString::ReplaceAll(const char* replaceThis, const char* withThis,
	int32 fromOffset)
{
	// An empty pattern has to be refused: it would match without moving position on, and the loop
	// below would not end.
	if (replaceThis == nullptr || *replaceThis == '\0' || withThis == nullptr
		|| fromOffset < 0 || fromOffset > fLength) {
		return *this;
	}
	int32 searchLength = (int32)strlen(replaceThis);
	BString result(fData, fromOffset);
	int32 position = fromOffset;
	while (true) {
		int32 index = FindFirst(replaceThis, position);
		if (index < 0)
			break;
		result.Append(fData + position, index - position);
		result.Append(withThis);
		// The search resumes behind the match in the old text, so replacements are not searched
		// again: "aaa" with "aa" replaced by "b" gives "ba".
		position = index + searchLength;
	}
	result.Append(fData + position, fLength - position);
	return Adopt(result);
}


BString&
BString::ToLower()
{
	// Works byte by byte. The cast is needed because tolower() is undefined for negative values
	// other than EOF, which a signed char can hold.
	for (int32 i = 0; i < fLength; i++)
		fData[i] = (char)tolower((unsigned char)fData[i]);
	return *this;
}


BString&
BString::ToUpper()
{
	for (int32 i = 0; i < fLength; i++)
		fData[i] = (char)toupper((unsigned char)fData[i]);
	return *this;
}


char
BString::operator[](int32 index) const
{
	return index >= 0 && index < fLength ? fData[index] : '\0';
}


char
BString::ByteAt(int32 index) const
{
	return (*this)[index];
}


// Hands out the buffer for direct writing, with room for at least maxLength bytes plus a
// terminator and the old text still in it. Null means no memory. The recorded length does not
// follow the caller's writes until UnlockBuffer() is called.
char*
BString::LockBuffer(int32 maxLength)
{
	int32 length = fLength;
	if (maxLength > length) {
		if (!_Resize(maxLength))
			return nullptr;
		// _Resize() was wanted for its capacity only, so the former length and its terminator are
		// restored.
		fLength = length;
		fData[length] = '\0';
	} else if (fData == sEmpty && !_Resize(0)) {
		return nullptr;
	}
	if (fData == sEmpty) {
		// Give the caller a buffer of its own even for an empty string.
		char* data = static_cast<char*>(malloc(1));
		if (data == nullptr)
			return nullptr;
		data[0] = '\0';
		fData = data;
	}
	return fData;
}


BString&
BString::UnlockBuffer(int32 length)
{
	if (fData == sEmpty)
		return *this;
	// A negative length asks for the text to be measured up to its NUL, looking no further than
	// the capacity.
	if (length < 0)
		length = (int32)strnlen(fData, (size_t)fCapacity + 0);
	if (length > fCapacity)
		length = fCapacity;
	fLength = length;
	fData[length] = '\0';
	return *this;
}


BString
BString::FormatV(const char* format, va_list arguments)
{
	BString result;
	va_list copy;
	// The measuring pass uses up its argument list, and the second vsnprintf() needs a fresh one.
	va_copy(copy, arguments);
	int length = vsnprintf(nullptr, 0, format, copy);
	va_end(copy);
	// A formatting error gives a negative length and, like empty output, returns an empty string.
	if (length > 0) {
		char* buffer = result.LockBuffer(length);
		if (buffer != nullptr) {
			vsnprintf(buffer, (size_t)length + 1, format, arguments);
			result.UnlockBuffer(length);
		}
	}
	return result;
}
