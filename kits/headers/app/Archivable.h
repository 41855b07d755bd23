#ifndef _ARCHIVABLE_H
#define _ARCHIVABLE_H

#include <SupportDefs.h>

class BMessage;

typedef int32 image_id;

// An object that can be stored in a message and rebuilt from it. Archive()
// records the object's class name in the "class" field; a class that can be
// rebuilt offers a static Instantiate(BMessage*) that instantiate_object()
// finds by name.
class BArchivable {
public:
							BArchivable();
							BArchivable(BMessage* from);
	virtual					~BArchivable();

	[[nodiscard]] virtual status_t	Archive(BMessage* into, bool deep = true) const;
	// A plain BArchivable cannot be rebuilt: this answers NULL.
	static BArchivable*		Instantiate(BMessage* from);

	// No perform codes are defined: answers B_ERROR.
	[[nodiscard]] virtual status_t	Perform(perform_code d, void* arg);
};

typedef BArchivable* (*instantiation_func)(BMessage*);

// Rebuilds the object archived in `from` by calling the Instantiate()
// function of the class named in its "class" field (the first name that
// resolves, searched in the images already loaded). NULL when nothing could
// be built; errno then says why (B_BAD_VALUE: no "class" field;
// B_BAD_TYPE: no image knows the class; B_UNSUPPORTED: the class is only
// in the add-on named by "add_on", which is not loaded on demand).
BArchivable*				instantiate_object(BMessage* from, image_id* id);
BArchivable*				instantiate_object(BMessage* from);

// True when the archive's "class" field names className; otherwise false,
// with errno B_MISMATCHED_VALUES.
bool						validate_instantiation(BMessage* from,
								const char* className);

instantiation_func			find_instantiation_func(const char* className,
								const char* signature);
instantiation_func			find_instantiation_func(const char* className);
instantiation_func			find_instantiation_func(BMessage* archive);

#endif
