/*
 * Finds symbols by name in the shared objects already loaded into the process, and loads add-ons
 * and looks symbols up in them. The search hands search_object() to dl_iterate_phdr() with one
 * Search record on the caller's stack, which carries the name in and the first match out.
 */
#include "host/LoadedImages.h"

#include <dlfcn.h>
#include <link.h>

namespace {

struct Search {
	const char* name;
	void* symbol;
	int32 image;
	int32 index;
};


int
search_object(struct dl_phdr_info* info, size_t /*size*/, void* data)
{
	Search* search = static_cast<Search*>(data);
	// Skipped objects are counted too, so the index stays a position in the load order.
	int32 index = search->index++;

	// The program itself has no name here; dlopen(NULL) reaches it.
	const char* path = info->dlpi_name;
	bool program = path == nullptr || path[0] == '\0';
	if (program && index != 0)
		return 0;
	// RTLD_NOLOAD: only a handle to what is already there, nothing loads.
	void* handle = dlopen(program ? nullptr : path, RTLD_LAZY | RTLD_NOLOAD);
	if (handle == nullptr)
		return 0;
	void* symbol = dlsym(handle, search->name);
	// Gives back only the reference dlopen() just took; the object was loaded before and stays.
	dlclose(handle);
	if (symbol == nullptr)
		return 0;
	search->symbol = symbol;
	search->image = index;
	return 1;
}

} // namespace


void*
find_loaded_symbol(const char* name, int32* image)
{
	if (name == nullptr)
		return nullptr;
	Search search = {name, nullptr, -1, 0};
	dl_iterate_phdr(search_object, &search);
	if (image != nullptr)
		*image = search.image;
	return search.symbol;
}


void*
host_load_add_on(const char* path, std::string* error)
{
	void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
	if (handle == nullptr && error != nullptr) {
		const char* message = dlerror();
		*error = message != nullptr ? message : "cannot be loaded";
	}
	return handle;
}


void*
host_add_on_symbol(void* addOn, const char* name)
{
	return addOn != nullptr ? dlsym(addOn, name) : nullptr;
}
