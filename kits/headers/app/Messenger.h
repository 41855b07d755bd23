#ifndef _MESSENGER_H
#define _MESSENGER_H

#include <OS.h>

class BHandler;
class BLooper;
class BMessage;

// An address of a handler in a looper, safe to keep after the target has
// gone: it names the looper's port and the handler by id, so sending to a
// deleted looper answers B_BAD_PORT_ID instead of touching freed memory.
class BMessenger {
public:
							BMessenger();
	// Targets the handler in its looper, or, with a NULL handler, the
	// preferred handler of `looper`. The result is B_BAD_HANDLER for a
	// handler in no looper, B_MISMATCHED_VALUES when the handler is not in
	// `looper`, B_BAD_VALUE when both are NULL.
							BMessenger(const BHandler* handler,
								const BLooper* looper = NULL,
								status_t* result = NULL);
							BMessenger(const BMessenger& other);
							~BMessenger();

	BMessenger&				operator=(const BMessenger& other);
	bool					operator==(const BMessenger& other) const;
	bool					operator!=(const BMessenger& other) const;

	bool					IsTargetLocal() const;
	// The target handler (NULL for the preferred handler, or when the
	// target has gone) and, through `looper`, its looper. The pointers are
	// only as good as the caller's knowledge that the target lives on.
	BHandler*				Target(BLooper** looper) const;
	bool					LockTarget() const;
	[[nodiscard]] status_t	LockTargetWithTimeout(bigtime_t timeout) const;

	// Sending copies the message. The time-out bounds the wait for room in
	// a full port: B_WOULD_BLOCK with 0, B_TIMED_OUT after a longer wait.
	[[nodiscard]] status_t	SendMessage(uint32 command,
								BHandler* replyTo = NULL) const;
	[[nodiscard]] status_t	SendMessage(BMessage* message,
								BHandler* replyTo = NULL,
								bigtime_t timeout = B_INFINITE_TIMEOUT) const;
	[[nodiscard]] status_t	SendMessage(BMessage* message, BMessenger replyTo,
								bigtime_t timeout = B_INFINITE_TIMEOUT) const;
	// Synchronous: waits for the reply. A handler that drops the message
	// without replying yields a B_NO_REPLY reply. B_MESSAGE_TO_SELF when
	// called on the target looper's own thread, which could never answer.
	[[nodiscard]] status_t	SendMessage(uint32 command, BMessage* reply) const;
	[[nodiscard]] status_t	SendMessage(BMessage* message, BMessage* reply,
								bigtime_t deliveryTimeout = B_INFINITE_TIMEOUT,
								bigtime_t replyTimeout
									= B_INFINITE_TIMEOUT) const;

	bool					IsValid() const;
	team_id					Team() const;

private:
	friend class BMessage;
	friend class BLooper;
	friend bool operator<(const BMessenger& a, const BMessenger& b);

							BMessenger(port_id port, int32 token, team_id team);

	[[nodiscard]] status_t	_Send(BMessage* copy, const BMessenger& replyTo,
								bigtime_t timeout) const;

	port_id					fPort;
	int32					fHandlerToken;
	team_id					fTeam;
};

bool operator<(const BMessenger& a, const BMessenger& b);

#endif
