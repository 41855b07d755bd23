#ifndef APP_ROSTER_PRIVATE_H
#define APP_ROSTER_PRIVATE_H

#include <SupportDefs.h>

struct entry_ref;

namespace BPrivate {

// Reads the signature of a program or add-on file from its resources and
// records the file under it in the MIME database. B_OK when recorded;
// B_ENTRY_NOT_FOUND for a file without a signature.
[[nodiscard]] status_t
record_program_file(const entry_ref* ref, char* signature = NULL);

// Called once by a program file's start-up code, with the path the kernel
// started it from: the running program's app_info.
void register_running_program(const char* path);

} // namespace BPrivate

#endif
