#ifndef DESKBAR_HOST_H
#define DESKBAR_HOST_H

#include <SupportDefs.h>

namespace BPrivate {

struct DeskbarHostOptions {
	// Keep the standard output and error instead of writing them to the
	// log file.
	bool foreground = false;
	// Write a line to descriptor 3 once the host listens.
	bool notifyReady = false;
};

// The Deskbar host of the user's session: one per session (a lock in its
// runtime folder), reached over a socket there by the user alone. It keeps
// the items, loads their add-ons, rebuilds their views from archives, shows
// them in the tray, remembers them across restarts and answers the
// desktop's scripting. Answers the process's exit status: 0 after a quit,
// 1 when it could not start (another host runs, the folder is not private).
int run_deskbar_host(const DeskbarHostOptions& options);

// The log file of the host: $XDG_STATE_HOME/deskbar/deskbar.log, else
// ~/.local/state/deskbar/deskbar.log.
[[nodiscard]] status_t deskbar_log_path(char* path, size_t size);

} // namespace BPrivate

#endif
