/*
 * Holds one MIME type string and keeps what is known about the type in attributes of a file or
 * folder below the user's settings. SetTo() checks and copies the string, and _Path() turns it
 * into the database path on which the other database methods rely. Setters first call
 * _EnsureInstalled(), so storing a property installs the type; getters only read and fail if the
 * node is absent. fType is set exactly when fStatus is B_OK.
 */
#include <MimeType.h>

#include <ctype.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include <Entry.h>
#include <File.h>
#include <FindDirectory.h>
#include <Message.h>
#include <Node.h>
#include <Path.h>
#include <TypeConstants.h>

#include "host/FileSystem.h"

// The database is a folder of the user's settings: one folder per
// supertype, one file per type, named in lower case; what is known about a
// type is kept in attributes of its file (of its folder for a supertype).

namespace {

// For a home folder "/home/user" and no override in the environment, "Text/Plain" lives at
// "/home/user/.config/beos_mime/text/plain".
const char* const kDatabaseFolder = "beos_mime";
const char* const kTypeAttribute = "META:TYPE";
const char* const kShortDescriptionAttribute = "META:S:DESC";
const char* const kLongDescriptionAttribute = "META:L:DESC";
const char* const kAttrInfoAttribute = "META:ATTR_INFO";
const char* const kAppHintAttribute = "META:PPATH";
// A flattened attribute description larger than this is damage.
const size_t kMaxAttrInfoSize = 1024 * 1024;


// Bytes beyond ASCII fail whether char is signed or not: as negative values they miss the lower
// bound, as large ones the upper.
bool
valid_character(char c)
{
	// RFC 2045 token characters, without the separator '/'.
	return c > ' ' && c < 0x7f && strchr("()<>@,;:\\\"/[]?=", c) == NULL;
}

} // namespace


BMimeType::BMimeType() :
	fType(NULL),
	fStatus(B_NO_INIT)
{
}


BMimeType::BMimeType(const char* type) :
	fType(NULL),
	fStatus(B_NO_INIT)
{
	// InitCheck() keeps the outcome.
	(void)SetTo(type);
}


BMimeType::~BMimeType()
{
	Unset();
}


status_t
BMimeType::SetTo(const char* type)
{
	// The old type goes first, so a refused string leaves the object without a type and with the
	// error as its status.
	Unset();
	if (!IsValid(type))
		return fStatus = B_BAD_VALUE;
	fType = strdup(type);
	return fStatus = fType != NULL ? B_OK : B_NO_MEMORY;
}


void
BMimeType::Unset()
{
	free(fType);
	fType = NULL;
	fStatus = B_NO_INIT;
}


status_t
BMimeType::InitCheck() const
{
	return fStatus;
}


const char*
BMimeType::Type() const
{
	return fType;
}


bool
BMimeType::IsValid() const
{
	return fStatus == B_OK;
}


// Accepts a supertype alone ("text") or a full type ("text/plain"). The limit includes the
// terminator, so the longest string has B_MIME_TYPE_LENGTH - 1 characters.
bool
BMimeType::IsValid(const char* type)
{
	if (type == NULL || type[0] == '\0' || strlen(type) >= B_MIME_TYPE_LENGTH)
		return false;
	const char* slash = strchr(type, '/');
	// Both sides of a slash need at least one character: "/plain" and "text/" fail.
	if (slash == type || (slash != NULL && slash[1] == '\0'))
		return false;
	for (const char* c = type; *c != '\0'; c++) {
		// Only the first slash is exempt; a second one fails as an invalid character. The database
		// path therefore gets at most two levels.
		if (c != slash && !valid_character(*c))
			return false;
	}
	return true;
}


bool
BMimeType::IsSupertypeOnly() const
{
	return fType != NULL && strchr(fType, '/') == NULL;
}


status_t
BMimeType::GetSupertype(BMimeType* supertype) const
{
	if (supertype == NULL)
		return B_BAD_VALUE;
	if (fType == NULL)
		return B_NO_INIT;
	if (IsSupertypeOnly())
		return B_BAD_VALUE;
	// The check above ensures that there is a slash. For "text/plain" the difference is 4, which
	// yields "text".
	std::string super(fType, strchr(fType, '/') - fType);
	return supertype->SetTo(super.c_str());
}


// Only composes the path; nothing is created. The buffer must hold B_PATH_NAME_LENGTH bytes. Lower
// case makes spellings that operator== treats as equal share one file.
status_t
BMimeType::_Path(char* path) const
{
	if (fType == NULL)
		return B_NO_INIT;
	BPath folder;
	status_t status = find_directory(B_USER_SETTINGS_DIRECTORY, &folder);
	if (status != B_OK)
		return status;
	std::string lower = fType;
	// tolower() is undefined for negative values other than EOF, hence the cast.
	for (char& c : lower)
		c = tolower((unsigned char)c);
	std::string result = std::string(folder.Path()) + "/" + kDatabaseFolder
		+ "/" + lower;
	if (result.size() >= B_PATH_NAME_LENGTH)
		return B_NAME_TOO_LONG;
	strcpy(path, result.c_str());
	return B_OK;
}


bool
BMimeType::IsInstalled() const
{
	char path[B_PATH_NAME_LENGTH];
	return _Path(path) == B_OK && BEntry(path).Exists();
}


status_t
BMimeType::Install()
{
	if (fType == NULL)
		return B_NO_INIT;
	// _EnsureInstalled() reports B_OK for a type that is present, so the duplicate has to be
	// caught here.
	if (IsInstalled())
		return B_FILE_EXISTS;
	return _EnsureInstalled();
}


status_t
BMimeType::_EnsureInstalled()
{
	char path[B_PATH_NAME_LENGTH];
	status_t status = _Path(path);
	if (status != B_OK)
		return status;
	// An entry that exists is left as it is, including its type attribute.
	if (BEntry(path).Exists())
		return B_OK;

	// The parent of "text/plain" is the folder of "text", and that of "text" is the database
	// folder. create_directory() makes whatever is missing above them too.
	BPath entry(path);
	BPath parent;
	status = entry.GetParent(&parent);
	if (status == B_OK)
		status = create_directory(parent.Path(), 0700);
	if (status != B_OK)
		return status;
	if (IsSupertypeOnly())
		status = create_directory(path, 0700);
	else {
		// Without B_FAIL_IF_EXISTS, a file that appeared since the check above is simply opened.
		// The BFile closes at the end of this block, and the attribute is written through a node
		// of its own.
		BFile file(path, B_READ_WRITE | B_CREATE_FILE);
		status = file.InitCheck();
	}
	if (status != B_OK)
		return status;
	BNode node(path);
	// The path is in lower case, so this attribute is what keeps the spelling given by the caller.
	// "Text/Plain" is stored as 11 bytes, terminator included.
	ssize_t written = node.WriteAttr(kTypeAttribute, B_MIME_STRING_TYPE, 0,
		fType, strlen(fType) + 1);
	return written < 0 ? (status_t)written : B_OK;
}


status_t
BMimeType::Delete()
{
	char path[B_PATH_NAME_LENGTH];
	status_t status = _Path(path);
	if (status != B_OK)
		return status;
	return host_remove(path);
}


// The buffer must hold B_MIME_TYPE_LENGTH bytes, whatever the length of the stored text.
status_t
BMimeType::_ReadString(const char* attribute, char* buffer) const
{
	if (buffer == NULL)
		return B_BAD_VALUE;
	char path[B_PATH_NAME_LENGTH];
	status_t status = _Path(path);
	if (status != B_OK)
		return status;
	BNode node(path);
	if (node.InitCheck() != B_OK)
		return B_ENTRY_NOT_FOUND;
	ssize_t length = node.ReadAttr(attribute, B_STRING_TYPE, 0, buffer,
		B_MIME_TYPE_LENGTH);
	if (length < 0)
		return (status_t)length;
	// Whatever was stored, the caller gets a terminated string.
	if (length == 0 || buffer[length - 1] != '\0') {
		// A value that fills the buffer without a terminator loses its last byte to one. A shorter
		// one, such as 5 bytes without a terminator, gets it at index 5.
		if (length >= B_MIME_TYPE_LENGTH)
			length = B_MIME_TYPE_LENGTH - 1;
		buffer[length] = '\0';
	}
	return B_OK;
}


status_t
BMimeType::_WriteString(const char* attribute, const char* value, size_t limit)
{
	// Checked before anything is installed, so a refused value leaves the database alone. The
	// limit counts the terminator.
	if (value == NULL || strlen(value) >= limit)
		return B_BAD_VALUE;
	status_t status = _EnsureInstalled();
	if (status != B_OK)
		return status;
	char path[B_PATH_NAME_LENGTH];
	status = _Path(path);
	if (status != B_OK)
		return status;
	BNode node(path);
	ssize_t written = node.WriteAttr(attribute, B_STRING_TYPE, 0, value,
		strlen(value) + 1);
	return written < 0 ? (status_t)written : B_OK;
}


status_t
BMimeType::GetShortDescription(char* description) const
{
	return _ReadString(kShortDescriptionAttribute, description);
}


status_t
BMimeType::SetShortDescription(const char* description)
{
	return _WriteString(kShortDescriptionAttribute, description,
		B_MIME_TYPE_LENGTH);
}


status_t
BMimeType::GetLongDescription(char* description) const
{
	return _ReadString(kLongDescriptionAttribute, description);
}


status_t
BMimeType::SetLongDescription(const char* description)
{
	return _WriteString(kLongDescriptionAttribute, description,
		B_MIME_TYPE_LENGTH);
}


status_t
BMimeType::GetAttrInfo(BMessage* info) const
{
	if (info == NULL)
		return B_BAD_VALUE;
	char path[B_PATH_NAME_LENGTH];
	status_t status = _Path(path);
	if (status != B_OK)
		return status;
	BNode node(path);
	if (node.InitCheck() != B_OK)
		return B_ENTRY_NOT_FOUND;
	attr_info attr;
	status = node.GetAttrInfo(kAttrInfoAttribute, &attr);
	if (status != B_OK)
		return status;
	// The size comes from disk, so it is bounded before that much memory is allocated.
	if (attr.type != B_MESSAGE_TYPE || attr.size <= 0
		|| (size_t)attr.size > kMaxAttrInfoSize)
		return B_BAD_DATA;
	std::string bytes(attr.size, '\0');
	ssize_t length = node.ReadAttr(kAttrInfoAttribute, B_MESSAGE_TYPE, 0,
		&bytes[0], bytes.size());
	// The read must return exactly the size announced, because Unflatten() gets no length to stop
	// at.
	if (length != attr.size)
		return length < 0 ? (status_t)length : (status_t)B_BAD_DATA;

	BMessage stored;
	status = stored.Unflatten(bytes.data());
	if (status != B_OK)
		return status;
	// The stored fields join what the caller's message holds.
	char* name;
	type_code type;
	int32 count;
	// The outer loop walks the field names by index, the inner one the values under each name.
	// Values are added to the caller's message; nothing in it is cleared first.
	for (int32 i = 0;
		 stored.GetInfo(B_ANY_TYPE, i, &name, &type, &count) == B_OK; i++) {
		bool fixedSize = true;
		// The field has just been named; the caller's message takes fields of
		// its own types, and one of another type is left as it is.
		(void)stored.GetInfo(name, &type, &fixedSize);
		for (int32 j = 0; j < count; j++) {
			const void* data;
			ssize_t size;
			if (stored.FindData(name, type, j, &data, &size) == B_OK)
				(void)info->AddData(name, type, data, size, fixedSize);
		}
	}
	return B_OK;
}


status_t
BMimeType::SetAttrInfo(const BMessage* info)
{
	if (info == NULL)
		return B_BAD_VALUE;
	status_t status = _EnsureInstalled();
	if (status != B_OK)
		return status;
	ssize_t size = info->FlattenedSize();
	if (size <= 0)
		return B_BAD_VALUE;
	std::string bytes(size, '\0');
	status = info->Flatten(&bytes[0], size);
	if (status != B_OK)
		return status;
	char path[B_PATH_NAME_LENGTH];
	status = _Path(path);
	if (status != B_OK)
		return status;
	BNode node(path);
	ssize_t written = node.WriteAttr(kAttrInfoAttribute, B_MESSAGE_TYPE, 0,
		bytes.data(), bytes.size());
	return written < 0 ? (status_t)written : B_OK;
}


status_t
BMimeType::GetAppHint(entry_ref* ref) const
{
	if (ref == NULL)
		return B_BAD_VALUE;
	char path[B_PATH_NAME_LENGTH];
	// Freed at the single exit below, so nothing in between may return early.
	char* hint = new char[B_PATH_NAME_LENGTH];
	status_t status = _Path(path);
	if (status == B_OK) {
		BNode node(path);
		ssize_t length = node.InitCheck() != B_OK
			? (ssize_t)B_ENTRY_NOT_FOUND
			: node.ReadAttr(kAppHintAttribute, B_STRING_TYPE, 0, hint,
				B_PATH_NAME_LENGTH);
		// The length is tested first, which keeps the index from going below 0. Unlike
		// _ReadString(), this refuses an unterminated value, since a cut path would name another
		// file.
		if (length <= 0 || hint[length - 1] != '\0')
			status = length < 0 ? (status_t)length : B_BAD_DATA;
		else
			status = get_ref_for_path(hint, ref);
	}
	delete[] hint;
	return status;
}


status_t
BMimeType::SetAppHint(const entry_ref* ref)
{
	if (ref == NULL)
		return B_BAD_VALUE;
	BPath path;
	status_t status = path.SetTo(ref);
	if (status != B_OK)
		return status;
	// The hint is stored as a path and turned back into an entry_ref on reading. It may be longer
	// than a description, hence the larger limit.
	return _WriteString(kAppHintAttribute, path.Path(), B_PATH_NAME_LENGTH);
}


bool
BMimeType::operator==(const BMimeType& type) const
{
	return *this == type.Type();
}


bool
BMimeType::operator==(const char* type) const
{
	// Two unset types are equal; an unset one never equals a set one.
	if (fType == NULL || type == NULL)
		return fType == NULL && type == NULL;
	return strcasecmp(fType, type) == 0;
}
