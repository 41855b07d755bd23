// The program file's entry point: run from a shell, it toggles the
// program's Deskbar item and exits.

#include <stdio.h>
#include <string.h>

#include <Deskbar.h>
#include <Errors.h>
#include <OS.h>
#include <Roster.h>

#include "ProgramIdentity.h"
#include "Publish.h"
#include "SettingsFile.h"

namespace {

// A process keeps only the low byte of its exit status: a failure whose
// low byte is 0 would read as success in the shell.
int
exit_status(status_t result)
{
	if (result == B_OK)
		return 0;
	return (result & 0xff) != 0 ? result & 0xff : 1;
}


const char* const kUsage =
	"Usage: %s [--help | --version]\n"
	"Adds the CD icon to the desktop's tray, starting the Deskbar host when\n"
	"none runs; run again, removes it.\n"
	"\n"
	"  --help     print this help and exit\n"
	"  --version  print the version and exit\n"
	"\n"
	"Exit status: 0 when the icon was added or removed; otherwise not 0,\n"
	"with the reason on standard error.\n";


// --help and --version are answered without touching the Deskbar item;
// any other argument leaves the launch a toggle, as it always was. True
// when one was answered.
bool
answer_option(int argc, char** argv)
{
	for (int i = 1; i < argc && strcmp(argv[i], "--") != 0; i++) {
		if (strcmp(argv[i], "--help") == 0) {
			printf(kUsage, kProgramName);
			return true;
		}
		if (strcmp(argv[i], "--version") == 0) {
			printf("%s %s\n", kProgramName, kProgramVersion);
			return true;
		}
	}
	return false;
}

} // namespace


int
main(int argc, char** argv)
{
	if (answer_option(argc, argv)) {
		// An answer that did not reach its reader is no success.
		if (fflush(stdout) == 0 && !ferror(stdout))
			return 0;
		fprintf(stderr, "%s: cannot write to standard output\n", kProgramName);
		return 1;
	}

	// The item's console, where it reports what is wrong with its settings
	// file, starts hidden.
	BString problem = SettingsFile(kSettingsFolder, kSettingsFile).Problem();
	if (problem.Length() > 0)
		fprintf(stderr, "%s: %s\n", kProgramName, problem.String());

	BDeskbar deskbar;
	status_t result = B_OK;

	if (deskbar.HasItem(kDeskbarItemName)) {
		// A host that cannot remove the item keeps it; the next launch tries
		// again.
		(void)deskbar.RemoveItem(kDeskbarItemName);
		return exit_status(result);
	}

	publish();
	// No application object runs: the kits' start-up code has recorded the
	// file this process was started from.
	app_info info;
	result = be_roster->GetRunningAppInfo(current_team(), &info);
	if (result == B_OK) {
		int32 id;
		result = deskbar.AddItem(&info.ref, &id);
	}
	if (result != B_OK) {
		fprintf(stderr, "Tracklore: cannot add the Deskbar item: %s\n",
			strerror_status(result));
	}
	return exit_status(result);
}
