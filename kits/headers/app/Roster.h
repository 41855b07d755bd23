#ifndef _ROSTER_H
#define _ROSTER_H

#include <Entry.h>
#include <OS.h>
#include <StorageDefs.h>

struct app_info {
							app_info();

	thread_id				thread;
	team_id					team;
	port_id					port;
	uint32					flags;
	entry_ref				ref;
	char					signature[B_MIME_TYPE_LENGTH];
};

// What the system knows about applications. An application's file is found
// by its signature through the MIME database, where a program file records
// itself (its 'MIMS' resource "BEOS:APP_SIG") when it is started and when
// it is loaded as an add-on.
class BRoster {
public:
							BRoster();
							~BRoster();

	// The file of the application with this signature; B_BAD_VALUE for an
	// invalid signature, B_LAUNCH_FAILED_APP_NOT_FOUND when none is known
	// or the known file has gone.
	[[nodiscard]] status_t	FindApp(const char* signature,
								entry_ref* app) const;
	// The running program of this process (no other team is known: other
	// teams answer B_BAD_TEAM_ID). Filled in when a program file starts,
	// without an application object.
	[[nodiscard]] status_t	GetRunningAppInfo(team_id team,
								app_info* info) const;
};

extern const BRoster* be_roster;

#endif
