#ifndef EMAIL_ADDRESS_H
#define EMAIL_ADDRESS_H

#include <String.h>

// Whether an address is of the form local@domain: one '@', both parts not
// empty, no blanks or control characters. local and domain (either may be
// NULL) receive the two parts when it is.
bool split_email_address(const char* address, BString* local, BString* domain);

#endif
