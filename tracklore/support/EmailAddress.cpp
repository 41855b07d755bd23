#include "EmailAddress.h"

#include <string.h>


bool
split_email_address(const char* address, BString* local, BString* domain)
{
	if (address == NULL)
		return false;
	const char* at = NULL;
	for (const unsigned char* c = (const unsigned char*)address; *c != '\0';
		 c++) {
		if (*c <= ' ' || *c == 0x7f)
			return false;
		if (*c == '@') {
			if (at != NULL)
				return false;
			at = (const char*)c;
		}
	}
	if (at == NULL || at == address || at[1] == '\0')
		return false;
	if (local != NULL)
		local->SetTo(address, (int32)(at - address));
	if (domain != NULL)
		domain->SetTo(at + 1);
	return true;
}
