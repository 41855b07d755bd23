// Pop-up menus on the offscreen display: where they open, how the pointer
// and the keys choose from them, what reaches the items' target, and what a
// presenter that shows menus itself gets.

#include <stdlib.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <Looper.h>
#include <MenuItem.h>
#include <Message.h>
#include <Messenger.h>
#include <PopUpMenu.h>
#include <Screen.h>
#include <Window.h>

#include "TestEnvironment.h"
#include "host/GLibThreadSanitizer.h"
#include "interface/MenuPrivate.h"
#include "interface/WindowPrivate.h"

namespace {

const int kOffscreen = setenv("TL_DISPLAY", "offscreen", 1);

using BPrivate::MenuPresenter;
using BPrivate::MenuPrivate;
using BPrivate::WindowPrivate;


// Records the commands it receives.
class Target : public BLooper {
public:
	Target() :
		BLooper("target")
	{
	}

	void MessageReceived(BMessage* message) override
	{
		std::lock_guard<std::mutex> guard(fLock);
		fReceived.push_back(message->what);
		int32 index = -1;
		// A message without an index records -1.
		(void)message->FindInt32("index", &index);
		fIndexes.push_back(index);
		fCondition.notify_all();
	}

	// The commands received so far, after waiting for `count` of them.
	std::vector<uint32> Wait(size_t count)
	{
		std::unique_lock<std::mutex> guard(fLock);
		fCondition.wait_for(guard, std::chrono::seconds(5),
			[&] { return fReceived.size() >= count; });
		return fReceived;
	}

	std::vector<int32> Indexes()
	{
		std::lock_guard<std::mutex> guard(fLock);
		return fIndexes;
	}

private:
	std::mutex fLock;
	std::condition_variable fCondition;
	std::vector<uint32> fReceived;
	std::vector<int32> fIndexes;
};


class PopUpMenuTest : public EnvironmentTest {
protected:
	void SetUp() override
	{
		fTarget = new Target;
		fTarget->Run();
		fMenu = new BPopUpMenu("Test", false, false);
		fMenu->AddItem(new BMenuItem("First", new BMessage('frst')));
		fMenu->AddSeparatorItem();
		fMenu->AddItem(new BMenuItem("Second", new BMessage('scnd')));
		BMenuItem* disabled = new BMenuItem("Disabled", new BMessage('dsbl'));
		disabled->SetEnabled(false);
		fMenu->AddItem(disabled);
		fMenu->AddItem(new BMenuItem("Third", new BMessage('thrd')));
		// The target is a running looper, which every item takes.
		(void)fMenu->SetTargetForItems(fTarget);
	}

	void TearDown() override
	{
		if (fGo.valid()) {
			// No menu open is no failure; the wait below ends with the menu.
			(void)MenuPrivate::CloseOpen();
			fGo.wait();
		}
		delete fMenu;
		fTarget->Lock();
		fTarget->Quit();
	}

	// Opens the menu on a thread of its own and waits until it shows.
	BWindow* Open(BPoint where = BPoint(100, 100), bool async = false)
	{
		BPopUpMenu* menu = fMenu;
		fGo = std::async(std::launch::async, [menu, where, async] {
			return menu->Go(where, true, false, async);
		});
		for (int i = 0; i < 500 && MenuPrivate::OpenMenu() != fMenu; i++)
			std::this_thread::sleep_for(std::chrono::milliseconds(10));
		EXPECT_EQ(fMenu, MenuPrivate::OpenMenu());
		BWindow* window = fMenu->Window();
		EXPECT_NE(nullptr, window);
		fMenuWindow = BMessenger(window);
		return window;
	}

	// The middle of an item, in the menu window's coordinates.
	BPoint Middle(int32 index)
	{
		BRect frame = fMenu->ItemAt(index)->Frame();
		return BPoint((frame.left + frame.right) / 2,
			(frame.top + frame.bottom) / 2);
	}

	// Each event waits until the menu window has handled it.
	void Mouse(uint32 what, BPoint where, int32 buttons)
	{
		BMessage message(what);
		// A message of the test's own takes every field; the menu window runs
		// and answers.
		(void)message.AddPoint("where", where);
		(void)message.AddInt32("buttons", buttons);
		BMessage reply;
		(void)fMenuWindow.SendMessage(&message, &reply);
	}

	void Key(char byte)
	{
		BMessage message(B_KEY_DOWN);
		char bytes[2] = {byte, '\0'};
		// A message of the test's own takes every field; the menu window runs
		// and answers.
		(void)message.AddString("bytes", bytes);
		BMessage reply;
		(void)fMenuWindow.SendMessage(&message, &reply);
	}

	// What Go() answered, as an index into the menu (-1 for NULL).
	int32 Chosen()
	{
		if (fGo.wait_for(std::chrono::seconds(5)) != std::future_status::ready)
			return -2;
		BMenuItem* item = fGo.get();
		return item != NULL ? fMenu->IndexOf(item) : -1;
	}

	bool StillOpen()
	{
		return fGo.wait_for(std::chrono::milliseconds(100))
			== std::future_status::timeout;
	}

	Target* fTarget = nullptr;
	BPopUpMenu* fMenu = nullptr;
	BMessenger fMenuWindow;
	std::future<BMenuItem*> fGo;
};


TEST_F(PopUpMenuTest, OpensAtThePointKeptOnTheScreen)
{
	Watchdog watchdog(30);
	BRect screen = BScreen().Frame();
	float width;
	float height;
	fMenu->GetPreferredSize(&width, &height);
	struct Case {
		BPoint where;
		BPoint expected;
	} cases[] = {
		{BPoint(100, 100), BPoint(100, 100)},
		{BPoint(screen.right - 2, 50), BPoint(screen.right - width, 50)},
		{BPoint(40, screen.bottom), BPoint(40, screen.bottom - height)},
		{BPoint(-30, -5), BPoint(0, 0)},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(testing::Message() << c.where.x << "," << c.where.y);
		BWindow* window = Open(c.where);
		ASSERT_NE(nullptr, window);
		EXPECT_EQ(c.expected, window->Frame().LeftTop());
		EXPECT_EQ(width, window->Bounds().Width());
		// What was chosen is checked next.
		(void)MenuPrivate::CloseOpen();
		EXPECT_EQ(-1, Chosen());
	}
}


TEST_F(PopUpMenuTest, DrawsTheItemsInTheGreyLook)
{
	Watchdog watchdog(30);
	BWindow* window = Open();
	ASSERT_NE(nullptr, window);
	Mouse(B_MOUSE_MOVED, Middle(2), 0);
	ASSERT_EQ(B_OK, WindowPrivate::Flush(window));
	BRect first = fMenu->ItemAt(0)->Frame();
	BRect separator = fMenu->ItemAt(1)->Frame();
	BRect second = fMenu->ItemAt(2)->Frame();
	// The background, the separator's shadow line, the selected item.
	EXPECT_EQ(0xd8d8d8u,
		WindowPrivate::PixelAt(window, first.right - 2, first.top + 2));
	int32 line = int32((separator.top + separator.bottom) / 2);
	EXPECT_LT(WindowPrivate::PixelAt(window, 5, line) & 0xff, 0xd8u);
	EXPECT_EQ(0x7378b8u,
		WindowPrivate::PixelAt(window, second.right - 2, second.top + 1));
	// A label is drawn: some pixel in the first item is dark.
	bool dark = false;
	for (int32 x = int32(first.left); x < first.right && !dark; x++) {
		for (int32 y = int32(first.top); y < first.bottom && !dark; y++)
			dark = (WindowPrivate::PixelAt(window, x, y) & 0xff) < 0x60;
	}
	EXPECT_TRUE(dark);
}


TEST_F(PopUpMenuTest, ThePointerChoosesAsTheUserMeansIt)
{
	Watchdog watchdog(60);
	enum Step {
		kMove,
		kDown,
		kUp,
		kDownOutside,
		kUpOutside,
		kWait
	};
	struct Case {
		const char* name;
		std::vector<std::pair<Step, int32>> steps; // item index for the point
		int32 chosen; // -1: closed with nothing, -2: still open
	} cases[] = {
		// A quick click leaves the menu open; the next click chooses.
		{"click then click", {{kUp, 0}, {kDown, 2}, {kUp, 2}}, 2},
		{"quick release stays open", {{kUp, 0}}, -2},
		// A drag from the opening press, released over an item.
		{"drag and release", {{kMove, 0}, {kMove, 4}, {kUp, 4}}, 4},
		// However late a click's release comes, it chooses nothing.
		{"late release without a drag", {{kWait, 0}, {kUp, 2}}, -2},
		{"drag released outside", {{kMove, 0}, {kMove, 4}, {kUpOutside, 0}},
			-1},
		{"press outside", {{kDownOutside, 0}}, -1},
		{"separator and disabled do nothing",
			{{kUp, 0}, {kDown, 1}, {kUp, 1}, {kDown, 3}, {kUp, 3}}, -2},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		ASSERT_NE(nullptr, Open());
		for (auto& step : c.steps) {
			BPoint where = Middle(step.second);
			switch (step.first) {
				case kMove:
					Mouse(B_MOUSE_MOVED, where, 2);
					break;
				case kDown:
					Mouse(B_MOUSE_DOWN, where, 1);
					break;
				case kUp:
					Mouse(B_MOUSE_UP, where, 0);
					break;
				case kDownOutside:
					Mouse(B_MOUSE_DOWN, BPoint(-20, -20), 1);
					break;
				case kUpOutside:
					Mouse(B_MOUSE_UP, BPoint(-20, -20), 0);
					break;
				case kWait:
					std::this_thread::sleep_for(std::chrono::milliseconds(400));
					break;
			}
		}
		if (c.chosen == -2) {
			EXPECT_TRUE(StillOpen());
			// What was chosen is checked next.
			(void)MenuPrivate::CloseOpen();
			EXPECT_EQ(-1, Chosen());
		} else
			EXPECT_EQ(c.chosen, Chosen());
	}
	// Only the choices reached the target, with their index.
	std::vector<uint32> expected = {'scnd', 'thrd'};
	EXPECT_EQ(expected, fTarget->Wait(2));
	EXPECT_EQ((std::vector<int32>{2, 4}), fTarget->Indexes());
}


TEST_F(PopUpMenuTest, TheKeysMoveOverWhatCanBeChosen)
{
	Watchdog watchdog(30);
	struct Case {
		std::vector<char> keys;
		int32 chosen;
	} cases[] = {
		{{B_DOWN_ARROW, B_RETURN}, 0},
		// The separator and the disabled item are passed over.
		{{B_DOWN_ARROW, B_DOWN_ARROW, B_DOWN_ARROW, B_RETURN}, 4},
		{{B_UP_ARROW, B_UP_ARROW, B_SPACE}, 2},
		{{B_UP_ARROW, B_DOWN_ARROW, B_RETURN}, 0},
		{{B_DOWN_ARROW, B_ESCAPE}, -1},
		// Enter with nothing selected does nothing.
		{{B_RETURN, B_ESCAPE}, -1},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
		ASSERT_NE(nullptr, Open());
		for (char key : c.keys)
			Key(key);
		EXPECT_EQ(c.chosen, Chosen());
	}
}


TEST_F(PopUpMenuTest, RadioModeMarksTheChoiceAlone)
{
	Watchdog watchdog(30);
	fMenu->SetRadioMode(true);
	fMenu->ItemAt(0)->SetMarked(true);
	ASSERT_NE(nullptr, Open());
	ASSERT_EQ(B_OK, MenuPrivate::ChooseOpen("Third"));
	EXPECT_EQ(4, Chosen());
	EXPECT_FALSE(fMenu->ItemAt(0)->IsMarked());
	EXPECT_TRUE(fMenu->ItemAt(4)->IsMarked());
	EXPECT_EQ(fMenu->ItemAt(4), fMenu->FindMarked());

	// Without radio mode choosing marks nothing.
	fMenu->SetRadioMode(false);
	ASSERT_NE(nullptr, Open());
	EXPECT_EQ(B_NAME_NOT_FOUND, MenuPrivate::ChooseOpen("Disabled"));
	ASSERT_EQ(B_OK, MenuPrivate::ChooseOpen("First"));
	EXPECT_EQ(0, Chosen());
	EXPECT_FALSE(fMenu->ItemAt(0)->IsMarked());
	EXPECT_EQ((std::vector<uint32>{'thrd', 'frst'}), fTarget->Wait(2));
}


TEST_F(PopUpMenuTest, AnAsynchronousMenuAnswersAtOnceAndDelivers)
{
	Watchdog watchdog(30);
	ASSERT_NE(nullptr, Open(BPoint(10, 10), true));
	EXPECT_EQ(-1, Chosen());
	ASSERT_EQ(B_OK, MenuPrivate::ChooseOpen("Second"));
	EXPECT_EQ((std::vector<uint32>{'scnd'}), fTarget->Wait(1));
	for (int i = 0; i < 500 && MenuPrivate::OpenMenu() != NULL; i++)
		std::this_thread::sleep_for(std::chrono::milliseconds(10));
	EXPECT_EQ(nullptr, MenuPrivate::OpenMenu());
	EXPECT_EQ(nullptr, fMenu->Window());
}


// A window that opens the menu on its own thread, as a view's mouse hook
// does, and keeps what Go() answered.
class Opener : public BWindow {
public:
	enum {
		kOpen = 'open'
	};

	Opener(BPopUpMenu* menu) :
		BWindow(BRect(0, 0, 20, 20), "opener", B_TITLED_WINDOW, 0),
		fMenu(menu)
	{
	}

	void MessageReceived(BMessage* message) override
	{
		if (message->what == kOpen)
			fAnswer.set_value(fMenu->Go(BPoint(50, 50), true, false, false));
		else
			BWindow::MessageReceived(message);
	}

	BPopUpMenu* fMenu;
	std::promise<BMenuItem*> fAnswer;
};


// A window that is to end is locked once the menu its own thread waits
// in has closed, as if dismissed; a menu that another thread waits in is
// none of its business.
TEST_F(PopUpMenuTest, AWindowThatEndsClosesTheMenuItsThreadWaitsIn)
{
	Watchdog watchdog(30);
	for (bool ownThread : {true, false}) {
		SCOPED_TRACE(ownThread ? "the window's thread" : "another thread");
		Opener* window = new Opener(fMenu);
		std::future<BMenuItem*> answer = window->fAnswer.get_future();
		window->Run();
		if (ownThread) {
			ASSERT_EQ(B_OK, BMessenger(window).SendMessage(Opener::kOpen));
			for (int i = 0; i < 500 && MenuPrivate::OpenMenu() != fMenu; i++)
				std::this_thread::sleep_for(std::chrono::milliseconds(10));
			ASSERT_EQ(fMenu, MenuPrivate::OpenMenu());
		} else
			ASSERT_NE(nullptr, Open());

		ASSERT_TRUE(MenuPrivate::LockToEnd(window));
		window->Quit();
		if (ownThread) {
			ASSERT_EQ(std::future_status::ready,
				answer.wait_for(std::chrono::seconds(5)));
			EXPECT_EQ(nullptr, answer.get());
			EXPECT_EQ(nullptr, MenuPrivate::OpenMenu());
			EXPECT_EQ(nullptr, fMenu->Window());
		} else {
			EXPECT_TRUE(StillOpen());
			EXPECT_EQ(fMenu, MenuPrivate::OpenMenu());
		}
	}
}


// A presenter that shows menus itself, as a tray host that draws them.
class HostDrawnMenus : public MenuPresenter {
public:
	bool ShowMenu(BPopUpMenu* /*menu*/, BPoint /*where*/) override
	{
		fShown++;
		return true;
	}
	void MenuChanged(BPopUpMenu* menu) override
	{
		fChanged++;
		fEntries = MenuPrivate::Entries(menu);
	}
	void MenuDeleted(BPopUpMenu* menu) override { fDeleted = menu; }

	int fShown = 0;
	int fChanged = 0;
	BPopUpMenu* fDeleted = NULL;
	std::vector<MenuPrivate::Entry> fEntries;
};


TEST_F(PopUpMenuTest, APresenterGetsTheMenuBuiltOnItsThreadAndItsChanges)
{
	Watchdog watchdog(30);
	HostDrawnMenus presenter;
	BPopUpMenu* older = new BPopUpMenu("Older");
	BPopUpMenu* newest = new BPopUpMenu("Newest");
	newest->AddItem(new BMenuItem("One", new BMessage('one ')));
	newest->AddSeparatorItem();
	newest->AddItem(new BMenuItem("Two", new BMessage('two ')));
	// The target is a running looper, which every item takes.
	(void)newest->SetTargetForItems(fTarget);

	// Another thread's menus are not this presenter's.
	std::thread([&] {
		EXPECT_EQ(nullptr,
			MenuPrivate::TakeBuiltMenu(find_thread(NULL), &presenter));
	}).join();
	EXPECT_EQ(newest,
		MenuPrivate::TakeBuiltMenu(find_thread(NULL), &presenter));
	ASSERT_EQ(3u, presenter.fEntries.size());
	EXPECT_EQ("One", presenter.fEntries[0].label);
	EXPECT_TRUE(presenter.fEntries[1].separator);

	int changed = presenter.fChanged;
	newest->ItemAt(2)->SetLabel("Zwei");
	newest->ItemAt(0)->SetEnabled(false);
	EXPECT_EQ(changed + 2, presenter.fChanged);
	EXPECT_EQ("Zwei", presenter.fEntries[2].label);
	EXPECT_FALSE(presenter.fEntries[0].enabled);

	// Go() leaves the showing to the presenter and answers at once; a
	// choice it reports reaches the item's target.
	EXPECT_EQ(nullptr, newest->Go(BPoint(5, 5), true, false, false));
	EXPECT_EQ(1, presenter.fShown);
	EXPECT_EQ(nullptr, newest->Window());
	EXPECT_EQ(B_BAD_INDEX, MenuPrivate::Invoke(newest, 0));
	EXPECT_EQ(B_BAD_INDEX, MenuPrivate::Invoke(newest, 1));
	EXPECT_EQ(B_BAD_INDEX, MenuPrivate::Invoke(newest, 7));
	EXPECT_EQ(B_OK, MenuPrivate::Invoke(newest, 2));
	EXPECT_EQ((std::vector<uint32>{'two '}), fTarget->Wait(1));
	// The desktop's scripting chooses from it as from an open menu.
	EXPECT_EQ(newest, MenuPrivate::OpenMenu());
	EXPECT_EQ(B_NAME_NOT_FOUND, MenuPrivate::ChooseOpen("One"));
	EXPECT_EQ(B_OK, MenuPrivate::ChooseOpen("Zwei"));
	EXPECT_EQ((std::vector<uint32>{'two ', 'two '}), fTarget->Wait(2));
	EXPECT_EQ(nullptr, MenuPrivate::OpenMenu());
	EXPECT_EQ(B_ERROR, MenuPrivate::ChooseOpen("Zwei"));

	delete newest;
	EXPECT_EQ(newest, presenter.fDeleted);
	EXPECT_EQ(B_BAD_VALUE, MenuPrivate::Invoke(newest, 2));
	EXPECT_TRUE(MenuPrivate::Entries(newest).empty());
	MenuPrivate::ForgetPresenter(&presenter);
	delete older;
}

} // namespace
