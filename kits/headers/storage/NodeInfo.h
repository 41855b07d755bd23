#ifndef _NODE_INFO_H
#define _NODE_INFO_H

#include <Mime.h>

class BNode;

// A node's file type, kept as the attribute "BEOS:TYPE" (B_MIME_STRING_TYPE,
// the type string with its terminating NUL), as the platform stores it.
class BNodeInfo {
public:
							BNodeInfo();
							BNodeInfo(BNode* node);
	virtual					~BNodeInfo();

	[[nodiscard]] status_t	SetTo(BNode* node);
	[[nodiscard]] status_t	InitCheck() const;

	// type: a buffer of B_MIME_TYPE_LENGTH bytes.
	[[nodiscard]] virtual status_t	GetType(char* type) const;
	// NULL removes the type.
	[[nodiscard]] virtual status_t	SetType(const char* type);

private:
							BNodeInfo(const BNodeInfo&) = delete;
	BNodeInfo&				operator=(const BNodeInfo&) = delete;

	BNode*					fNode;
	status_t				fCStatus;
};

#endif
