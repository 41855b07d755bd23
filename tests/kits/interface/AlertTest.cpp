// Alerts offscreen: choosing a button closes the alert and reports the
// button, synchronously or to an invoker's target.

#include <stdlib.h>

#include <thread>

#include <gtest/gtest.h>

#include <Alert.h>
#include <Button.h>
#include <Invoker.h>
#include <Looper.h>
#include <Message.h>
#include <Messenger.h>
#include <TextView.h>

#include "TestEnvironment.h"
#include "DisplayTestSupport.h"

namespace {

const int kOffscreen = setenv("TL_DISPLAY", "offscreen", 1);


// Clicks the button as the display would: a press and a release at its
// middle, in window coordinates.
void
click(BAlert* alert, int32 index)
{
	alert->Lock();
	BButton* button = alert->ButtonAt(index);
	BPoint middle = button->ConvertToScreen(
		BPoint(button->Bounds().Width() / 2, button->Bounds().Height() / 2));
	middle = alert->ConvertFromScreen(middle);
	alert->Unlock();
	BMessenger messenger(alert);
	for (uint32 what : {B_MOUSE_DOWN, B_MOUSE_UP}) {
		BMessage message(what);
		// A message of the test's own takes every field, and the running target
		// takes it.
		(void)message.AddPoint("where", middle);
		(void)message.AddInt32("buttons", what == B_MOUSE_DOWN ? 1 : 0);
		(void)messenger.SendMessage(&message);
	}
}


class Receiver : public BLooper {
public:
	void MessageReceived(BMessage* message) override
	{
		if (message->what != 'done') {
			BLooper::MessageReceived(message);
			return;
		}
		std::lock_guard<std::mutex> guard(fLock);
		// A missing field leaves the value it started with.
		(void)message->FindInt32("which", &fWhich);
		fCondition.notify_all();
	}

	int32 Wait()
	{
		std::unique_lock<std::mutex> guard(fLock);
		fCondition.wait(guard, [this] { return fWhich >= 0; });
		return fWhich;
	}

	std::mutex fLock;
	std::condition_variable fCondition;
	int32 fWhich = -1;
};


TEST(AlertTest, LaysOutTextAndButtonsWithTheLastAsDefault)
{
	Watchdog watchdog(30, "alert test");
	BAlert* alert = new BAlert("About", "Tracklore names your audio CDs.",
		"Later", "OK", NULL, B_WIDTH_AS_USUAL, B_INFO_ALERT);
	EXPECT_EQ(nullptr, alert->ButtonAt(2));
	ASSERT_NE(nullptr, alert->ButtonAt(1));
	EXPECT_TRUE(alert->ButtonAt(1)->IsDefault());
	EXPECT_STREQ("OK", alert->ButtonAt(1)->Label());
	EXPECT_STREQ("Tracklore names your audio CDs.", alert->TextView()->Text());
	BRect text = alert->TextView()->Frame();
	BRect later = alert->ButtonAt(0)->Frame();
	BRect ok = alert->ButtonAt(1)->Frame();
	EXPECT_LT(later.right, ok.left);
	EXPECT_GT(later.top, text.bottom);
	EXPECT_GE(later.Width(), 75);
	EXPECT_LE(ok.right, alert->Bounds().right);
	alert->Quit();
}


// An alert that draws its icon anew every time it is drawn would keep its
// thread busy for as long as it is shown.
TEST(AlertTest, ComesToRestOnceDrawn)
{
	Watchdog watchdog(30, "alert test");
	for (alert_type type : {B_EMPTY_ALERT, B_INFO_ALERT, B_IDEA_ALERT,
			 B_WARNING_ALERT, B_STOP_ALERT}) {
		SCOPED_TRACE(type);
		BAlert* alert = new BAlert("Rest", "text", "OK", NULL, NULL,
			B_WIDTH_AS_USUAL, type);
		alert->Show();
		display_test::settle(alert);
		EXPECT_TRUE(BPrivate::WindowPrivate::IsAtRest(alert));
		alert->Lock();
		alert->Quit();
	}
}


TEST(AlertTest, GoWithoutInvokerClosesItselfOnAButton)
{
	Watchdog watchdog(30, "alert test");
	BAlert* alert = new BAlert("About", "text", "OK");
	ASSERT_EQ(B_OK, alert->Go(NULL));
	BMessenger messenger(alert);
	thread_id thread = alert->Thread();
	display_test::settle(alert);
	ASSERT_TRUE(messenger.IsValid());
	click(alert, 0);
	// The alert's thread deletes the alert and ends.
	EXPECT_EQ(B_OK, wait_for_thread(thread, NULL));
	EXPECT_FALSE(messenger.IsValid());
}


TEST(AlertTest, ReportsTheChosenButton)
{
	Watchdog watchdog(30, "alert test");
	Receiver* receiver = new Receiver;
	receiver->Run();
	BAlert* alert = new BAlert("Choose", "Which one?", "A", "B", "C");
	// The invoker's message reports the press.
	(void)alert->Go(new BInvoker(new BMessage('done'), receiver));
	thread_id thread = alert->Thread();
	display_test::settle(alert);
	click(alert, 1);
	EXPECT_EQ(1, receiver->Wait());
	EXPECT_EQ(B_OK, wait_for_thread(thread, NULL));

	BAlert* waited = new BAlert("Choose", "Which one?", "A", "B", "C");
	waited->SetShortcut(0, 'a');
	std::thread presser([waited] {
		BMessenger messenger(waited);
		BMessage key(B_KEY_DOWN);
		// A message of the test's own takes every field. A pause cut short only
		// comes sooner.
		(void)key.AddString("bytes", "a");
		while (messenger.SendMessage(&key) != B_OK)
			(void)snooze(1000);
	});
	EXPECT_EQ(0, waited->Go());
	presser.join();

	receiver->Lock();
	receiver->Quit();
}

} // namespace
