#ifndef HOST_LOADED_IMAGES_H
#define HOST_LOADED_IMAGES_H

#include <SupportDefs.h>

// Looks a symbol up in the program and every shared object loaded into the
// process, in load order. Answers its address, or NULL; `image`, when
// given, gets the object's position in the load order (0 for the program).
void* find_loaded_symbol(const char* name, int32* image);

#endif
