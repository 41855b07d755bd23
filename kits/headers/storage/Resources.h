#ifndef _RESOURCES_H
#define _RESOURCES_H

#include <SupportDefs.h>

class BFile;

namespace BPrivate {
struct ResourceEntry;
}

// The resources built into a program or add-on file: typed pieces of data
// (icons, the signature) found by type and id or by type and name. The
// table is read once, by SetTo(); what LoadResource() answers stays valid
// until the object is set to another file or deleted. Resources are put into
// a file when it is built (the resource compiler); this class only reads
// them, so SetTo() with clobber true answers B_UNSUPPORTED.
class BResources {
public:
							BResources();
							BResources(const BFile* file, bool clobber = false);
	virtual					~BResources();

	// B_BAD_VALUE for no file or an unreadable one, B_ENTRY_NOT_FOUND for a
	// file without resources, B_BAD_DATA for a damaged table.
	[[nodiscard]] status_t	SetTo(const BFile* file, bool clobber = false);
	void					Unset();
	[[nodiscard]] status_t	InitCheck() const;

	// The resource's bytes, or NULL when there is none.
	const void*				LoadResource(type_code type, int32 id,
								size_t* outSize);
	const void*				LoadResource(type_code type, const char* name,
								size_t* outSize);

	bool					HasResource(type_code type, int32 id);
	bool					HasResource(type_code type, const char* name);

	// By position in the file, over every type.
	bool					GetResourceInfo(int32 index, type_code* typeFound,
								int32* idFound, const char** nameFound,
								size_t* lengthFound);
	// By position among the resources of one type.
	bool					GetResourceInfo(type_code type, int32 index,
								int32* idFound, const char** nameFound,
								size_t* lengthFound);
	bool					GetResourceInfo(type_code type, int32 id,
								const char** nameFound, size_t* lengthFound);
	bool					GetResourceInfo(type_code type, const char* name,
								int32* idFound, size_t* lengthFound);

private:
							BResources(const BResources&) = delete;
	BResources&				operator=(const BResources&) = delete;

	const BPrivate::ResourceEntry* _Find(type_code type, int32 id) const;
	const BPrivate::ResourceEntry* _Find(type_code type,
								const char* name) const;

	struct Table;
	Table*					fTable;
	status_t				fStatus;
};

#endif
