#include "host/LoadedImages.h"

#include <dlfcn.h>
#include <link.h>
#include <string.h>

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


// The names of the loaded objects, in load order, copied into room made
// before the loader is asked: its callback neither allocates (a malloc
// that records its callers walks the loaded objects itself) nor calls
// into the loader (dlopen or dlsym from there waits for good on a thread
// that loads an object at the same time).
struct Names {
	std::vector<char> text;
	std::vector<size_t> starts;
	size_t textUsed = 0;
	size_t count = 0;
	size_t textNeeded = 0;
	bool overflow = false;
};


int
measure_name(struct dl_phdr_info* info, size_t /*size*/, void* data)
{
	Names* names = static_cast<Names*>(data);
	names->count++;
	names->textNeeded += strlen(
							 info->dlpi_name != nullptr ? info->dlpi_name : "")
		+ 1;
	return 0;
}


int
copy_name(struct dl_phdr_info* info, size_t /*size*/, void* data)
{
	Names* names = static_cast<Names*>(data);
	const char* name = info->dlpi_name != nullptr ? info->dlpi_name : "";
	size_t length = strlen(name) + 1;
	if (names->count == names->starts.size()
		|| names->textUsed + length > names->text.size()) {
		// Loaded since it was measured: measured again.
		names->overflow = true;
		return 1;
	}
	memcpy(&names->text[names->textUsed], name, length);
	names->starts[names->count++] = names->textUsed;
	names->textUsed += length;
	return 0;
}


void
loaded_names(Names& names)
{
	for (;;) {
		names = Names();
		dl_iterate_phdr(measure_name, &names);
		// Room for a few more that may come meanwhile.
		names.starts.resize(names.count + 16);
		names.text.resize(names.textNeeded + 4096);
		names.count = 0;
		dl_iterate_phdr(copy_name, &names);
		if (!names.overflow)
			return;
	}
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
	Names names;
	loaded_names(names);
	for (size_t index = 0; index < names.count; index++) {
		const char* path = &names.text[names.starts[index]];
		// The program itself has no name here; dlopen(NULL) reaches it.
		bool program = path[0] == '\0';
		if (program && index != 0)
			continue;
		// RTLD_NOLOAD: only a handle to what is still there, nothing loads.
		void* handle = dlopen(program ? nullptr : path,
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
