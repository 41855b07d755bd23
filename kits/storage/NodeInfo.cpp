/*
 * Reads and writes the MIME type of a file, kept as an attribute of a BNode. The node is borrowed:
 * SetTo() stores the pointer only if the node is initialised, and it must stay valid as long as
 * this object uses it.
 */
#include <NodeInfo.h>

#include <string.h>

#include <Node.h>

namespace {

const char kTypeAttribute[] = "BEOS:TYPE";

} // namespace


BNodeInfo::BNodeInfo() :
	fNode(NULL),
	fCStatus(B_NO_INIT)
{
}


BNodeInfo::BNodeInfo(BNode* node) :
	fNode(NULL),
	fCStatus(B_NO_INIT)
{
	// InitCheck() keeps the outcome.
	(void)SetTo(node);
}


BNodeInfo::~BNodeInfo()
{
}


status_t
BNodeInfo::SetTo(BNode* node)
{
	fNode = NULL;
	if (node == NULL)
		return fCStatus = B_BAD_VALUE;
	if (node->InitCheck() != B_OK)
		return fCStatus = node->InitCheck();
	fNode = node;
	return fCStatus = B_OK;
}


status_t
BNodeInfo::InitCheck() const
{
	return fCStatus;
}


// The buffer must hold B_MIME_TYPE_LENGTH bytes. It is emptied first, so a failure before the read
// leaves an empty string.
status_t
BNodeInfo::GetType(char* type) const
{
	if (type == NULL)
		return B_BAD_VALUE;
	type[0] = '\0';
	if (fCStatus != B_OK)
		return B_NO_INIT;

	attr_info info;
	status_t status = fNode->GetAttrInfo(kTypeAttribute, &info);
	if (status != B_OK)
		return status;
	if (info.type != B_MIME_STRING_TYPE)
		return B_BAD_TYPE;
	// A size equal to the limit is allowed, because it includes the terminator.
	if (info.size > B_MIME_TYPE_LENGTH)
		return B_BAD_DATA;
	ssize_t read = fNode->ReadAttr(kTypeAttribute, B_MIME_STRING_TYPE, 0, type,
		info.size);
	if (read < 0)
		return read;
	// Stored with its terminator, but do not rely on what another wrote.
	if (read == B_MIME_TYPE_LENGTH)
		read--;
	// A value that filled the buffer gives up its last byte for this terminator.
	type[read] = '\0';
	return B_OK;
}


status_t
BNodeInfo::SetType(const char* type)
{
	if (fCStatus != B_OK)
		return B_NO_INIT;
	if (type == NULL) {
		status_t status = fNode->RemoveAttr(kTypeAttribute);
		// Removing a type that was not set counts as success.
		return status == B_ENTRY_NOT_FOUND ? B_OK : status;
	}
	size_t length = strlen(type);
	if (length == 0 || length >= B_MIME_TYPE_LENGTH)
		return B_BAD_VALUE;
	ssize_t written = fNode->WriteAttr(kTypeAttribute, B_MIME_STRING_TYPE, 0,
		type, length + 1);
	return written < 0 ? (status_t)written : B_OK;
}
