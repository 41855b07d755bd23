// A message: its life, its delivery and replies. Its fields are in
// MessageFields.cpp and MessageTypedFields.cpp, its flattened form in
// MessageFlattening.cpp.

#include <Message.h>

#include <Handler.h>
#include <Messenger.h>

#include "app/LooperPort.h"
#include "app/MessagePrivate.h"

using BPrivate::MessageDelivery;
using BPrivate::MessageFields;
using BPrivate::ReplySlot;


namespace BPrivate {

// A reply is still here if nobody collected it, for example because the sender's wait timed out
// first. Wait() clears fReply when it hands the reply over, so it is not deleted twice.
ReplySlot::~ReplySlot()
{
	delete fReply;
}


bool
ReplySlot::Complete(BMessage* reply)
{
	std::lock_guard<std::mutex> guard(fLock);
	// Only the first reply counts. The slot owns what it is given either way, so the caller must
	// not touch the reply after this call, even when the answer is false.
	if (fComplete) {
		delete reply;
		return false;
	}
	fReply = reply;
	fComplete = true;
	fDone.notify_all();
	return true;
}


status_t
ReplySlot::Wait(bigtime_t timeout, BMessage** reply)
{
	std::unique_lock<std::mutex> guard(fLock);
	if (!wait_with_timeout(fDone, guard, timeout, [this] { return fComplete; }))
		return B_TIMED_OUT;
	*reply = fReply;
	// The reply now belongs to the caller. fComplete stays set, so another Wait() would return
	// B_OK with a NULL reply.
	fReply = nullptr;
	return B_OK;
}

} // namespace BPrivate


// #pragma mark - life


BMessage::BMessage() :
	what(0),
	fFields(NULL),
	fDelivery(NULL)
{
}


BMessage::BMessage(uint32 what) :
	what(what),
	fFields(NULL),
	fDelivery(NULL)
{
}


// Copies the fields but not the delivery: a copy cannot answer the original's sender, and deleting
// it does not send B_NO_REPLY.
BMessage::BMessage(const BMessage& other) :
	what(other.what),
	fFields(other.fFields != NULL ? new MessageFields(*other.fFields) : NULL),
	fDelivery(NULL)
{
}


BMessage::~BMessage()
{
	// A sender still waiting learns that no reply will come.
	if (fDelivery != NULL && fDelivery->waiting && !fDelivery->replied)
		fDelivery->waiting->Complete(new BMessage(B_NO_REPLY));
	delete fFields;
	delete fDelivery;
}


BMessage&
BMessage::operator=(const BMessage& other)
{
	if (this == &other)
		return *this;
	what = other.what;
	// Copied before the old fields are deleted, so that fFields stays valid if the allocation
	// throws. fDelivery is left as it was: assigning new contents does not change whom this
	// message can reply to.
	MessageFields* copy = other.fFields != NULL
		? new MessageFields(*other.fFields)
		: NULL;
	delete fFields;
	fFields = copy;
	return *this;
}


// Made on first use, so a message that was neither delivered nor sent as a reply can do without
// one; the readers of fDelivery therefore test for NULL.
MessageDelivery*
BMessage::_Delivery()
{
	if (fDelivery == NULL)
		fDelivery = new MessageDelivery;
	return fDelivery;
}


status_t
BMessage::AddSpecifier(const char* /*property*/)
{
	// Scripting is not part of these kits.
	return B_UNSUPPORTED;
}


// #pragma mark - delivery


bool
BMessage::WasDelivered() const
{
	return fDelivery != NULL && fDelivery->delivered;
}


bool
BMessage::IsSourceWaiting() const
{
	return fDelivery != NULL && fDelivery->waiting && !fDelivery->replied;
}


bool
BMessage::IsSourceRemote() const
{
	return false;
}


BMessenger
BMessage::ReturnAddress() const
{
	if (fDelivery == NULL || fDelivery->replyPort < 0)
		return BMessenger();
	return BMessenger(fDelivery->replyPort, fDelivery->replyTarget,
		fDelivery->replyTeam);
}


const BMessage*
BMessage::Previous() const
{
	return NULL;
}


bool
BMessage::WasDropped() const
{
	return false;
}


BPoint
BMessage::DropPoint(BPoint* offset) const
{
	if (offset != NULL)
		*offset = BPoint();
	return BPoint();
}


status_t
BMessage::SendReply(uint32 command, BHandler* replyTo)
{
	BMessage reply(command);
	return SendReply(&reply, replyTo);
}


status_t
BMessage::SendReply(BMessage* reply, BHandler* replyTo, bigtime_t timeout)
{
	if (reply == NULL)
		return B_BAD_VALUE;
	// Stays a default messenger when replyTo is NULL or belongs to no looper.
	BMessenger replyMessenger;
	if (replyTo != NULL && replyTo->Looper() != NULL)
		replyMessenger = BMessenger(replyTo);
	return SendReply(reply, replyMessenger, timeout);
}


status_t
BMessage::SendReply(BMessage* reply, BMessenger replyTo, bigtime_t timeout)
{
	if (reply == NULL)
		return B_BAD_VALUE;
	if (fDelivery == NULL)
		return B_BAD_REPLY;

	if (fDelivery->waiting) {
		// The waiting sender gets the reply itself; it cannot be answered
		// in turn, so replyTo does not apply.
		if (fDelivery->replied)
			return B_DUPLICATE_REPLY;
		// The slot takes ownership of what it gets, while the caller keeps its own reply, which
		// may live on the stack as in SendReply(uint32, BHandler*).
		BMessage* copy = new BMessage(*reply);
		copy->_Delivery()->isReply = true;
		// Also keeps the destructor from completing the slot again with B_NO_REPLY.
		fDelivery->replied = true;
		fDelivery->waiting->Complete(copy);
		return B_OK;
	}

	if (fDelivery->replyPort < 0)
		return B_BAD_REPLY;
	BMessenger target(fDelivery->replyPort, fDelivery->replyTarget,
		fDelivery->replyTeam);
	// Nothing is marked as replied on this path, so a message whose sender does not wait can be
	// answered more than once.
	BMessage* copy = new BMessage(*reply);
	copy->_Delivery()->isReply = true;
	return target._Send(copy, replyTo, timeout);
}
