#ifndef _MIME_H
#define _MIME_H

#include <StorageDefs.h>

// The attribute type of a node's MIME type ("BEOS:TYPE").
enum {
	B_MIME_STRING_TYPE = 'MIMS'
};

#endif
