// The program file's entry point: run from a shell, it toggles the
// program's Deskbar item and exits.

#include <stdio.h>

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

} // namespace


int
main()
{
	// The item's console, where it reports what is wrong with its settings
	// file, starts hidden.
	BString problem = SettingsFile(kSettingsFolder, kSettingsFile).Problem();
	if (problem.Length() > 0)
		fprintf(stderr, "Tracklore: %s\n", problem.String());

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
