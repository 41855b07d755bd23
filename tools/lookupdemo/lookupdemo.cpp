// Runs the lookup looper once over the to-do folder, as the Deskbar item
// does when lookups are on, and shows what happened: the console's lines
// and the CD volumes with their tracks. Titles come from the server: what
// is printed has their control characters replaced.
//
//   lookupdemo --host ADDRESS [--format FORMAT] [--seconds LIMIT]

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include <Directory.h>
#include <Entry.h>
#include <OS.h>
#include <Path.h>
#include <TextView.h>
#include <TypeConstants.h>
#include <Volume.h>
#include <VolumeRoster.h>

#include "CdAttributes.h"
#include "CDDBLooper.h"
#include "ConsoleWindow.h"
#include "LookupFolders.h"
#include "MessageCodes.h"
#include "Settings.h"
#include "SettingsFile.h"
#include "SettingsKeys.h"
#include "ViewNames.h"
#include "host/TerminalText.h"


namespace {

void
usage()
{
	fprintf(stderr,
		"usage: lookupdemo --host ADDRESS [--format FORMAT] "
		"[--seconds LIMIT]\n");
	exit(2);
}


int32
count_todo_files(const char* folder)
{
	BDirectory directory(folder);
	return directory.InitCheck() == B_OK ? directory.CountEntries() : 0;
}


BString
console_text(ConsoleWindow* console)
{
	BString text;
	if (console->Lock()) {
		BTextView* view = dynamic_cast<BTextView*>(
			console->FindView(kConsoleTextView));
		if (view != NULL)
			text = view->Text();
		console->Unlock();
	}
	return text;
}


void
print_cd_volumes()
{
	BVolumeRoster roster;
	BVolume volume;
	while (roster.GetNextVolume(&volume) == B_OK) {
		BDirectory root;
		uint32 discId;
		if (!volume.KnowsAttr() || volume.GetRootDirectory(&root) != B_OK
			|| root.ReadAttr(kDiscIdAttribute, B_INT32_TYPE, 0, &discId,
				   sizeof(discId))
				!= (ssize_t)sizeof(discId)) {
			continue;
		}
		char name[B_FILE_NAME_LENGTH] = "";
		// A volume without a name shows an empty one.
		(void)volume.GetName(name);
		printf("CD volume '%s' (disc %08x):\n",
			host_printable_text(name).c_str(), (unsigned int)discId);

		BEntry rootEntry;
		BPath tracksPath;
		// A root that cannot be named leaves the path relative; the folder then
		// shows no tracks.
		(void)root.GetEntry(&rootEntry);
		(void)rootEntry.GetPath(&tracksPath);
		(void)tracksPath.Append(kTrackFolder);
		BDirectory tracks(tracksPath.Path());
		BEntry track;
		std::vector<std::string> names;
		while (tracks.GetNextEntry(&track) == B_OK) {
			char trackName[B_FILE_NAME_LENGTH] = "";
			// A track without a name shows an empty one.
			(void)track.GetName(trackName);
			names.push_back(trackName);
		}
		std::sort(names.begin(), names.end());
		for (const std::string& trackName : names)
			printf("  %s\n", host_printable_text(trackName.c_str()).c_str());
	}
}

} // namespace


int
main(int argc, char** argv)
{
	const char* host = NULL;
	const char* format = "%n - %t";
	int seconds = 60;
	for (int i = 1; i < argc; i++) {
		if (strcmp(argv[i], "--host") == 0 && i + 1 < argc)
			host = argv[++i];
		else if (strcmp(argv[i], "--format") == 0 && i + 1 < argc)
			format = argv[++i];
		else if (strcmp(argv[i], "--seconds") == 0 && i + 1 < argc)
			seconds = atoi(argv[++i]);
		else
			usage();
	}
	if (host == NULL)
		usage();

	Settings::Initialize(kSettingsFolder, kSettingsFile);
	Settings* settings = Settings::get_settings();
	settings->SetString(kCddbHostKey, host);
	settings->SetString(kFileNameFormatKey, format);

	BPath todo = todo_folder();
	printf("To-do files waiting: %d\n", (int)count_todo_files(todo.Path()));

	CDDBLooper* looper = new CDDBLooper();
	// A looper that has just been made takes the message.
	(void)looper->PostMessage(kStartLookups);

	bigtime_t deadline = system_time() + seconds * 1000000LL;
	// A pause cut short only looks again sooner.
	while (count_todo_files(todo.Path()) > 0 && system_time() < deadline)
		(void)snooze(50000);
	int32 left = count_todo_files(todo.Path());

	printf("\nConsole:\n%s\n",
		host_printable_text(console_text(looper->Console()).String()).c_str());
	print_cd_volumes();

	if (looper->Lock())
		looper->Quit();
	Settings::Save();

	if (left > 0) {
		fprintf(stderr, "%d to-do file(s) still waiting after %d s\n",
			(int)left, seconds);
		return 1;
	}
	return 0;
}
