#ifndef _CLIPBOARD_H
#define _CLIPBOARD_H

#include <Locker.h>

class BMessage;

// A clipboard: a message of data under MIME type names ("text/plain" for
// text), changed between Lock() and Unlock(). The clipboard named "system"
// (be_clipboard) is the desktop's: Lock() fetches what other programs
// copied, and Commit() offers the text to them. Other names are the
// process's own.
class BClipboard {
public:
							BClipboard(const char* name,
								bool transient = false);
	virtual					~BClipboard();

	const char*				Name() const;

	// Times the data was committed through this object, and through any.
	uint32					LocalCount() const;
	uint32					SystemCount() const;

	bool					Lock();
	void					Unlock();
	bool					IsLocked() const;

	// With the clipboard locked: empties the data, publishes it, or takes
	// back the last published data. B_NOT_ALLOWED when not locked.
	[[nodiscard]] status_t	Clear();
	[[nodiscard]] status_t	Commit();
	[[nodiscard]] status_t	Revert();

	// The data, for the thread that holds the lock.
	BMessage*				Data() const;

private:
							BClipboard(const BClipboard&) = delete;
	BClipboard&				operator=(const BClipboard&) = delete;

	[[nodiscard]] status_t	_Fetch();

	char*					fName;
	BLocker					fLock;
	BMessage*				fData;
	BMessage*				fCommitted;
	bool					fSystem;
	uint32					fLocalCount;
};

extern BClipboard* be_clipboard;

#endif
