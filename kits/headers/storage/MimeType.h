#ifndef _MIME_TYPE_H
#define _MIME_TYPE_H

#include <Mime.h>
#include <StorageDefs.h>

class BMessage;
struct entry_ref;

// A MIME type ("supertype/subtype") and what the user's MIME database keeps
// about it: descriptions, the descriptions of its files' attributes, and
// for an application's signature the file of the application. Types
// compare without regard to case. Setting anything on a type that is not
// installed installs it first.
class BMimeType {
public:
							BMimeType();
							BMimeType(const char* type);
	virtual					~BMimeType();

	[[nodiscard]] status_t	SetTo(const char* type);
	void					Unset();
	[[nodiscard]] status_t	InitCheck() const;
	const char*				Type() const;

	bool					IsValid() const;
	static bool				IsValid(const char* type);
	bool					IsSupertypeOnly() const;
	[[nodiscard]] status_t	GetSupertype(BMimeType* supertype) const;

	bool					IsInstalled() const;
	// B_FILE_EXISTS for a type that is installed already.
	[[nodiscard]] status_t	Install();
	[[nodiscard]] status_t	Delete();

	// The buffers hold B_MIME_TYPE_LENGTH bytes.
	[[nodiscard]] status_t	GetShortDescription(char* description) const;
	[[nodiscard]] status_t	SetShortDescription(const char* description);
	[[nodiscard]] status_t	GetLongDescription(char* description) const;
	[[nodiscard]] status_t	SetLongDescription(const char* description);

	// The attribute descriptions: parallel arrays "attr:name",
	// "attr:public_name", "attr:type", "attr:viewable", "attr:editable",
	// "attr:width", "attr:alignment" (and whatever else was stored). Get
	// adds the stored fields to `info`; a type without them leaves it as it
	// is and answers B_ENTRY_NOT_FOUND.
	[[nodiscard]] status_t	GetAttrInfo(BMessage* info) const;
	[[nodiscard]] status_t	SetAttrInfo(const BMessage* info);

	// For an application's signature: the file of the application.
	[[nodiscard]] status_t	GetAppHint(entry_ref* ref) const;
	[[nodiscard]] status_t	SetAppHint(const entry_ref* ref);

	bool					operator==(const BMimeType& type) const;
	bool					operator==(const char* type) const;

private:
							BMimeType(const BMimeType&) = delete;
	BMimeType&				operator=(const BMimeType&) = delete;

	[[nodiscard]] status_t	_Path(char* path) const;
	[[nodiscard]] status_t	_ReadString(const char* attribute,
								char* buffer) const;
	[[nodiscard]] status_t	_WriteString(const char* attribute,
								const char* value, size_t limit);
	[[nodiscard]] status_t	_EnsureInstalled();

	char*					fType;
	status_t				fStatus;
};

#endif
