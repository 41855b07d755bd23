#ifndef CONFIG_WINDOW_H
#define CONFIG_WINDOW_H

#include <Messenger.h>
#include <Window.h>

// The settings window: the connection and file-name pages, Cancel and OK.
// OK copies the named controls into the settings store; both buttons then
// ask the lookup looper to close the window ('cQCW'). It has no close box.
// It is built on the looper's thread, and that looper receives 'cQCW'.
class ConfigWindow : public BWindow {
public:
	ConfigWindow(BRect frame);
	virtual ~ConfigWindow();

	virtual void MessageReceived(BMessage* message);

	const char* GetString(const char* name);
	bool GetBool(const char* name);
	void SetConnectionActivation();
	int32 GetFirewallType();

private:
	// Whether every field holds what its key takes; marks the first that
	// does not.
	bool _Check();
	void _Store();

	BMessenger fLooper;
};

#endif
