#include <Clipboard.h>

#include <stdlib.h>
#include <string.h>

#include <atomic>
#include <string>

#include <Message.h>

#include "host/Clipboard.h"


namespace {

const char* const kTextType = "text/plain";
std::atomic<uint32> sSystemCount(0);

} // namespace


// Never destroyed: other threads may copy and paste while the process ends.
BClipboard* be_clipboard = new BClipboard("system");


BClipboard::BClipboard(const char* name, bool) :
	fName(strdup(name != NULL ? name : "system")),
	fLock("clipboard"),
	fData(new BMessage),
	fCommitted(new BMessage),
	fSystem(strcmp(fName, "system") == 0),
	fLocalCount(0)
{
}


BClipboard::~BClipboard()
{
	delete fData;
	delete fCommitted;
	free(fName);
}


const char*
BClipboard::Name() const
{
	return fName;
}


uint32
BClipboard::LocalCount() const
{
	return fLocalCount;
}


uint32
BClipboard::SystemCount() const
{
	return fSystem ? sSystemCount.load() : fLocalCount;
}


bool
BClipboard::Lock()
{
	if (!fLock.Lock())
		return false;
	// The outermost lock reads what the desktop holds now: another program
	// may have copied since.
	// A desktop clipboard that cannot be read leaves the last content.
	if (fSystem && fLock.CountLocks() == 1)
		(void)_Fetch();
	return true;
}


void
BClipboard::Unlock()
{
	fLock.Unlock();
}


bool
BClipboard::IsLocked() const
{
	return fLock.IsLocked();
}


status_t
BClipboard::_Fetch()
{
	std::string text;
	status_t status = BPrivate::HostClipboard::Default()->GetText(&text);
	if (status != B_OK)
		return status;
	const void* data;
	ssize_t size;
	// What this process committed last stays as it was (with its other
	// types) while the desktop still holds its text.
	if (fCommitted->FindData(kTextType, B_MIME_TYPE, &data, &size) == B_OK
		&& text.size() == size_t(size)
		&& memcmp(data, text.data(), size) == 0) {
		*fData = *fCommitted;
		return B_OK;
	}
	// Emptying a message cannot fail, and it takes any field then.
	(void)fData->MakeEmpty();
	if (!text.empty())
		(void)fData->AddData(kTextType, B_MIME_TYPE, text.data(), text.size());
	return B_OK;
}


status_t
BClipboard::Clear()
{
	if (!fLock.IsLocked() || fLock.LockingThread() != find_thread(NULL))
		return B_NOT_ALLOWED;
	return fData->MakeEmpty();
}


status_t
BClipboard::Commit()
{
	if (!fLock.IsLocked() || fLock.LockingThread() != find_thread(NULL))
		return B_NOT_ALLOWED;
	*fCommitted = *fData;
	fLocalCount++;
	if (!fSystem)
		return B_OK;
	sSystemCount++;
	const void* data = NULL;
	ssize_t size = 0;
	std::string text;
	if (fData->FindData(kTextType, B_MIME_TYPE, &data, &size) == B_OK)
		text.assign((const char*)data, size);
	return BPrivate::HostClipboard::Default()->SetText(text);
}


status_t
BClipboard::Revert()
{
	if (!fLock.IsLocked() || fLock.LockingThread() != find_thread(NULL))
		return B_NOT_ALLOWED;
	*fData = *fCommitted;
	return B_OK;
}


BMessage*
BClipboard::Data() const
{
	return fData;
}
