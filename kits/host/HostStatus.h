#ifndef HOST_STATUS_H
#define HOST_STATUS_H

#include <SupportDefs.h>

// The one place where Linux's errno values become the kits' status codes.
[[nodiscard]] status_t status_from_errno(int error);

// Shorthand for the common "the call failed, errno says why".
[[nodiscard]] status_t status_from_last_errno();

#endif
