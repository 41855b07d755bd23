#include <Looper.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <Autolock.h>
#include <Handler.h>
#include <Message.h>
#include <Messenger.h>

#include "HostInspect.h"
#include "TestEnvironment.h"

namespace {

// What the loopers of a test saw, for the test's thread to wait on.
class Journal {
public:
	void Add(uint32 what)
	{
		std::lock_guard<std::mutex> guard(fLock);
		fEntries.push_back(what);
		fChanged.notify_all();
	}

	// Waits until `what` has been recorded; answers everything so far.
	std::vector<uint32> WaitFor(uint32 what)
	{
		std::unique_lock<std::mutex> guard(fLock);
		fChanged.wait(guard, [&] {
			for (uint32 entry : fEntries) {
				if (entry == what)
					return true;
			}
			return false;
		});
		return fEntries;
	}

	std::vector<uint32> Entries()
	{
		std::lock_guard<std::mutex> guard(fLock);
		return fEntries;
	}

private:
	std::mutex fLock;
	std::condition_variable fChanged;
	std::vector<uint32> fEntries;
};

const uint32 kGone = 'GONE';


// Records every message; 'quit' makes it call Quit() from its own thread.
class RecordingLooper : public BLooper {
public:
	RecordingLooper(Journal& journal,
		int32 capacity = B_LOOPER_PORT_DEFAULT_CAPACITY) :
		BLooper("recording", B_NORMAL_PRIORITY, capacity),
		fJournal(journal)
	{
	}

	~RecordingLooper() override { fJournal.Add(kGone); }

	void MessageReceived(BMessage* message) override
	{
		switch (message->what) {
			case 'quit':
				Quit();
				fJournal.Add('AFTR'); // never reached
				break;
			case 'lckd':
				fJournal.Add(IsLocked() && LockingThread() == Thread()
						? 'lckd'
						: 'unlk');
				break;
			case 'fill': {
				// From its own thread a full port answers at once.
				int32 posted = 0;
				status_t status;
				while ((status = PostMessage('pad ')) == B_OK)
					posted++;
				fPosted = posted;
				fJournal.Add(status == B_WOULD_BLOCK ? 'wblk' : 'fail');
				break;
			}
			case 'echo': {
				BMessage reply('ecco');
				// A message of the test's own takes every field, and the sender
				// waits for it.
				(void)reply.AddInt32("value", message->FindInt32("value") + 1);
				(void)message->SendReply(&reply);
				break;
			}
			case 'gate': {
				// Holds the looper's thread until the test opens the gate.
				fJournal.Add('gate');
				std::unique_lock<std::mutex> guard(fGateLock);
				fGateChanged.wait(guard, [this] { return fGateOpen; });
				break;
			}
			case 'drop':
				break;
			case 'keep':
				fKept = DetachCurrentMessage();
				fJournal.Add(message == fKept && CurrentMessage() == NULL
						? 'kept'
						: 'lost');
				break;
			default:
				if (message->what >= 1000)
					BLooper::MessageReceived(message);
				else
					fJournal.Add(message->what);
		}
	}

	bool QuitRequested() override { return fAllowQuit; }

	void OpenGate()
	{
		std::lock_guard<std::mutex> guard(fGateLock);
		fGateOpen = true;
		fGateChanged.notify_all();
	}

	std::atomic<bool> fAllowQuit{true};
	int32 fPosted = 0;
	BMessage* fKept = NULL;
	std::mutex fGateLock;
	std::condition_variable fGateChanged;
	bool fGateOpen = false;

protected:
	Journal& fJournal;
};


class RecordingHandler : public BHandler {
public:
	RecordingHandler(Journal& journal, uint32 tag) :
		BHandler("recorder"),
		fJournal(journal),
		fTag(tag)
	{
	}

	void MessageReceived(BMessage* message) override
	{
		if (message->what == 'pass') {
			BHandler::MessageReceived(message);
			return;
		}
		if (message->what == 'rply') {
			// The sender waits for this reply.
			(void)message->SendReply('back');
			return;
		}
		if (message->IsReply())
			fJournal.Add('isrp');
		fJournal.Add(fTag);
	}

private:
	Journal& fJournal;
	uint32 fTag;
};


RecordingLooper*
start(Journal& journal, int32 capacity = B_LOOPER_PORT_DEFAULT_CAPACITY)
{
	RecordingLooper* looper = new RecordingLooper(journal, capacity);
	looper->Run();
	return looper;
}

} // namespace


TEST(LooperTest, DispatchesPostedMessagesInOrderOnItsThread)
{
	Watchdog watchdog(30);
	Journal journal;
	RecordingLooper* looper = start(journal);
	thread_id thread = looper->Thread();
	EXPECT_GT(thread, 0);
	EXPECT_EQ(looper, BLooper::LooperForThread(thread));

	for (uint32 i = 1; i <= 50; i++) {
		BMessage message(i);
		ASSERT_EQ(B_OK, looper->PostMessage(&message));
	}
	std::vector<uint32> seen = journal.WaitFor(50);
	ASSERT_EQ(50u, seen.size());
	for (uint32 i = 0; i < 50; i++)
		EXPECT_EQ(i + 1, seen[i]);

	// The target runs and takes the message.
	(void)looper->PostMessage('lckd');
	journal.WaitFor('lckd');

	looper->Lock();
	looper->Quit();
	EXPECT_EQ(NULL, BLooper::LooperForThread(thread));
}


TEST(LooperTest, LockExcludesTheHandlers)
{
	Watchdog watchdog(30);
	Journal journal;
	RecordingLooper* looper = start(journal);

	ASSERT_TRUE(looper->Lock());
	EXPECT_TRUE(looper->IsLocked());
	EXPECT_EQ(find_thread(NULL), looper->LockingThread());
	// The target runs and takes the message. A pause cut short only comes
	// sooner.
	(void)looper->PostMessage(7);
	// The message waits while this thread holds the lock.
	(void)snooze(50000);
	EXPECT_TRUE(journal.Entries().empty());

	// Another thread cannot have the lock meanwhile.
	status_t other = B_OK;
	std::thread([&] { other = looper->LockWithTimeout(10000); }).join();
	EXPECT_EQ(B_TIMED_OUT, other);

	looper->Unlock();
	EXPECT_FALSE(looper->IsLocked());
	journal.WaitFor(7);

	looper->Lock();
	looper->Quit();
}


// A looper that is never idle between its messages would otherwise keep
// its lock from a thread that waits for it.
TEST(LooperTest, TheLockGoesToTheThreadsInTheOrderTheyAsked)
{
	Watchdog watchdog(30);
	// Idle: its own thread does not touch the lock meanwhile.
	BLooper* looper = new BLooper;
	looper->Run();
	ASSERT_TRUE(looper->Lock());
	std::atomic<pid_t> task{0};
	std::atomic<bool> release{false};
	status_t waited = B_ERROR;
	std::thread waiter([&] {
		task = current_task();
		waited = looper->LockWithTimeout(10000000);
		// Held until the test has tried to take it back.
		while (!release)
			(void)snooze(1000);
		if (waited == B_OK)
			looper->Unlock();
	});
	// Asleep for a while, so waiting for the lock and not for anything else
	// on its way there.
	for (int asleep = 0; asleep < 20;) {
		(void)snooze(1000);
		asleep = task != 0 && task_is_sleeping(task) ? asleep + 1 : 0;
	}
	looper->Unlock();
	// The waiting thread asked first, so taking the lock again at once
	// fails.
	EXPECT_EQ(B_TIMED_OUT, looper->LockWithTimeout(0));
	release = true;
	waiter.join();
	EXPECT_EQ(B_OK, waited);
	ASSERT_TRUE(looper->Lock());
	looper->Quit();
}


TEST(LooperTest, QuitFromItsOwnThreadDeletesItAndDoesNotReturn)
{
	Watchdog watchdog(30);
	Journal journal;
	RecordingLooper* looper = start(journal);
	BMessenger messenger(looper);
	ASSERT_TRUE(messenger.IsValid());

	thread_id thread = looper->Thread();
	// The target runs and takes the message. Only the thread's end is awaited.
	(void)looper->PostMessage('quit');
	// The thread ends once the looper is gone.
	(void)wait_for_thread(thread, NULL);
	EXPECT_EQ(std::vector<uint32>{kGone}, journal.Entries());

	// The messenger outlives its target safely.
	EXPECT_FALSE(messenger.IsValid());
	EXPECT_EQ(B_BAD_PORT_ID, messenger.SendMessage('late'));
	EXPECT_FALSE(messenger.LockTarget());
	BLooper* target = looper;
	EXPECT_EQ(NULL, messenger.Target(&target));
	EXPECT_EQ(NULL, target);
}


TEST(LooperTest, QuitRequestedDecidesOverQuitRequests)
{
	Watchdog watchdog(30);
	Journal journal;
	RecordingLooper* looper = start(journal);
	BMessenger messenger(looper);

	looper->fAllowQuit = false;
	BMessage reply;
	ASSERT_EQ(B_OK, messenger.SendMessage(B_QUIT_REQUESTED, &reply));
	EXPECT_FALSE(reply.FindBool("result"));
	EXPECT_TRUE(messenger.IsValid());

	looper->fAllowQuit = true;
	thread_id thread = looper->Thread();
	ASSERT_EQ(B_OK, messenger.SendMessage(B_QUIT_REQUESTED));
	// Only the thread's end is awaited.
	(void)wait_for_thread(thread, NULL);
	EXPECT_EQ(std::vector<uint32>{kGone}, journal.Entries());
	EXPECT_FALSE(messenger.IsValid());
}


TEST(LooperTest, QuitFromAnotherThreadHandlesWhatIsQueuedThenDeletes)
{
	Watchdog watchdog(30);
	Journal journal;
	RecordingLooper* looper = start(journal);

	ASSERT_TRUE(looper->Lock());
	// The target runs and takes the message.
	for (uint32 i = 1; i <= 5; i++)
		(void)looper->PostMessage(i);
	looper->Quit();

	// Deleted before Quit() returned, after the queued messages.
	EXPECT_EQ((std::vector<uint32>{1, 2, 3, 4, 5, kGone}), journal.Entries());
}


TEST(LooperTest, ALooperThatNeverRanIsDeletedByQuit)
{
	Journal journal;
	RecordingLooper* looper = new RecordingLooper(journal);
	// The constructing thread holds the lock until Run().
	EXPECT_TRUE(looper->IsLocked());
	looper->Quit();
	EXPECT_EQ(std::vector<uint32>{kGone}, journal.Entries());
}


TEST(LooperTest, AFullPortBlocksOthersAndRefusesItsOwnThread)
{
	Watchdog watchdog(30);
	Journal journal;
	RecordingLooper* looper = start(journal, 3);
	BMessenger messenger(looper);

	// While the looper's thread is held in a handler, exactly three
	// messages fit.
	// The target runs and takes the message.
	(void)looper->PostMessage('gate');
	journal.WaitFor('gate');
	BMessage message(9);
	for (int32 i = 0; i < 3; i++)
		ASSERT_EQ(B_OK, messenger.SendMessage(&message, (BHandler*)NULL, 0));
	EXPECT_EQ(B_WOULD_BLOCK,
		messenger.SendMessage(&message, (BHandler*)NULL, 0));
	EXPECT_EQ(B_TIMED_OUT,
		messenger.SendMessage(&message, (BHandler*)NULL, 1000));

	// A sender without a time-out waits for room.
	std::atomic<status_t> blocked{1};
	std::thread sender([&] { blocked = looper->PostMessage(10); });
	looper->OpenGate();
	sender.join();
	EXPECT_EQ(B_OK, blocked.load());
	journal.WaitFor(10);

	// The target runs and takes the message.
	(void)looper->PostMessage('fill');
	journal.WaitFor('wblk');
	EXPECT_EQ(3, looper->fPosted);

	looper->Lock();
	looper->Quit();
}


TEST(LooperTest, HandlersReceiveTheirMessages)
{
	Watchdog watchdog(30);
	Journal journal;
	RecordingLooper* looper = start(journal);
	RecordingHandler first(journal, 'frst');
	RecordingHandler second(journal, 'scnd');
	RecordingLooper* other = start(journal);

	looper->Lock();
	looper->AddHandler(&first);
	looper->AddHandler(&second);
	EXPECT_EQ(3, looper->CountHandlers());
	EXPECT_EQ(looper, looper->HandlerAt(0));
	EXPECT_EQ(&second, looper->HandlerAt(2));
	EXPECT_EQ(looper, first.Looper());
	// A handler added to a looper passes what it does not handle on to it.
	EXPECT_EQ(looper, first.NextHandler());
	looper->Unlock();

	BMessage message(1);
	ASSERT_EQ(B_OK, looper->PostMessage(&message, &first));
	ASSERT_EQ(B_OK, BMessenger(&second).SendMessage(2));
	ASSERT_EQ(B_OK, looper->PostMessage('pass', &first));
	// Not this looper's handler.
	EXPECT_EQ(B_MISMATCHED_VALUES, other->PostMessage(&message, &first));
	status_t result;
	BMessenger mismatched(&first, other, &result);
	EXPECT_EQ(B_MISMATCHED_VALUES, result);
	EXPECT_FALSE(mismatched.IsValid());

	// NULL as the handler means the preferred one.
	looper->Lock();
	looper->SetPreferredHandler(&second);
	looper->Unlock();
	message.what = 3;
	// The target runs and takes the message.
	(void)looper->PostMessage(&message, NULL);
	(void)BMessenger(NULL, looper).SendMessage(4);
	(void)looper->PostMessage(5);

	std::vector<uint32> seen = journal.WaitFor(5);
	EXPECT_EQ((std::vector<uint32>{'frst', 'scnd', 'scnd', 'scnd', 5}), seen);

	looper->Lock();
	EXPECT_TRUE(looper->RemoveHandler(&first));
	EXPECT_FALSE(looper->RemoveHandler(&first));
	EXPECT_EQ(NULL, first.Looper());
	looper->Unlock();

	other->Lock();
	other->Quit();
	looper->Lock();
	looper->Quit();
	// The looper let go of the handler still in it.
	EXPECT_EQ(NULL, second.Looper());
}


TEST(LooperTest, AMessageForAHandlerThatLeftIsDropped)
{
	Watchdog watchdog(30);
	Journal journal;
	RecordingLooper* looper = start(journal);
	RecordingHandler* handler = new RecordingHandler(journal, 'hndl');
	looper->Lock();
	looper->AddHandler(handler);
	BMessenger messenger(handler);
	// Queued while the handler is still there, dispatched after it left.
	// The target runs and takes the message.
	(void)messenger.SendMessage(1);
	looper->RemoveHandler(handler);
	delete handler;
	looper->Unlock();
	// The target runs and takes the message.
	(void)messenger.SendMessage(2);
	(void)looper->PostMessage(3);

	EXPECT_EQ(std::vector<uint32>{3}, journal.WaitFor(3));
	EXPECT_EQ(NULL, messenger.Target(NULL));

	looper->Lock();
	looper->Quit();
}


TEST(LooperTest, Replies)
{
	Watchdog watchdog(30);
	Journal journal;
	RecordingLooper* looper = start(journal);
	BMessenger messenger(looper);

	BMessage request('echo');
	// A message of the test's own takes every field.
	(void)request.AddInt32("value", 41);
	BMessage reply;
	ASSERT_EQ(B_OK, messenger.SendMessage(&request, &reply));
	EXPECT_EQ((uint32)'ecco', reply.what);
	EXPECT_EQ(42, reply.FindInt32("value"));
	EXPECT_TRUE(reply.IsReply());

	// Dropped without an answer, or not understood by anyone.
	ASSERT_EQ(B_OK, messenger.SendMessage('drop', &reply));
	EXPECT_EQ((uint32)B_NO_REPLY, reply.what);
	ASSERT_EQ(B_OK, messenger.SendMessage(1000, &reply));
	EXPECT_EQ((uint32)B_MESSAGE_NOT_UNDERSTOOD, reply.what);

	// An asynchronous reply goes to the handler named at posting.
	RecordingHandler answerer(journal, 'answ');
	RecordingLooper* other = start(journal);
	other->Lock();
	other->AddHandler(&answerer);
	other->Unlock();
	RecordingHandler asker(journal, 'askr');
	looper->Lock();
	looper->AddHandler(&asker);
	looper->Unlock();
	ASSERT_EQ(B_OK, other->PostMessage('rply', &answerer, &asker));
	std::vector<uint32> seen = journal.WaitFor('askr');
	EXPECT_EQ((std::vector<uint32>{'isrp', 'askr'}), seen);

	// A message that was posted without a reply address cannot be answered.
	BMessage unsent('none');
	EXPECT_EQ(B_BAD_REPLY, unsent.SendReply('back'));

	other->Lock();
	other->Quit();
	looper->Lock();
	looper->Quit();
}


TEST(LooperTest, ASynchronousSendToItsOwnThreadIsRefused)
{
	Watchdog watchdog(30);
	Journal journal;

	class SelfSender : public BLooper {
	public:
		SelfSender(Journal& journal) :
			fJournal(journal)
		{
		}
		void MessageReceived(BMessage* /*message*/) override
		{
			BMessage reply;
			fJournal.Add(BMessenger(this).SendMessage('self', &reply)
						== B_MESSAGE_TO_SELF
					? 'refu'
					: 'sent');
		}
		Journal& fJournal;
	};
	SelfSender* looper = new SelfSender(journal);
	looper->Run();
	// The target runs and takes the message.
	(void)looper->PostMessage('go  ');
	EXPECT_EQ(std::vector<uint32>{'refu'}, journal.WaitFor('refu'));
	looper->Lock();
	looper->Quit();
}


TEST(LooperTest, ADetachedMessageBelongsToTheHandler)
{
	Watchdog watchdog(30);
	Journal journal;
	RecordingLooper* looper = start(journal);
	BMessage message('keep');
	// A message of the test's own takes every field, and the running target
	// takes it.
	(void)message.AddString("s", "kept");
	(void)looper->PostMessage(&message);
	journal.WaitFor('kept');

	looper->Lock();
	BMessage* kept = looper->fKept;
	EXPECT_TRUE(kept->WasDelivered());
	EXPECT_STREQ("kept", kept->FindString("s"));
	delete kept;
	looper->Quit();
}


TEST(LooperTest, AutolockOnALooper)
{
	Watchdog watchdog(30);
	Journal journal;
	RecordingLooper* looper = start(journal);
	{
		BAutolock lock(looper);
		EXPECT_TRUE(lock.IsLocked());
		EXPECT_TRUE(looper->IsLocked());
		EXPECT_EQ(1, looper->CountLocks());
	}
	EXPECT_FALSE(looper->IsLocked());
	looper->Lock();
	looper->Quit();
}


TEST(LooperTest, MessengersOfManyThreadsAcrossTheLoopersEnd)
{
	Watchdog watchdog(60);

	class Counter : public BLooper {
	public:
		Counter() :
			BLooper("counter", B_NORMAL_PRIORITY, 10)
		{
		}
		void MessageReceived(BMessage* /*message*/) override { fCount++; }
		int32 fCount = 0;
	};
	Counter* looper = new Counter;
	looper->Run();
	BMessenger messenger(looper);

	// Senders keep going while the looper quits under them: every send
	// either arrives or answers B_BAD_PORT_ID.
	std::atomic<int32> delivered{0};
	std::atomic<int32> refused{0};
	std::atomic<int32> other{0};
	std::vector<std::thread> senders;
	for (int t = 0; t < 4; t++) {
		senders.emplace_back([&] {
			for (int i = 0; i < 500; i++) {
				status_t status = messenger.SendMessage('tick');
				if (status == B_OK)
					delivered++;
				else if (status == B_BAD_PORT_ID)
					refused++;
				else
					other++;
			}
		});
	}
	// A pause cut short only comes sooner.
	while (delivered.load() < 100)
		(void)snooze(100);
	ASSERT_TRUE(looper->Lock());
	int32 countBeforeQuit = looper->fCount;
	looper->Quit();
	for (std::thread& sender : senders)
		sender.join();

	// A sender counts its delivery only after the send returned, so the
	// comparison waits until every sender is done.
	EXPECT_LE(countBeforeQuit, delivered.load());

	EXPECT_EQ(0, other.load());
	EXPECT_EQ(2000, delivered.load() + refused.load());
	EXPECT_FALSE(messenger.IsValid());
	EXPECT_FALSE(messenger.LockTarget());
}
