// The runtime registry: one instance, what its destructor deletes and
// posts, and a fresh registry after it.

#include <atomic>

#include <gtest/gtest.h>

#include <AppDefs.h>
#include <Looper.h>
#include <MenuItem.h>
#include <OS.h>
#include <PopUpMenu.h>

#include "RuntimeInfo.h"
#include "TestEnvironment.h"

namespace {

// Counts the quit requests it gets and refuses them, so that it can be
// looked at afterwards.
class CountingLooper : public BLooper {
public:
	CountingLooper() :
		BLooper("counting")
	{
	}

	bool QuitRequested() override
	{
		fQuitRequests++;
		return false;
	}

	std::atomic<int> fQuitRequests{0};
};


// Tells when it is deleted.
class WatchedMenu : public BPopUpMenu {
public:
	WatchedMenu(bool* deleted) :
		BPopUpMenu("Tracklore"),
		fDeleted(deleted)
	{
	}
	~WatchedMenu() override { *fDeleted = true; }

private:
	bool* fDeleted;
};


void
settle(BLooper* looper)
{
	// A message sent synchronously is answered after everything before it.
	BMessage reply;
	// The looper runs and answers.
	(void)BMessenger(looper).SendMessage('sync', &reply);
}


TEST(RuntimeInfoTest, OneInstanceUntilDeleted)
{
	Watchdog watchdog(30);
	RuntimeInfo* info = RuntimeInfo::get_info();
	ASSERT_NE(nullptr, info);
	EXPECT_EQ(info, RuntimeInfo::get_info());
	EXPECT_EQ(0u, info->what);
	EXPECT_EQ(nullptr, info->Looper());
	EXPECT_EQ(nullptr, info->PopUp());

	CountingLooper* looper = new CountingLooper;
	looper->Run();
	bool menuDeleted = false;
	info->SetLooper(looper);
	info->SetPopUp(new WatchedMenu(&menuDeleted));
	EXPECT_EQ(looper, RuntimeInfo::get_info()->Looper());

	delete info;
	settle(looper);
	EXPECT_TRUE(menuDeleted);
	EXPECT_EQ(1, looper->fQuitRequests.load());

	RuntimeInfo* fresh = RuntimeInfo::get_info();
	EXPECT_EQ(nullptr, fresh->Looper());
	EXPECT_EQ(nullptr, fresh->PopUp());
	// Without a looper nothing is posted.
	delete fresh;
	settle(looper);
	EXPECT_EQ(1, looper->fQuitRequests.load());

	// The looper was asked, never deleted: it still answers and ends.
	ASSERT_TRUE(looper->Lock());
	looper->Quit();
}

} // namespace
