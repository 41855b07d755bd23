#ifndef HOST_LOADED_IMAGES_H
#define HOST_LOADED_IMAGES_H

#include <SupportDefs.h>

// Looks a symbol up in the program and every shared object loaded into the
// process, in load order, never while host_load_add_on() loads one. Answers its address, or NULL; `image`, when
// given, gets the object's position in the load order (0 for the program).
void* find_loaded_symbol(const char* name, int32* image);

#include <string>

// Loads a shared object (an add-on) into the process, for good: views and
// threads made by its code may outlive any use of it. One load at a time,
// never during a search of the loaded images. On failure the
// answer is NULL and `error` says why.
void* host_load_add_on(const char* path, std::string* error);
// A symbol of a loaded add-on, or NULL.
void* host_add_on_symbol(void* addOn, const char* name);

#endif
