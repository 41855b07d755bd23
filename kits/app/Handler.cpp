/*
 * Gives each handler a registered token, a name, and a place in its looper's chain of handlers. A
 * message that reaches MessageReceived() here moves along the chain until a handler without a next
 * one answers a waiting sender. The looper pointer is kept both here and in the token registry,
 * and _SetLooper() updates the two together.
 */
#include <Handler.h>

#include <stdlib.h>
#include <string.h>

#include <Looper.h>
#include <Message.h>

#include "app/HandlerTokens.h"


BHandler::BHandler(const char* name) :
	BArchivable()
{
	_Init(name);
}


BHandler::BHandler(BMessage* data) :
	BArchivable(data)
{
	const char* name = NULL;
	if (data != NULL)
		// An archive without a name gives an unnamed handler.
		(void)data->FindString("_name", &name);
	_Init(name);
}


void
BHandler::_Init(const char* name)
{
	fToken = BPrivate::register_handler(this);
	// Has to be NULL before SetName(), which frees the old name.
	fName = NULL;
	fLooper = NULL;
	fNextHandler = NULL;
	SetName(name);
}


BHandler::~BHandler()
{
	// Leaving the looper first takes this handler out of its list and clears it as preferred
	// handler. A looper's own destructor has already set fLooper to NULL by now.
	if (fLooper != NULL)
		fLooper->RemoveHandler(this);
	BPrivate::unregister_handler(fToken);
	free(fName);
}


BArchivable*
BHandler::Instantiate(BMessage* data)
{
	if (!validate_instantiation(data, "BHandler"))
		return NULL;
	return new BHandler(data);
}


status_t
BHandler::Archive(BMessage* data, bool deep) const
{
	status_t status = BArchivable::Archive(data, deep);
	if (status != B_OK)
		return status;
	if (fName != NULL)
		status = data->AddString("_name", fName);
	return status;
}


void
BHandler::MessageReceived(BMessage* message)
{
	// AddHandler() makes the looper the next handler, so by default an unhandled message ends
	// there.
	if (fNextHandler != NULL) {
		fNextHandler->MessageReceived(message);
		return;
	}
	if (message->IsSourceWaiting())
		// A sender that has stopped waiting needs no answer.
		(void)message->SendReply(B_MESSAGE_NOT_UNDERSTOOD);
}


BLooper*
BHandler::Looper() const
{
	return fLooper;
}


void
BHandler::SetName(const char* name)
{
	free(fName);
	fName = name != NULL ? strdup(name) : NULL;
}


const char*
BHandler::Name() const
{
	return fName;
}


void
BHandler::SetNextHandler(BHandler* handler)
{
	// The chain stays within one looper: a handler in no looper, or a next
	// handler in another one, changes nothing.
	if (fLooper == NULL || handler == this
		|| (handler != NULL && handler->fLooper != fLooper))
		return;
	fNextHandler = handler;
}


BHandler*
BHandler::NextHandler() const
{
	return fNextHandler;
}


bool
BHandler::LockLooper()
{
	return LockLooperWithTimeout(B_INFINITE_TIMEOUT) == B_OK;
}


status_t
BHandler::LockLooperWithTimeout(bigtime_t timeout)
{
	BLooper* looper = fLooper;
	if (looper == NULL)
		return B_BAD_VALUE;
	status_t status = looper->LockWithTimeout(timeout);
	if (status != B_OK)
		return status;
	// The handler may have moved while we waited.
	if (fLooper != looper) {
		// Release the looper that was locked, not the one the handler is in now: UnlockLooper()
		// would pick the latter.
		looper->Unlock();
		return B_MISMATCHED_VALUES;
	}
	return B_OK;
}


void
BHandler::UnlockLooper()
{
	if (fLooper != NULL)
		fLooper->Unlock();
}


void
BHandler::_SetLooper(BLooper* looper)
{
	fLooper = looper;
	// Token lookups compare against this copy, so messages reach the handler only through its
	// current looper.
	BPrivate::set_handler_looper(fToken, looper);
}
