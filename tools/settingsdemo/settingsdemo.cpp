// settingsdemo [--png FILE] [--stay SECONDS] [--save]
//
// Opens the settings window with the user's stored settings, as the lookup
// looper does on "Settings ...", and waits until the display shows it. With
// --png it writes the window's pixels to a file; with --stay it keeps the
// window open that long (0: until OK or Cancel). OK changes the settings in
// memory only; with --save they are written to the settings file when the
// window has closed.

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include <Errors.h>
#include <Looper.h>
#include <Message.h>
#include <OS.h>

#include "ConfigWindow.h"
#include "DemoOptions.h"
#include "MessageCodes.h"
#include "Settings.h"
#include "SettingsFile.h"


namespace {

int
usage(const char* program)
{
	fprintf(stderr, "usage: %s [--png FILE] [--stay SECONDS] [--save]\n",
		program);
	return 2;
}


// Stands in for the lookup looper: builds the window on its own thread, so
// that the window's close request comes back here.
class DemoLooper : public BLooper {
public:
	DemoLooper() :
		BLooper("settingsdemo"),
		fWindow(NULL),
		fClosed(false)
	{
	}

	// Waits until OK or Cancel closed the window; a negative time waits
	// for ever.
	void WaitUntilClosed(double seconds)
	{
		std::unique_lock<std::mutex> guard(fLock);
		if (seconds < 0)
			fCondition.wait(guard, [this] { return fClosed; });
		else {
			fCondition.wait_for(guard, std::chrono::duration<double>(seconds),
				[this] { return fClosed; });
		}
	}

	void MessageReceived(BMessage* message) override
	{
		switch (message->what) {
			case kShowSettings: {
				fWindow = new ConfigWindow(BRect(100, 100, 600, 450));
				fWindow->Show();
				BMessage reply('done');
				// The sender waits for this reply.
				(void)message->SendReply(&reply);
				break;
			}
			case kCloseSettings:
				if (fWindow != NULL && fWindow->Lock()) {
					fWindow->Quit();
					fWindow = NULL;
					std::lock_guard<std::mutex> guard(fLock);
					fClosed = true;
					fCondition.notify_all();
				}
				break;
			default:
				BLooper::MessageReceived(message);
				break;
		}
	}

	ConfigWindow* fWindow;

private:
	std::mutex fLock;
	std::condition_variable fCondition;
	bool fClosed;
};

} // namespace


int
main(int argc, char** argv)
{
	const char* png = NULL;
	double stay = -1;
	bool save = false;
	for (int i = 1; i < argc; i++) {
		if (strcmp(argv[i], "--save") == 0) {
			save = true;
			continue;
		}
		const char* option = argv[i];
		if (i + 1 >= argc)
			return usage(argv[0]);
		const char* value = argv[++i];
		if (strcmp(option, "--png") == 0)
			png = value;
		else if (strcmp(option, "--stay") == 0) {
			if (!parse_stay(value, &stay)) {
				fprintf(stderr,
					"%s: --stay takes seconds from 0 to %g, not \"%s\"\n",
					argv[0], kMaxStay, value);
				return 2;
			}
		} else
			return usage(argv[0]);
	}

	Settings::Initialize(kSettingsFolder, kSettingsFile);
	DemoLooper* looper = new DemoLooper;
	looper->Run();
	BMessenger messenger(looper);
	BMessage reply;
	// The looper runs and answers.
	(void)messenger.SendMessage(kShowSettings, &reply);

	ConfigWindow* window = looper->fWindow;
	int status = report_shown(window, png);
	if (stay >= 0)
		looper->WaitUntilClosed(stay == 0 ? -1 : stay);

	// The looper runs and answers.
	(void)messenger.SendMessage(kCloseSettings, &reply);
	if (looper->Lock())
		looper->Quit();
	if (save)
		Settings::Save();
	return status;
}
