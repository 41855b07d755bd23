#include <Looper.h>

#include <algorithm>

#include <Message.h>
#include <Messenger.h>

#include "app/HandlerTokens.h"
#include "app/LooperPort.h"
#include "app/MessagePrivate.h"

using BPrivate::LooperPort;

namespace {

// Thrown by Quit() on the looper's own thread and caught by its loop, so
// that the handler code that called Quit() unwinds before the looper goes.
struct QuitFromLoop { };

} // namespace


BLooper::BLooper(const char* name, int32 priority, int32 portCapacity) :
	BHandler(name),
	fPreferred(NULL),
	fLastMessage(NULL),
	fThread(-1),
	fInitPriority(priority),
	fRunCalled(false)
{
	if (portCapacity <= 0)
		portCapacity = B_LOOPER_PORT_DEFAULT_CAPACITY;
	fPort = LooperPort::Create(this, portCapacity);
	// The constructing thread holds the lock until Run().
	// A port just made is free to lock.
	(void)fPort->Lock(B_INFINITE_TIMEOUT);
	AddHandler(this);
}


BLooper::~BLooper()
{
	// From here on messengers find no port, Lock() fails, and the messages
	// still queued go (senders waiting for replies get B_NO_REPLY).
	std::deque<BMessage*> pending = fPort->Close();
	for (BMessage* message : pending)
		delete message;
	delete fLastMessage;
	fLastMessage = NULL;

	for (BHandler* handler : fHandlers) {
		if (handler == this)
			continue;
		handler->_SetLooper(NULL);
		handler->fNextHandler = NULL;
	}
	fHandlers.clear();
	fPreferred = NULL;
	_SetLooper(NULL);
}


// #pragma mark - posting


status_t
BLooper::PostMessage(uint32 command)
{
	BMessage message(command);
	return PostMessage(&message, this);
}


status_t
BLooper::PostMessage(BMessage* message)
{
	return PostMessage(message, this);
}


status_t
BLooper::PostMessage(uint32 command, BHandler* handler, BHandler* replyTo)
{
	BMessage message(command);
	return PostMessage(&message, handler, replyTo);
}


status_t
BLooper::PostMessage(BMessage* message, BHandler* handler, BHandler* replyTo)
{
	if (message == NULL)
		return B_BAD_VALUE;
	int32 token = BPrivate::B_PREFERRED_TOKEN;
	if (handler != NULL) {
		if (handler->Looper() != this)
			return B_MISMATCHED_VALUES;
		token = handler->_Token();
	}
	BMessenger replyMessenger;
	if (replyTo != NULL && replyTo->Looper() != NULL)
		replyMessenger = BMessenger(replyTo);
	BMessenger target(fPort->Id(), token, Team());
	return target._Send(new BMessage(*message), replyMessenger,
		B_INFINITE_TIMEOUT);
}


// #pragma mark - dispatching


void
BLooper::DispatchMessage(BMessage* message, BHandler* handler)
{
	if (message->what == B_QUIT_REQUESTED && handler == this) {
		_QuitRequested(message);
		return;
	}
	handler->MessageReceived(message);
}


void
BLooper::MessageReceived(BMessage* message)
{
	BHandler::MessageReceived(message);
}


BMessage*
BLooper::CurrentMessage() const
{
	return fLastMessage;
}


BMessage*
BLooper::DetachCurrentMessage()
{
	BMessage* message = fLastMessage;
	fLastMessage = NULL;
	return message;
}


bool
BLooper::IsMessageWaiting() const
{
	return fPort->IsMessageWaiting();
}


void
BLooper::_QuitRequested(BMessage* message)
{
	bool quit = QuitRequested();
	if (message->IsSourceWaiting()) {
		BMessage reply(B_REPLY);
		// A sender that has stopped waiting needs no answer.
		(void)reply.AddBool("result", quit);
		(void)message->SendReply(&reply);
	}
	if (quit)
		Quit();
}


BHandler*
BLooper::_TargetOf(BMessage* message)
{
	int32 token = message->fDelivery != NULL ? message->fDelivery->target
											 : _Token();
	if (token == BPrivate::B_PREFERRED_TOKEN)
		return fPreferred != NULL ? fPreferred : this;
	// A handler that has left the looper (or gone) is not reached.
	return BPrivate::handler_for_token(token, this);
}


int32
BLooper::_ThreadEntry(void* data)
{
	BLooper* looper = static_cast<BLooper*>(data);
	std::shared_ptr<LooperPort> port = looper->fPort;
	_Loop(looper, port);
	return B_OK;
}


void
BLooper::_Loop(BLooper* looper, const std::shared_ptr<LooperPort>& port)
{
	for (;;) {
		bool pulse = false;
		BMessage* message = port->Read(&pulse);
		if (message == NULL) {
			if (!pulse)
				return;
			message = new BMessage(B_PULSE);
		}
		if (port->Lock(B_INFINITE_TIMEOUT) != B_OK) {
			delete message;
			return;
		}

		looper->fLastMessage = message;
		message->_Delivery()->delivered = true;
		bool quit = false;
		try {
			if (message->what == BPrivate::kQuitLooper)
				quit = true;
			else {
				BHandler* handler = pulse ? looper : looper->_TargetOf(message);
				if (handler != NULL)
					looper->DispatchMessage(message, handler);
			}
		} catch (const QuitFromLoop&) {
			quit = true;
		}

		if (quit) {
			delete looper;
			port->Unlock();
			return;
		}
		delete looper->fLastMessage;
		looper->fLastMessage = NULL;
		port->Unlock();
	}
}


// #pragma mark - handlers


void
BLooper::AddHandler(BHandler* handler)
{
	if (handler == NULL || handler->Looper() != NULL)
		return;
	fHandlers.push_back(handler);
	handler->_SetLooper(this);
	if (handler != this)
		handler->fNextHandler = this;
}


bool
BLooper::RemoveHandler(BHandler* handler)
{
	if (handler == NULL || handler == this || handler->Looper() != this)
		return false;
	auto found = std::find(fHandlers.begin(), fHandlers.end(), handler);
	if (found == fHandlers.end())
		return false;
	fHandlers.erase(found);
	handler->_SetLooper(NULL);
	handler->fNextHandler = NULL;
	if (fPreferred == handler)
		fPreferred = NULL;
	return true;
}


int32
BLooper::CountHandlers() const
{
	return fHandlers.size();
}


BHandler*
BLooper::HandlerAt(int32 index) const
{
	if (index < 0 || (size_t)index >= fHandlers.size())
		return NULL;
	return fHandlers[index];
}


int32
BLooper::IndexOf(BHandler* handler) const
{
	auto found = std::find(fHandlers.begin(), fHandlers.end(), handler);
	return found == fHandlers.end() ? -1 : found - fHandlers.begin();
}


BHandler*
BLooper::PreferredHandler() const
{
	return fPreferred;
}


void
BLooper::SetPreferredHandler(BHandler* handler)
{
	// NULL, or a handler of another looper, makes the looper itself the
	// preferred handler again.
	fPreferred = handler != NULL && handler->Looper() == this ? handler : NULL;
}


// #pragma mark - running and quitting


thread_id
BLooper::Run()
{
	if (fRunCalled)
		return B_ALREADY_RUNNING;
	thread_id thread = spawn_thread(_ThreadEntry,
		Name() != NULL ? Name() : "looper", fInitPriority, this);
	if (thread < 0)
		return thread;
	fThread = thread;
	fRunCalled = true;
	fPort->SetReader(thread);
	// Gives up the lock taken at construction.
	fPort->Unlock();
	// The thread was spawned just now and waits for this.
	(void)resume_thread(thread);
	return thread;
}


void
BLooper::Quit()
{
	if (!fRunCalled) {
		delete this;
		return;
	}
	if (find_thread(NULL) == fThread)
		_QuitFromOwnThread();

	// The looper's thread deletes the looper when it reaches the request,
	// after what is queued before it; the caller's lock has to go so that
	// the thread can get there.
	thread_id thread = fThread;
	std::shared_ptr<LooperPort> port = fPort;
	BMessage* request = new BMessage(BPrivate::kQuitLooper);
	request->_Delivery()->target = _Token();
	port->UnlockFully();
	if (port->Write(request, B_INFINITE_TIMEOUT, true) != B_OK)
		delete request;
	// A thread that has already ended has nothing to wait for.
	(void)wait_for_thread(thread, NULL);
}


void
BLooper::_QuitFromOwnThread()
{
	throw QuitFromLoop();
}


bool
BLooper::QuitRequested()
{
	return true;
}


// #pragma mark - locking


bool
BLooper::Lock()
{
	return LockWithTimeout(B_INFINITE_TIMEOUT) == B_OK;
}


status_t
BLooper::LockWithTimeout(bigtime_t timeout)
{
	// Looked up by address, so that locking a looper that has been deleted
	// fails instead of touching it.
	std::shared_ptr<LooperPort> port = LooperPort::ForLooper(this);
	if (port == NULL)
		return B_BAD_VALUE;
	return port->Lock(timeout);
}


void
BLooper::Unlock()
{
	fPort->Unlock();
}


bool
BLooper::IsLocked() const
{
	std::shared_ptr<LooperPort> port = LooperPort::ForLooper(this);
	return port != NULL && port->LockingThread() == find_thread(NULL);
}


thread_id
BLooper::LockingThread() const
{
	return fPort->LockingThread();
}


int32
BLooper::CountLocks() const
{
	return fPort->CountLocks();
}


thread_id
BLooper::Thread() const
{
	return fThread;
}


team_id
BLooper::Team() const
{
	return current_team();
}


BLooper*
BLooper::LooperForThread(thread_id thread)
{
	return LooperPort::LooperForThread(thread);
}
