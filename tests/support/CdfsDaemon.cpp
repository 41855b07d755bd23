/*
 * Runs the daemon through ChildProcess, takes it as started once it sends "ready" on descriptor 3,
 * and judges its end by exit status 0. Each start gets a log file of its own, which also supplies
 * the text for a failed start.
 */
#include "CdfsDaemon.h"

#include <signal.h>
#include <stdlib.h>

#include "TestEnvironment.h"

namespace {

const int kStartSeconds = 20;
const int kStopSeconds = 20;
int sStarts = 0;

} // namespace


CdfsDaemon::~CdfsDaemon()
{
	Stop();
}


std::string
CdfsDaemon::Binary()
{
	return TL_BINARY_DIR "/tools/cdfs/cdfs";
}


bool
CdfsDaemon::Start()
{
	const char* runtime = getenv("XDG_RUNTIME_DIR");
	fLog = std::string(runtime != nullptr ? runtime : "/tmp") + "/cdfs-daemon-"
		+ std::to_string(sStarts++) + ".log";
	if (!fProcess.Start({Binary(), "daemon", "--no-drives", "--ready-fd", "3"},
			fLog, true)) {
		fError = fProcess.Error();
		return false;
	}
	std::string line;
	if (!fProcess.ReadLine(line, kStartSeconds) || line != "ready") {
		fError = "the daemon did not start: " + Log();
		fProcess.Stop();
		return false;
	}
	return true;
}


bool
CdfsDaemon::Stop()
{
	// A daemon that was never started has status -1, so this answers false for it.
	if (!fProcess.Running())
		return fProcess.ExitStatus() == 0;
	// Signalled here because ChildProcess::Stop() would allow only 5 seconds before SIGKILL. An
	// end that has to be forced counts as a failure.
	kill(fProcess.Pid(), SIGTERM);
	if (!fProcess.WaitForExit(kStopSeconds)) {
		fProcess.Stop();
		return false;
	}
	return fProcess.ExitStatus() == 0;
}


std::string
CdfsDaemon::Log() const
{
	return read_file(fLog);
}
