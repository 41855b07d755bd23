/*
 * Addresses a handler by three plain numbers (port, handler token and team) and sends messages
 * there. No looper pointer is kept: the port is looked up at each use, so a messenger may outlive
 * its target and then reports B_BAD_PORT_ID. Sends work on a copy of the caller's message and end
 * in _Send(), which fills in the delivery data and writes to the port. A synchronous send also
 * attaches a reply slot and waits on it.
 */
#include <Messenger.h>

#include <Handler.h>
#include <Looper.h>
#include <Message.h>

#include "app/HandlerTokens.h"
#include "app/LooperPort.h"
#include "app/MessagePrivate.h"

using BPrivate::LooperPort;


BMessenger::BMessenger() :
	fPort(-1),
	fHandlerToken(BPrivate::B_NULL_TOKEN),
	fTeam(-1)
{
}


// A handler must already belong to a looper, and to the given one if both are passed. A looper
// alone selects its preferred handler. On an error the members keep their unset values, so without
// `result` the failure shows only in IsValid().
BMessenger::BMessenger(const BHandler* handler, const BLooper* looper,
	status_t* result) :
	fPort(-1),
	fHandlerToken(BPrivate::B_NULL_TOKEN),
	fTeam(-1)
{
	status_t status = B_OK;
	if (handler != NULL) {
		BLooper* handlerLooper = handler->Looper();
		if (handlerLooper == NULL)
			status = B_BAD_HANDLER;
		else if (looper != NULL && looper != handlerLooper)
			status = B_MISMATCHED_VALUES;
		else {
			fPort = handlerLooper->fPort->Id();
			fHandlerToken = handler->_Token();
			fTeam = current_team();
		}
	} else if (looper != NULL) {
		fPort = looper->fPort->Id();
		fHandlerToken = BPrivate::B_PREFERRED_TOKEN;
		fTeam = current_team();
	} else
		status = B_BAD_VALUE;

	if (result != NULL)
		*result = status;
}


BMessenger::BMessenger(port_id port, int32 token, team_id team) :
	fPort(port),
	fHandlerToken(token),
	fTeam(team)
{
}


BMessenger::BMessenger(const BMessenger& other) = default;


BMessenger::~BMessenger()
{
}


BMessenger& BMessenger::operator=(const BMessenger& other) = default;


bool
BMessenger::operator==(const BMessenger& other) const
{
	return fPort == other.fPort && fHandlerToken == other.fHandlerToken
		&& fTeam == other.fTeam;
}


bool
BMessenger::operator!=(const BMessenger& other) const
{
	return !(*this == other);
}


bool
operator<(const BMessenger& a, const BMessenger& b)
{
	// Compares the same three members as operator==, so two messengers are equal exactly when
	// neither is less than the other, as ordered containers need.
	if (a.fPort != b.fPort)
		return a.fPort < b.fPort;
	if (a.fHandlerToken != b.fHandlerToken)
		return a.fHandlerToken < b.fHandlerToken;
	return a.fTeam < b.fTeam;
}


bool
BMessenger::IsTargetLocal() const
{
	return fPort >= 0 && fTeam == current_team();
}


BHandler*
BMessenger::Target(BLooper** looper) const
{
	std::shared_ptr<LooperPort> port = LooperPort::Find(fPort);
	BLooper* target = port != NULL ? port->Looper() : NULL;
	if (looper != NULL)
		*looper = target;
	// NULL has more than one meaning: the looper is gone, or the preferred handler is meant.
	// `*looper` tells them apart, being NULL only in the first case.
	if (target == NULL || fHandlerToken == BPrivate::B_PREFERRED_TOKEN)
		return NULL;
	return BPrivate::handler_for_token(fHandlerToken, target);
}


bool
BMessenger::LockTarget() const
{
	return LockTargetWithTimeout(B_INFINITE_TIMEOUT) == B_OK;
}


status_t
BMessenger::LockTargetWithTimeout(bigtime_t timeout) const
{
	std::shared_ptr<LooperPort> port = LooperPort::Find(fPort);
	if (port == NULL)
		return B_BAD_PORT_ID;
	status_t status = port->Lock(timeout);
	return status == B_BAD_VALUE ? B_BAD_PORT_ID : status;
}


status_t
BMessenger::SendMessage(uint32 command, BHandler* replyTo) const
{
	BMessage message(command);
	return SendMessage(&message, replyTo);
}


status_t
BMessenger::SendMessage(BMessage* message, BHandler* replyTo,
	bigtime_t timeout) const
{
	if (message == NULL)
		return B_BAD_VALUE;
	BMessenger replyMessenger;
	// A handler without a looper has no address. The message is still sent, just with no place for
	// replies.
	if (replyTo != NULL && replyTo->Looper() != NULL)
		replyMessenger = BMessenger(replyTo);
	return _Send(new BMessage(*message), replyMessenger, timeout);
}


status_t
BMessenger::SendMessage(BMessage* message, BMessenger replyTo,
	bigtime_t timeout) const
{
	if (message == NULL)
		return B_BAD_VALUE;
	return _Send(new BMessage(*message), replyTo, timeout);
}


status_t
BMessenger::SendMessage(uint32 command, BMessage* reply) const
{
	BMessage message(command);
	return SendMessage(&message, reply);
}


status_t
BMessenger::SendMessage(BMessage* message, BMessage* reply,
	bigtime_t deliveryTimeout, bigtime_t replyTimeout) const
{
	if (message == NULL || reply == NULL)
		return B_BAD_VALUE;
	std::shared_ptr<LooperPort> port = LooperPort::Find(fPort);
	if (port == NULL)
		return B_BAD_PORT_ID;
	// The thread that reads the port would have to answer its own message while blocked in Wait()
	// below.
	if (port->Reader() == find_thread(NULL))
		return B_MESSAGE_TO_SELF;

	auto slot = std::make_shared<BPrivate::ReplySlot>();
	BMessage* copy = new BMessage(*message);
	// The slot must be attached before the send, as the receiver may reply as soon as the message
	// is written. Shared ownership keeps it alive for a late reply after this call has timed out.
	copy->_Delivery()->waiting = slot;
	status_t status = _Send(copy, BMessenger(), deliveryTimeout);
	if (status != B_OK)
		return status;

	BMessage* answer;
	status = slot->Wait(replyTimeout, &answer);
	if (status != B_OK)
		return status;
	*reply = *answer;
	reply->_Delivery()->isReply = true;
	delete answer;
	return B_OK;
}


status_t
BMessenger::_Send(BMessage* copy, const BMessenger& replyTo,
	bigtime_t timeout) const
{
	std::shared_ptr<LooperPort> port = LooperPort::Find(fPort);
	if (port == NULL) {
		delete copy;
		return B_BAD_PORT_ID;
	}
	BPrivate::MessageDelivery* delivery = copy->_Delivery();
	delivery->target = fHandlerToken;
	delivery->replyPort = replyTo.fPort;
	delivery->replyTarget = replyTo.fHandlerToken;
	delivery->replyTeam = replyTo.fTeam;
	// This method owns `copy` on every path: a successful Write() passes it on, a failure deletes
	// it. Callers must not touch it afterwards.
	status_t status = port->Write(copy, timeout);
	if (status != B_OK)
		delete copy;
	return status;
}


bool
BMessenger::IsValid() const
{
	return LooperPort::Find(fPort) != NULL;
}


team_id
BMessenger::Team() const
{
	return fTeam;
}
