/*
 * Archives objects by class name and finds the code to rebuild them. Archive() stores the
 * demangled name of the object's dynamic class in the "class" field. The lookups mangle such a
 * name into the symbol of that class's static Instantiate() and search the loaded images for it,
 * so classes need no registration. find_instantiation_func() only returns the function, while
 * instantiate_object() also calls it. Failed lookups return NULL and leave the reason in errno.
 */
#include <Archivable.h>

#include <cxxabi.h>
#include <errno.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <typeinfo>

#include <Message.h>

#include "host/LoadedImages.h"

namespace {

const char* const kClassField = "class";
const char* const kAddOnField = "add_on";


// "Name" or "Space::Name" as the mangled name of its
// `static BArchivable* Instantiate(BMessage*)`.
bool
mangled_instantiate(const char* className, std::string& mangled)
{
	// Each part goes in as its length and then its text: "BHandler" gives
	// "_ZN8BHandler11InstantiateEP8BMessage", and "A::Bc" starts "_ZN1A2Bc". The return type is
	// not part of such a symbol.
	mangled = "_ZN";
	const char* part = className;
	for (;;) {
		const char* end = strstr(part, "::");
		size_t length = end != NULL ? (size_t)(end - part) : strlen(part);
		// An empty name, or a leading, trailing or doubled "::", ends here.
		if (length == 0)
			return false;
		// Plain identifiers only: template arguments or "(anonymous namespace)" would need another
		// mangling, so those names are refused.
		for (size_t i = 0; i < length; i++) {
			char c = part[i];
			if (!(c == '_' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z')
					|| (c >= 'A' && c <= 'Z')))
				return false;
		}
		mangled += std::to_string(length);
		mangled.append(part, length);
		if (end == NULL)
			break;
		part = end + 2;
	}
	mangled += "11InstantiateEP8BMessage";
	return true;
}


instantiation_func
find_function(const char* className, image_id* image)
{
	std::string mangled;
	if (className == NULL || !mangled_instantiate(className, mangled))
		return NULL;
	int32 found = -1;
	void* symbol = find_loaded_symbol(mangled.c_str(), &found);
	// Written even when the symbol was not found, but left untouched when the name was refused
	// above.
	if (image != NULL)
		*image = found;
	return reinterpret_cast<instantiation_func>(symbol);
}

} // namespace


BArchivable::BArchivable()
{
}


BArchivable::BArchivable(BMessage* /*from*/)
{
}


BArchivable::~BArchivable()
{
}


status_t
BArchivable::Archive(BMessage* into, bool /*deep*/) const
{
	if (into == NULL)
		return B_BAD_VALUE;
	// The class of the object as it is, not of the caller's static type.
	const char* rawName = typeid(*this).name();
	int status = 0;
	char* name = abi::__cxa_demangle(rawName, NULL, NULL, &status);
	status_t result = into->AddString(kClassField,
		status == 0 && name != NULL ? name : rawName);
	// The demangler allocates with malloc(), so free() releases the name, and only after
	// AddString() has read it. After a failure it is NULL, which free() accepts.
	free(name);
	return result;
}


BArchivable*
BArchivable::Instantiate(BMessage* /*from*/)
{
	// A plain BArchivable holds nothing worth rebuilding.
	errno = B_BAD_VALUE;
	return NULL;
}


status_t
BArchivable::Perform(perform_code /*d*/, void* /*arg*/)
{
	return B_ERROR;
}


instantiation_func
find_instantiation_func(const char* className, const char* signature)
{
	instantiation_func function = find_function(className, NULL);
	if (function == NULL)
		errno = signature != NULL ? (int)B_UNSUPPORTED : (int)B_BAD_TYPE;
	return function;
}


instantiation_func
find_instantiation_func(const char* className)
{
	return find_instantiation_func(className, NULL);
}


instantiation_func
find_instantiation_func(BMessage* archive)
{
	const char* className;
	if (archive == NULL
		|| archive->FindString(kClassField, &className) != B_OK) {
		errno = B_BAD_VALUE;
		return NULL;
	}
	const char* signature = NULL;
	// An archive without an add-on names none.
	(void)archive->FindString(kAddOnField, &signature);
	return find_instantiation_func(className, signature);
}


BArchivable*
instantiate_object(BMessage* from, image_id* id)
{
	if (id != NULL)
		*id = B_BAD_VALUE;
	const char* className;
	if (from == NULL || from->FindString(kClassField, &className) != B_OK) {
		errno = B_BAD_VALUE;
		return NULL;
	}
	instantiation_func function = find_function(className, id);
	if (function == NULL) {
		// The class is in none of the loaded images. Loading the add-on that
		// "add_on" names is the caller's part: it loads the image, then asks
		// again.
		errno = from->HasString(kAddOnField) ? (int)B_UNSUPPORTED
											 : (int)B_BAD_TYPE;
		// find_function() may have overwritten the value set at the start.
		if (id != NULL)
			*id = B_BAD_VALUE;
		return NULL;
	}
	return function(from);
}


BArchivable*
instantiate_object(BMessage* from)
{
	return instantiate_object(from, NULL);
}


bool
validate_instantiation(BMessage* from, const char* className)
{
	if (from == NULL || className == NULL) {
		errno = B_BAD_VALUE;
		return false;
	}
	const char* name;
	// The field may hold several names, and a match with any one of them is enough.
	for (int32 i = 0; from->FindString(kClassField, i, &name) == B_OK; i++) {
		if (strcmp(name, className) == 0)
			return true;
	}
	errno = B_MISMATCHED_VALUES;
	return false;
}
