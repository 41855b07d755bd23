#include "CDDBLooper.h"

#include <Alert.h>
#include <Deskbar.h>
#include <Directory.h>
#include <List.h>
#include <Message.h>
#include <Node.h>
#include <NodeMonitor.h>
#include <OS.h>
#include <Path.h>

#include "CddbTimeout.h"
#include "ConfigWindow.h"
#include "ConsoleWindow.h"
#include "DiscNotice.h"
#include "LookupFolders.h"
#include "MessageCodes.h"
#include "ProgramIdentity.h"
#include "Settings.h"
#include "SettingsDefaults.h"
#include "SettingsKeys.h"
#include "WindowFrames.h"


namespace {

// A new to-do file is fully written within this time after its creation is
// reported.
const bigtime_t kNewFileDelay = 100000;

const char* const kAboutText = "Tracklore V2.0beta\n"
							   "Written by the Tracklore developers.";

} // namespace


CDDBLooper::CDDBLooper() :
	BLooper("Tracklore", B_NORMAL_PRIORITY, B_LOOPER_PORT_DEFAULT_CAPACITY),
	fConfigWindow(NULL),
	fConsoleWindow(NULL),
	fTlsSession(NULL)
{
	// A looper of an earlier item, cut short when it ended, is gone.
	cut_short_lookups(false);

	BRect frame = stored_frame(kConsoleFrameKey, kDefaultConsoleFrame);

	// Hide and Show nest: the pair starts the window's thread and leaves the
	// window hidden until 'mCON'.
	fConsoleWindow = new ConsoleWindow(frame);
	fConsoleWindow->Hide();
	fConsoleWindow->Show();
	// What went wrong with the settings file before there was a console;
	// the console is hidden, so the desktop is told too.
	BString report = Settings::TakeReport();
	if (report.Length() > 0) {
		fConsoleWindow->Print("%s\n", report.String());
		notify_settings_problem(report.String());
	}

	Run();
}


CDDBLooper::~CDDBLooper()
{
	_ForgetTlsSession();
	if (fConfigWindow != NULL && fConfigWindow->Lock())
		fConfigWindow->Quit();
	if (fConsoleWindow->Lock())
		fConsoleWindow->RealQuit();
}


void
CDDBLooper::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case kStartLookups:
			ScanToDoDirectory();
			StartNodeMonitor();
			break;

		case kStopLookups:
			// Ending the watches of a looper that watches nothing is no
			// failure.
			(void)stop_watching(this, NULL);
			break;

		case B_NODE_MONITOR: {
			int32 opcode;
			if (message->FindInt32("opcode", &opcode) != B_OK
				|| opcode != B_ENTRY_CREATED) {
				break;
			}
			int32 device;
			int64 directory;
			const char* name;
			if (message->FindInt32("device", &device) != B_OK
				|| message->FindInt64("directory", &directory) != B_OK
				|| message->FindString("name", &name) != B_OK) {
				break;
			}
			entry_ref ref;
			ref.device = device;
			ref.directory = directory;
			// A name that cannot be copied leaves the ref without one: the file
			// does not open and waits for the next scan.
			(void)ref.set_name(name);
			// A pause cut short only starts the lookup sooner.
			(void)snooze(kNewFileDelay);
			// What was stored from outside while the item runs (tlsettings,
			// a new server) holds from the next lookup on.
			Settings::Update();
			ProcessCDDAFile(&ref);
			break;
		}

		case kShowSettings:
			if (fConfigWindow != NULL) {
				fConfigWindow->Activate(true);
				break;
			}
			// Built here, on the looper's thread: its pages read the store,
			// with what was stored from outside since it was read.
			Settings::Update();
			fConfigWindow = new ConfigWindow(
				stored_frame(kConfigFrameKey, kDefaultConfigFrame));
			fConfigWindow->Show();
			break;

		case kCloseSettings:
			if (fConfigWindow == NULL)
				break;
			if (fConfigWindow->Lock()) {
				store_frame(kConfigFrameKey, fConfigWindow->Frame());
				fConfigWindow->Quit();
			}
			fConfigWindow = NULL;
			break;

		case kShowConsole:
			if (fConsoleWindow->Lock()) {
				if (fConsoleWindow->IsHidden())
					fConsoleWindow->Show();
				fConsoleWindow->Unlock();
			}
			break;

		case B_ABOUT_REQUESTED: {
			// Runs and closes on its own; the looper goes on at once.
			BAlert* alert = new BAlert("About Tracklore", kAboutText, "OK",
				NULL, NULL, B_WIDTH_AS_USUAL, B_INFO_ALERT);
			// An alert that cannot run shows nothing, and the looper goes on.
			(void)alert->Go(NULL);
			break;
		}

		case kQuitTracklore: {
			// The host answers at once and ends the item on a thread of its
			// own; the view's end then asks this looper to quit.
			BDeskbar deskbar;
			// A host that cannot remove the item keeps it, and the looper goes
			// on.
			(void)deskbar.RemoveItem(kDeskbarItemName);
			break;
		}

		default:
			BLooper::MessageReceived(message);
			break;
	}
}


void
CDDBLooper::CutShortLookup()
{
	cut_short_lookups(true);
}


void
CDDBLooper::Quit()
{
	// The watches end whether or not there were any.
	(void)stop_watching(this, NULL);

	if (fConfigWindow != NULL && fConfigWindow->Lock()) {
		BRect frame = fConfigWindow->Frame();
		fConfigWindow->Unlock();
		store_frame(kConfigFrameKey, frame);
	}
	if (fConsoleWindow->Lock()) {
		BRect frame = fConsoleWindow->Frame();
		fConsoleWindow->Unlock();
		store_frame(kConsoleFrameKey, frame);
	}

	BLooper::Quit();
}


void
CDDBLooper::ScanToDoDirectory()
{
	BDirectory folder(todo_folder().Path());
	if (folder.InitCheck() < B_OK)
		return;

	// The whole folder is listed before anything is processed: processing
	// removes entries.
	BList entries;
	entry_ref ref;
	// Rewinding a folder that opened cannot fail.
	(void)folder.Rewind();
	while (folder.GetNextRef(&ref) == B_OK)
		entries.AddItem(new BEntry(&ref, false));

	// A server that asks for fewer requests is not asked again at once: the
	// other discs wait for the next pass.
	bool rateLimited = false;
	int32 left = 0;
	while (!entries.IsEmpty()) {
		BEntry* entry = (BEntry*)entries.ItemAt(0);
		if (rateLimited)
			left++;
		else if (entry->GetRef(&ref) == B_OK) {
			Settings::Update();
			rateLimited = ProcessCDDAFile(&ref).Failure() == kLookupRateLimited;
		}
		entries.RemoveItem((int32)0);
		delete entry;
	}
	if (left > 0)
		Console()->Print("Left %d more CDDA files for the next pass.\n",
			(int)left);
}


void
CDDBLooper::StartNodeMonitor()
{
	BNode folder(todo_folder().Path());
	if (folder.InitCheck() != B_OK) {
		Console()->Print("Couldn't init todoNode!\n");
		return;
	}
	node_ref ref;
	// The folder opened, so its ref is there; a watch that fails leaves lookups
	// to the next 'cRNM'.
	(void)folder.GetNodeRef(&ref);
	(void)watch_node(&ref, B_WATCH_DIRECTORY, this, NULL);
}


ConfigWindow*
CDDBLooper::SettingsWindow() const
{
	return fConfigWindow;
}


ConsoleWindow*
CDDBLooper::Console() const
{
	return fConsoleWindow;
}
