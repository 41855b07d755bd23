#ifndef _LOOPER_H
#define _LOOPER_H

#include <memory>
#include <vector>

#include <Handler.h>
#include <OS.h>

class BMessage;

namespace BPrivate {
class LooperPort;
}

#define B_LOOPER_PORT_DEFAULT_CAPACITY	100

// A thread with a message queue (its port, of bounded capacity) that hands
// each message to its target handler, one at a time. The looper is itself
// its first handler.
//
// Locking: the looper's lock is recursive. The thread that constructs a
// looper holds its lock until it calls Run(); the looper's thread holds it
// while it dispatches each message, so another thread's Lock() excludes the
// handlers. Lock() on a looper that has been deleted answers false.
//
// Ending: Quit() ends the thread and deletes the looper (see there). A
// looper is never deleted with `delete` while its thread runs.
class BLooper : public BHandler {
public:
							BLooper(const char* name = NULL,
								int32 priority = B_NORMAL_PRIORITY,
								int32 portCapacity
									= B_LOOPER_PORT_DEFAULT_CAPACITY);
	virtual					~BLooper();

	// Posting copies the message; the caller keeps its own.
	//
	// A full port blocks the posting thread until there is room, except on
	// the looper's own thread, which would wait for itself: there it answers
	// B_WOULD_BLOCK. A looper that has quit answers B_BAD_PORT_ID.
	// PostMessage(message) targets the looper itself; with a handler
	// argument the message goes to that handler (it must belong to this
	// looper, else B_MISMATCHED_VALUES), and NULL means the preferred
	// handler.
	[[nodiscard]] status_t	PostMessage(uint32 command);
	[[nodiscard]] status_t	PostMessage(BMessage* message);
	[[nodiscard]] status_t	PostMessage(uint32 command, BHandler* handler,
								BHandler* replyTo = NULL);
	[[nodiscard]] status_t	PostMessage(BMessage* message, BHandler* handler,
								BHandler* replyTo = NULL);

	// Hands a message to its handler; runs on the looper's thread with the
	// lock held. B_QUIT_REQUESTED for the looper itself asks QuitRequested()
	// and, when that answers true, calls Quit().
	virtual void			DispatchMessage(BMessage* message,
								BHandler* handler);
	virtual void			MessageReceived(BMessage* message);
	// The message being dispatched, or NULL. The looper deletes it after
	// dispatch unless it was detached, which makes the caller its owner.
	BMessage*				CurrentMessage() const;
	BMessage*				DetachCurrentMessage();
	bool					IsMessageWaiting() const;

	// The caller holds the looper's lock for each of these.
	void					AddHandler(BHandler* handler);
	bool					RemoveHandler(BHandler* handler);
	int32					CountHandlers() const;
	BHandler*				HandlerAt(int32 index) const;
	int32					IndexOf(BHandler* handler) const;

	BHandler*				PreferredHandler() const;
	void					SetPreferredHandler(BHandler* handler);

	// Starts the looper's thread and gives up the lock taken at
	// construction. Answers the thread, or B_ALREADY_RUNNING.
	virtual thread_id		Run();
	// From the looper's own thread: deletes the looper and ends the thread;
	// it does not return. From another thread (which holds the lock): lets
	// the thread handle what is already queued, ends it, waits for it, and
	// the looper is deleted before Quit() returns. A looper that never ran
	// is deleted at once.
	virtual void			Quit();
	virtual bool			QuitRequested();

	bool					Lock();
	void					Unlock();
	bool					IsLocked() const;
	// B_TIMED_OUT when the lock was not had in time, B_BAD_VALUE when the
	// looper has gone.
	[[nodiscard]] status_t	LockWithTimeout(bigtime_t timeout);
	thread_id				LockingThread() const;
	int32					CountLocks() const;

	thread_id				Thread() const;
	team_id					Team() const;
	static BLooper*			LooperForThread(thread_id thread);

private:
	friend class BMessenger;
	friend class BHandler;

							BLooper(const BLooper&) = delete;
	BLooper&				operator=(const BLooper&) = delete;

	static int32			_ThreadEntry(void* data);
	static void				_Loop(BLooper* looper,
								const std::shared_ptr<BPrivate::LooperPort>&
									port);
	[[noreturn]] void		_QuitFromOwnThread();
	BHandler*				_TargetOf(BMessage* message);
	void					_QuitRequested(BMessage* message);

	std::shared_ptr<BPrivate::LooperPort>	fPort;
	std::vector<BHandler*>	fHandlers;
	BHandler*				fPreferred;
	BMessage*				fLastMessage;
	thread_id				fThread;
	int32					fInitPriority;
	bool					fRunCalled;
};

#endif
