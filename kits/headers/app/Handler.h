#ifndef _HANDLER_H
#define _HANDLER_H

#include <Archivable.h>
#include <OS.h>

class BLooper;
class BMessage;
class BMessenger;

// An object that receives messages on the thread of the looper it belongs
// to. A handler not yet added to a looper receives nothing.
class BHandler : public BArchivable {
public:
							BHandler(const char* name = NULL);
	// Rebuilds a handler from an archive (its name from "_name").
							BHandler(BMessage* data);
	// A handler still in a looper takes itself out of it; the caller holds
	// the looper's lock, as for RemoveHandler().
	virtual					~BHandler();

	static BArchivable*		Instantiate(BMessage* data);
	[[nodiscard]] virtual status_t	Archive(BMessage* data, bool deep = true) const;

	// Passes the message on to the next handler; at the end of the chain a
	// sender that waits for a reply gets B_MESSAGE_NOT_UNDERSTOOD and the
	// message is dropped.
	virtual void			MessageReceived(BMessage* message);

	BLooper*				Looper() const;
	void					SetName(const char* name);
	const char*				Name() const;

	virtual void			SetNextHandler(BHandler* handler);
	BHandler*				NextHandler() const;

	bool					LockLooper();
	[[nodiscard]] status_t	LockLooperWithTimeout(bigtime_t timeout);
	void					UnlockLooper();

private:
	friend class BLooper;
	friend class BMessenger;

							BHandler(const BHandler&) = delete;
	BHandler&				operator=(const BHandler&) = delete;

	void					_Init(const char* name);
	void					_SetLooper(BLooper* looper);
	int32					_Token() const { return fToken; }

	int32					fToken;
	char*					fName;
	BLooper*				fLooper;
	BHandler*				fNextHandler;
};

#endif
