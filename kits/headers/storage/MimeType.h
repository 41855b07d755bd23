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

	status_t				SetTo(const char* type);
	void					Unset();
	status_t				InitCheck() const;
	const char*				Type() const;

	bool					IsValid() const;
	static bool				IsValid(const char* type);
	bool					IsSupertypeOnly() const;
	status_t				GetSupertype(BMimeType* supertype) const;

	bool					IsInstalled() const;
	// B_FILE_EXISTS for a type that is installed already.
	status_t				Install();
	status_t				Delete();

	// The buffers hold B_MIME_TYPE_LENGTH bytes.
	status_t				GetShortDescription(char* description) const;
	status_t				SetShortDescription(const char* description);
	status_t				GetLongDescription(char* description) const;
	status_t				SetLongDescription(const char* description);

	// The attribute descriptions: parallel arrays "attr:name",
	// "attr:public_name", "attr:type", "attr:viewable", "attr:editable",
	// "attr:width", "attr:alignment" (and whatever else was stored). Get
	// adds the stored fields to `info`; a type without them leaves it as it
	// is and answers B_ENTRY_NOT_FOUND.
	status_t				GetAttrInfo(BMessage* info) const;
	status_t				SetAttrInfo(const BMessage* info);

	// For an application's signature: the file of the application.
	status_t				GetAppHint(entry_ref* ref) const;
	status_t				SetAppHint(const entry_ref* ref);

	bool					operator==(const BMimeType& type) const;
	bool					operator==(const char* type) const;

private:
							BMimeType(const BMimeType&) = delete;
	BMimeType&				operator=(const BMimeType&) = delete;

	status_t				_Path(char* path) const;
	status_t				_ReadString(const char* attribute,
								char* buffer) const;
	status_t				_WriteString(const char* attribute,
								const char* value, size_t limit);
	status_t				_EnsureInstalled();

	char*					fType;
	status_t				fStatus;
};

#endif
