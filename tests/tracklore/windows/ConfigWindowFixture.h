#ifndef CONFIG_WINDOW_FIXTURE_H
#define CONFIG_WINDOW_FIXTURE_H

// What the settings window tests share: the lookup tests' settings store,
// CDDB server and looper, which opens and closes the window, and a user who
// clicks and types through the window's own event path.

#include <string>

#include <gtest/gtest.h>

#include <CheckBox.h>
#include <Control.h>
#include <InterfaceDefs.h>
#include <Looper.h>
#include <Message.h>
#include <Messenger.h>
#include <TextControl.h>
#include <TextView.h>

#include "ConfigMessages.h"
#include "ConfigWindow.h"
#include "DisplayTestSupport.h"
#include "LookupFixture.h"


// The lookup tests' user, server and looper, with the settings window.
class ConfigWindowTest : public LookupTest {
protected:
	// Waits until the looper has handled everything posted before.
	void SettleLooper()
	{
		BMessage reply;
		ASSERT_EQ(BMessenger(Looper()).SendMessage('ping', &reply), B_OK);
	}

	// The looper's open settings window, read under the looper's lock.
	ConfigWindow* SettingsWindow()
	{
		if (!Looper()->Lock())
			return nullptr;
		ConfigWindow* window = Looper()->SettingsWindow();
		Looper()->Unlock();
		return window;
	}

	// Waits until the window has handled what reached it so far and what
	// that made it send to itself (a control's message).
	void Settle(ConfigWindow* window)
	{
		display_test::settle(window);
		display_test::settle(window);
	}

	// 'mSET' as the Deskbar menu sends it; answers the open window.
	ConfigWindow* Open()
	{
		EXPECT_EQ(Looper()->PostMessage(kShowSettings), B_OK);
		SettleLooper();
		ConfigWindow* window = SettingsWindow();
		if (window != nullptr)
			Settle(window);
		return window;
	}

	// Waits until the looper has handled the window's close request.
	bool WaitUntilClosed()
	{
		for (int i = 0; i < 500; i++) {
			SettleLooper();
			if (SettingsWindow() == nullptr)
				return true;
			usleep(10000);
		}
		return false;
	}

	template <typename T> T* Find(ConfigWindow* window, const char* name)
	{
		window->Lock();
		T* view = dynamic_cast<T*>(window->FindView(name));
		window->Unlock();
		return view;
	}

	std::string Text(ConfigWindow* window, const char* name)
	{
		window->Lock();
		BTextControl* control = dynamic_cast<BTextControl*>(
			window->FindView(name));
		std::string text = control != nullptr ? control->Text() : "<none>";
		window->Unlock();
		return text;
	}

	int32 Value(ConfigWindow* window, const char* name)
	{
		window->Lock();
		BControl* control = dynamic_cast<BControl*>(window->FindView(name));
		int32 value = control != nullptr ? control->Value() : -1;
		window->Unlock();
		return value;
	}

	bool Enabled(ConfigWindow* window, const char* name)
	{
		window->Lock();
		BControl* control = dynamic_cast<BControl*>(window->FindView(name));
		bool enabled = control != nullptr && control->IsEnabled();
		window->Unlock();
		return enabled;
	}

	// The middle of a view, in window coordinates; for a text control the
	// middle of its field.
	BPoint Middle(ConfigWindow* window, const char* name)
	{
		window->Lock();
		BView* view = window->FindView(name);
		BTextControl* text = dynamic_cast<BTextControl*>(view);
		if (text != nullptr)
			view = text->TextView();
		BPoint middle;
		if (view != nullptr) {
			BRect bounds = view->Bounds();
			// Left of the middle: a check box's box and label are there.
			middle = view->ConvertToScreen(
				BPoint(bounds.left + std::min(20.0f, bounds.Width() / 2),
					(bounds.top + bounds.bottom) / 2));
			window->ConvertFromScreen(&middle);
		}
		window->Unlock();
		return middle;
	}

	// A click as the display reports one. A click that closes the window
	// (OK, Cancel) must not wait for the window afterwards: it is gone.
	void Click(ConfigWindow* window, const char* name, bool closes = false)
	{
		BPoint where = Middle(window, name);
		BMessage down(B_MOUSE_DOWN);
		// Messages of the test's own take every field, and the running window
		// takes them.
		(void)down.AddPoint("where", where);
		(void)down.AddInt32("buttons", B_PRIMARY_MOUSE_BUTTON);
		(void)down.AddInt32("modifiers", 0);
		(void)down.AddInt32("clicks", 1);
		(void)window->PostMessage(&down);
		BMessage up(B_MOUSE_UP);
		(void)up.AddPoint("where", where);
		(void)up.AddInt32("buttons", 0);
		(void)up.AddInt32("modifiers", 0);
		(void)window->PostMessage(&up);
		if (!closes)
			Settle(window);
	}

	// OK or Cancel, and the looper's closing of the window.
	bool ClickToClose(ConfigWindow* window, const char* button)
	{
		Click(window, button, true);
		return WaitUntilClosed();
	}

	// A key as the display reports one: its text and the modifiers held.
	// With Control a letter types its control character, its raw
	// character staying the letter.
	void Key(ConfigWindow* window, const std::string& key, uint32 modifiers = 0)
	{
		std::string bytes = key;
		if ((modifiers & B_CONTROL_KEY) != 0 && key.size() == 1 && key[0] >= 'a'
			&& key[0] <= 'z')
			bytes = std::string(1, char(key[0] - 'a' + 1));
		BMessage down(B_KEY_DOWN);
		// Messages of the test's own take every field, and the running window
		// takes them.
		(void)down.AddInt32("modifiers", modifiers);
		(void)down.AddInt32("raw_char", (uint8)key[0]);
		(void)down.AddString("bytes", bytes.c_str());
		(void)window->PostMessage(&down);
		BMessage up(down);
		up.what = B_KEY_UP;
		(void)window->PostMessage(&up);
	}

	void Type(ConfigWindow* window, const std::string& text)
	{
		for (size_t i = 0; i < text.size();) {
			size_t length = 1;
			while (i + length < text.size()
				&& ((uint8)text[i + length] & 0xc0) == 0x80)
				length++;
			Key(window, text.substr(i, length));
			i += length;
		}
		Settle(window);
	}

	std::string FocusName(ConfigWindow* window)
	{
		window->Lock();
		BView* focus = window->CurrentFocus();
		// A text control's field stands for the control.
		if (focus != nullptr && dynamic_cast<BTextView*>(focus) != nullptr
			&& dynamic_cast<BTextControl*>(focus->Parent()) != nullptr)
			focus = focus->Parent();
		std::string name = focus == nullptr ? "<none>"
			: focus->Name() != nullptr		? focus->Name()
											: "<unnamed>";
		window->Unlock();
		return name;
	}
};

#endif
