/*
 * Runs the built programs through the shell and watches the detached host from outside. The host
 * is not a child of this object, so its process id comes from the lock file and its state from
 * signal 0 and /proc. Stopping asks politely first and falls back on SIGKILL, with WaitFor()
 * bounding each wait.
 */
#include "DeskbarSession.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "TestEnvironment.h"

DeskbarSession::DeskbarSession(const TestEnvironment& environment) :
	fEnvironment(environment)
{
	// Both changes are made in the test's own environment, which the programs inherit. Log()
	// expects the state folder under the home directory, so XDG_STATE_HOME must not redirect it.
	setenv("TL_DISPLAY", "offscreen", 1);
	unsetenv("XDG_STATE_HOME");
}


DeskbarSession::~DeskbarSession()
{
	Stop();
}


std::string
DeskbarSession::DeskbarProgram()
{
	return std::string(TL_BINARY_DIR) + "/kits/deskbar";
}


std::string
DeskbarSession::TrackloreProgram()
{
	return std::string(TL_BINARY_DIR) + "/tracklore/Tracklore";
}


int
DeskbarSession::Tracklore()
{
	int status = -1;
	run_command(TrackloreProgram() + " 2>&1", &status);
	return status;
}


// A window that is busy (a first drawing on a loaded machine) is asked
// again until it answers; the caller sees what it then says.
std::string
DeskbarSession::Deskbar(const std::string& arguments, int* status)
{
	const int kBusyStatus = 2;
	auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
	for (;;) {
		int exitStatus = -1;
		std::string output = run_command(DeskbarProgram() + " " + arguments
				+ " 2>&1",
			&exitStatus);
		// Both the status and the exact text must say busy; any other failure is returned at once.
		// After 60 seconds even a busy answer goes to the caller.
		if (exitStatus != kBusyStatus || output != "deskbar: busy\n"
			|| std::chrono::steady_clock::now() > deadline) {
			if (status != nullptr)
				*status = exitStatus;
			return output;
		}
		std::this_thread::sleep_for(std::chrono::milliseconds(100));
	}
}


std::string
DeskbarSession::Folder() const
{
	return fEnvironment.RuntimeDir() + "/deskbar";
}


pid_t
DeskbarSession::HostPid() const
{
	std::ifstream in(Folder() + "/lock");
	long pid = -1;
	if (!(in >> pid))
		return -1;
	return (pid_t)pid;
}


bool
DeskbarSession::HostRunning() const
{
	pid_t pid = HostPid();
	// Signal 0 delivers nothing and only tests whether the process can be signalled.
	if (pid <= 0 || kill(pid, 0) != 0)
		return false;
	// A host that has ended but is not reaped yet is no host.
	std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
	std::string field;
	// The third field is the state, as in "1234 (deskbar) S"; reading three words relies on a
	// program name without blanks.
	stat >> field >> field >> field;
	return field != "Z";
}


void
DeskbarSession::Stop()
{
	if (!HostRunning())
		return;
	Deskbar("quit");
	// The quit command's answer is not used: what counts is that the host has gone within 10
	// seconds.
	if (!WaitFor([this] { return !HostRunning(); }, 10))
		Kill();
}


void
DeskbarSession::Kill()
{
	pid_t pid = HostPid();
	if (pid > 0 && HostRunning())
		kill(pid, SIGKILL);
	WaitFor([this] { return !HostRunning(); }, 10);
}


std::string
DeskbarSession::Log() const
{
	return read_file(fEnvironment.Home() + "/.local/state/deskbar/deskbar.log");
}


std::string
DeskbarSession::Settings() const
{
	return run_command(
		std::string(TL_BINARY_DIR) + "/tools/settings/tlsettings list 2>&1");
}


bool
DeskbarSession::WaitFor(const std::function<bool()>& condition, double seconds)
{
	auto deadline = std::chrono::steady_clock::now()
		+ std::chrono::duration<double>(seconds);
	// The condition is tested before the clock, so one that already holds succeeds even with a
	// limit of zero.
	while (!condition()) {
		if (std::chrono::steady_clock::now() > deadline)
			return false;
		std::this_thread::sleep_for(std::chrono::milliseconds(100));
	}
	return true;
}


int
DeskbarSession::ModeOf(const std::string& path)
{
	struct stat st;
	// lstat() describes a link itself, so a dangling link still has a mode.
	return lstat(path.c_str(), &st) == 0 ? (int)st.st_mode : -1;
}
