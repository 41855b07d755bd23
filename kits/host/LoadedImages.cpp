#include "host/LoadedImages.h"

#include <dlfcn.h>
#include <link.h>

#include <mutex>
#include <string>
#include <vector>

namespace {

// Loading an add-on and searching the loaded images take turns. Recursive:
// an add-on's start-up code may rebuild an archive while it loads.
std::recursive_mutex&
images_lock()
{
	static std::recursive_mutex* sLock = new std::recursive_mutex;
	return *sLock;
}


int
collect_name(struct dl_phdr_info* info, size_t /*size*/, void* data)
{
	// Only the names are taken here: the loader holds its own lock while
	// it calls back, and a call into it (dlopen, dlsym) from here waits
	// for good on a thread that is loading an object at the same time.
	std::vector<std::string>* names = static_cast<std::vector<std::string>*>(
		data);
	names->push_back(info->dlpi_name != nullptr ? info->dlpi_name : "");
	return 0;
}

} // namespace


void*
find_loaded_symbol(const char* name, int32* image)
{
	if (image != nullptr)
		*image = -1;
	if (name == nullptr)
		return nullptr;
	std::lock_guard<std::recursive_mutex> guard(images_lock());
	std::vector<std::string> names;
	dl_iterate_phdr(collect_name, &names);
	for (size_t index = 0; index < names.size(); index++) {
		// The program itself has no name here; dlopen(NULL) reaches it.
		bool program = names[index].empty();
		if (program && index != 0)
			continue;
		// RTLD_NOLOAD: only a handle to what is still there, nothing loads.
		void* handle = dlopen(program ? nullptr : names[index].c_str(),
			RTLD_LAZY | RTLD_NOLOAD);
		if (handle == nullptr)
			continue;
		void* symbol = dlsym(handle, name);
		dlclose(handle);
		if (symbol != nullptr) {
			if (image != nullptr)
				*image = (int32)index;
			return symbol;
		}
	}
	return nullptr;
}


void*
host_load_add_on(const char* path, std::string* error)
{
	std::lock_guard<std::recursive_mutex> guard(images_lock());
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
