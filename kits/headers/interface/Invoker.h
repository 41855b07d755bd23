#ifndef _INVOKER_H
#define _INVOKER_H

#include <Messenger.h>

class BHandler;
class BLooper;
class BMessage;

// Sends a message of its own to a target when invoked: a control when it is
// clicked, an alert when a button is chosen.
class BInvoker {
public:
							BInvoker();
							BInvoker(BMessage* message, const BHandler* handler,
								const BLooper* looper = NULL);
							BInvoker(BMessage* message, BMessenger target);
	virtual					~BInvoker();

	// The invoker owns the message.
	[[nodiscard]] virtual status_t	SetMessage(BMessage* message);
	BMessage*				Message() const;
	uint32					Command() const;

	[[nodiscard]] virtual status_t	SetTarget(const BHandler* handler,
								const BLooper* looper = NULL);
	[[nodiscard]] virtual status_t	SetTarget(BMessenger messenger);
	bool					IsTargetLocal() const;
	BHandler*				Target(BLooper** looper = NULL) const;
	BMessenger				Messenger() const;

	// Sends a copy of `message`, or of the invoker's own message when it is
	// NULL; B_BAD_VALUE when there is neither, B_BAD_PORT_ID when the
	// target has gone.
	[[nodiscard]] virtual status_t	Invoke(BMessage* message = NULL);

private:
							BInvoker(const BInvoker&) = delete;
	BInvoker&				operator=(const BInvoker&) = delete;

	BMessage*				fMessage;
	BMessenger				fMessenger;
};

#endif
