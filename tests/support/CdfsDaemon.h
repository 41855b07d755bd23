#ifndef CDFS_DAEMON_H
#define CDFS_DAEMON_H

#include <string>

#include "ChildProcess.h"

// The CD audio file system's daemon for a test: it serves the volumes
// folder of the test's environment (simulated discs and images only, no
// drives) and is stopped, its mount gone, when the object goes. Start it
// after the environment and from the test's own thread.
class CdfsDaemon {
public:
	~CdfsDaemon();

	static std::string Binary();

	// Starts the daemon and waits until it serves; false, with Error()
	// telling why, when it does not.
	bool Start();
	// SIGTERM, and waits for the end; false when it did not end well.
	bool Stop();

	ChildProcess& Process() { return fProcess; }
	// What the daemon printed.
	std::string Log() const;
	const std::string& Error() const { return fError; }

private:
	ChildProcess fProcess;
	std::string fLog;
	std::string fError;
};

#endif
