// The controls in a window offscreen, operated by the window's own mouse
// and key messages: what they invoke, which radio buttons exclude each
// other, and what a disabled control refuses.

#include <stdlib.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <Box.h>
#include <CheckBox.h>
#include <Looper.h>
#include <Message.h>
#include <RadioButton.h>
#include <StringView.h>
#include <TextControl.h>
#include <TextView.h>
#include <Window.h>

#include "DisplayTestSupport.h"
#include "interface/WindowPrivate.h"
#include "TestEnvironment.h"

namespace {

const int kOffscreen = setenv("TL_DISPLAY", "offscreen", 1);


// The window, which records what its controls invoke.
class ControlWindow : public BWindow {
public:
	ControlWindow() :
		BWindow(BRect(50, 50, 349, 249), "controls", B_TITLED_WINDOW_LOOK,
			B_NORMAL_WINDOW_FEEL, 0)
	{
	}

	void MessageReceived(BMessage* message) override
	{
		if (message->what != 'chek' && message->what != 'radi'
			&& message->what != 'text') {
			BWindow::MessageReceived(message);
			return;
		}
		BControl* source = NULL;
		// A message without these fields gives the values above.
		(void)message->FindPointer("source", (void**)&source);
		int32 value = -1;
		(void)message->FindInt32("be:value", &value);
		fInvoked.push_back(std::string(source != NULL ? source->Name() : "?")
			+ "=" + std::to_string(value));
	}

	std::vector<std::string> fInvoked;
};


class ControlsTest : public EnvironmentTest {
protected:
	void SetUp() override
	{
		fWindow = new ControlWindow;
		BView* group = new BView(BRect(0, 100, 299, 199), "group",
			B_FOLLOW_NONE, 0);
		fWindow->AddChild(new BCheckBox(BRect(10, 10, 150, 26), "check",
			"Check", new BMessage('chek')));
		fWindow->AddChild(new BRadioButton(BRect(10, 30, 150, 46), "one", "One",
			new BMessage('radi')));
		fWindow->AddChild(new BRadioButton(BRect(10, 50, 150, 66), "two", "Two",
			new BMessage('radi')));
		fWindow->AddChild(new BTextControl(BRect(10, 70, 290, 80), "text",
			"Text", "kept", new BMessage('text')));
		group->AddChild(new BRadioButton(BRect(10, 10, 150, 26), "other",
			"Other", new BMessage('radi')));
		fWindow->AddChild(group);
		fWindow->Show();
		display_test::settle(fWindow);
	}

	void TearDown() override
	{
		fWindow->Lock();
		fWindow->Quit();
	}

	BControl* Control(const char* name)
	{
		return dynamic_cast<BControl*>(fWindow->FindView(name));
	}

	void Click(const char* name)
	{
		fWindow->Lock();
		BView* view = fWindow->FindView(name);
		BPoint where = view->ConvertToScreen(BPoint(5, 8));
		fWindow->ConvertFromScreen(&where);
		fWindow->Unlock();
		for (uint32 what : {B_MOUSE_DOWN, B_MOUSE_UP}) {
			BMessage message(what);
			// A message of the test's own takes every field, and the running
			// window takes it.
			(void)message.AddPoint("where", where);
			(void)message.AddInt32("buttons", what == B_MOUSE_DOWN ? 1 : 0);
			(void)message.AddInt32("modifiers", 0);
			(void)fWindow->PostMessage(&message);
		}
		Settle();
	}

	// What reached the window so far, and what it sent itself on the way.
	void Settle()
	{
		display_test::settle(fWindow);
		display_test::settle(fWindow);
	}

	void Key(const char* bytes)
	{
		BMessage message(B_KEY_DOWN);
		// A message of the test's own takes every field, and the running window
		// takes it.
		(void)message.AddInt32("modifiers", 0);
		(void)message.AddString("bytes", bytes);
		(void)fWindow->PostMessage(&message);
		Settle();
	}

	// What was invoked since the last call, and the radio buttons' values.
	std::string State()
	{
		fWindow->Lock();
		std::string state;
		for (const std::string& invoked : fWindow->fInvoked)
			state += invoked + " ";
		fWindow->fInvoked.clear();
		for (const char* name : {"check", "one", "two", "other"})
			state += std::string("|") + name
				+ (Control(name)->Value() ? "+" : "-");
		fWindow->Unlock();
		return state;
	}

	ControlWindow* fWindow = nullptr;
	Watchdog fWatchdog{60};
};

} // namespace


TEST_F(ControlsTest, ClicksAndKeysInvokeAndRadioButtonsExcludeTheirSiblings)
{
	struct {
		const char* action; // a name to click, or "key:" and bytes
		const char* state;
	} steps[] = {
		{"check", "check=1 |check+|one-|two-|other-"},
		{"check", "check=0 |check-|one-|two-|other-"},
		{"one", "one=1 |check-|one+|two-|other-"},
		{"two", "two=1 |check-|one-|two+|other-"},
		// Another parent: another group.
		{"other", "other=1 |check-|one-|two+|other+"},
		// Clicking the one that is on leaves it on, and says so.
		{"two", "two=1 |check-|one-|two+|other+"},
		// Space on the focused radio button turns it on.
		{"focus:one", "|check-|one-|two+|other+"},
		{"key: ", "one=1 |check-|one+|two-|other+"},
		{"focus:check", "|check-|one+|two-|other+"},
		{"key: ", "check=1 |check+|one+|two-|other+"},
		{"key:\n", "check=0 |check-|one+|two-|other+"},
	};
	for (const auto& step : steps) {
		std::string action = step.action;
		if (action.rfind("key:", 0) == 0)
			Key(action.c_str() + 4);
		else if (action.rfind("focus:", 0) == 0) {
			fWindow->Lock();
			fWindow->FindView(action.c_str() + 6)->MakeFocus(true);
			fWindow->Unlock();
		} else
			Click(step.action);
		EXPECT_EQ(State(), step.state) << step.action;
	}
}


TEST_F(ControlsTest, ADisabledControlKeepsItsValueAndTakesNothing)
{
	fWindow->Lock();
	BTextControl* text = dynamic_cast<BTextControl*>(Control("text"));
	// The frame asked was lower than a line: the control grew to fit.
	EXPECT_GT(text->Bounds().Height() + 1, text->TextView()->LineHeight());
	Control("check")->SetEnabled(false);
	text->SetEnabled(false);
	fWindow->Unlock();

	Click("check");
	Click("text");
	Key(" ");
	fWindow->Lock();
	EXPECT_EQ(fWindow->CurrentFocus(), nullptr);
	EXPECT_STREQ(text->Text(), "kept");
	// Out of the navigation while disabled, back in when enabled.
	fWindow->FindView("one")->MakeFocus(true);
	fWindow->Unlock();
	std::vector<std::string> order;
	for (int i = 0; i < 3; i++) {
		Key("\t");
		fWindow->Lock();
		order.push_back(fWindow->CurrentFocus()->Name());
		fWindow->Unlock();
	}
	EXPECT_EQ(order, std::vector<std::string>({"two", "other", "one"}));
	EXPECT_EQ(State(), "|check-|one-|two-|other-");

	fWindow->Lock();
	text->SetEnabled(true);
	text->MakeFocus(true);
	fWindow->Unlock();
	Key("x");
	Key("\n");
	fWindow->Lock();
	EXPECT_STREQ(text->Text(), "xkept");
	EXPECT_EQ(fWindow->fInvoked, std::vector<std::string>({"text=0"}));
	fWindow->Unlock();
}


// A view told what it already shows has nothing to draw: a view that sets
// its label as it draws would otherwise draw for ever.
TEST_F(ControlsTest, SettingWhatAViewAlreadyShowsDrawsNothing)
{
	fWindow->Lock();
	BBox* box = new BBox(BRect(160, 10, 290, 60), "box");
	box->SetLabel("Box");
	fWindow->AddChild(box);
	BStringView* line = new BStringView(BRect(160, 70, 290, 86), "line",
		"Line");
	fWindow->AddChild(line);
	fWindow->Unlock();
	Settle();
	ASSERT_TRUE(BPrivate::WindowPrivate::IsAtRest(fWindow));

	fWindow->Lock();
	Control("check")->SetLabel("Check");
	Control("check")->SetValue(Control("check")->Value());
	Control("one")->SetEnabled(true);
	box->SetLabel("Box");
	line->SetText("Line");
	BFont font;
	line->GetFont(&font);
	line->SetFont(&font);
	// Asked while the lock is held: the window's thread would draw what
	// was invalidated as soon as it has the lock.
	EXPECT_TRUE(BPrivate::WindowPrivate::IsAtRest(fWindow));

	Control("check")->SetLabel("Checked");
	EXPECT_FALSE(BPrivate::WindowPrivate::IsAtRest(fWindow));
	fWindow->Unlock();
}
