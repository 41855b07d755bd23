#ifndef APP_MESSAGE_PRIVATE_H
#define APP_MESSAGE_PRIVATE_H

// What the app kit's classes share about a message: its fields and how it
// travels. Not part of the public interface.

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <Message.h>
#include <OS.h>

namespace BPrivate {

// Handler tokens with a meaning of their own.
enum {
	B_NULL_TOKEN = -1,
	B_PREFERRED_TOKEN = -2
};

// Posted by Quit() from another thread: the looper's thread ends when it
// gets here, after what was queued before.
const uint32 kQuitLooper = '_QIT';

struct MessageField {
	std::string name;
	type_code type;
	bool fixedSize;
	std::vector<std::string> items;
};

struct MessageFields {
	std::vector<MessageField> list;
};

// The longest field name a message takes.
const size_t kMaxNameLength = 255;

// A messenger as a field holds it.
struct MessengerData {
	int32 port;
	int32 token;
	int32 team;
	int32 reserved;
};

// The field of that name, or NULL.
MessageField* find_field(MessageFields* fields, const char* name);
// Replaces `out` with the flattened form of a message with these fields.
void flatten_into(const MessageFields* fields, uint32 what, std::string& out);

// Where the reply of a synchronous send goes. The first reply wins; a
// message deleted without a reply completes it with B_NO_REPLY, so a waiting
// sender never waits for a message that has gone.
class ReplySlot {
public:
	~ReplySlot();

	// Takes ownership of the reply. False when the slot was already done.
	bool Complete(BMessage* reply);
	// B_TIMED_OUT when no reply came in time; otherwise hands the reply over.
	[[nodiscard]] status_t Wait(bigtime_t timeout, BMessage** reply);

private:
	std::mutex fLock;
	std::condition_variable fDone;
	BMessage* fReply = nullptr;
	bool fComplete = false;
};

struct MessageDelivery {
	int32 target = B_NULL_TOKEN;
	port_id replyPort = -1;
	int32 replyTarget = B_NULL_TOKEN;
	team_id replyTeam = -1;
	std::shared_ptr<ReplySlot> waiting;
	bool delivered = false;
	bool replied = false;
	bool isReply = false;
};

} // namespace BPrivate

#endif
