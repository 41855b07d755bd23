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

#include <Looper.h>
#include <Message.h>
#include <OS.h>

#include "ConfigWindow.h"
#include "MessageCodes.h"
#include "Settings.h"
#include "SettingsFile.h"
#include "interface/WindowPrivate.h"


namespace {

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
		if (strcmp(argv[i], "--png") == 0 && i + 1 < argc)
			png = argv[++i];
		else if (strcmp(argv[i], "--stay") == 0 && i + 1 < argc)
			stay = atof(argv[++i]);
		else if (strcmp(argv[i], "--save") == 0)
			save = true;
		else {
			fprintf(stderr,
				"usage: %s [--png FILE] [--stay SECONDS] "
				"[--save]\n",
				argv[0]);
			return 2;
		}
	}

	Settings::Initialize(kSettingsFolder, kSettingsFile);
	DemoLooper* looper = new DemoLooper;
	looper->Run();
	BMessenger messenger(looper);
	BMessage reply;
	// The looper runs and answers.
	(void)messenger.SendMessage(kShowSettings, &reply);

	ConfigWindow* window = looper->fWindow;
	// A window that has gone has nothing to show.
	(void)BPrivate::WindowPrivate::Flush(window);
	printf("shown on %s\n", BPrivate::WindowPrivate::DisplayName());
	fflush(stdout);

	int status = 0;
	if (png != NULL) {
		status_t result = BPrivate::WindowPrivate::SavePNG(window, png);
		if (result != B_OK) {
			fprintf(stderr, "cannot write %s: %s\n", png, strerror(result));
			status = 1;
		} else
			printf("saved %s\n", png);
	}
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
