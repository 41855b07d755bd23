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
