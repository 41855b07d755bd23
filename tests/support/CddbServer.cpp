#include "CddbServer.h"

#include <stdio.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "TestEnvironment.h"

namespace {

const char* const kPython = "/usr/bin/python3";
// How long the server may take to start listening.
const int kStartSeconds = 20;
// What the server exits with when its address is taken.
const int kExitAddressInUse = 3;
const int kExitCannotListen = 4;
const int kAttempts = 8;

std::atomic<int> sInstance{0};

// A loopback address of this process's own: the pid picks the second and
// third byte, a counter the fourth, so tests running side by side and
// servers within one test keep apart. 127.0.0.x is left to other peers.
std::string
address_of(int instance)
{
	int pid = getpid();
	char text[32];
	snprintf(text, sizeof(text), "127.%d.%d.%d", 1 + pid % 250,
		(pid / 250) % 256, 2 + instance % 250);
	return text;
}


std::string
next_address()
{
	return address_of(sInstance++);
}

} // namespace


std::string
CddbServer::FixtureDatabase()
{
	return TL_SOURCE_DIR "/tests/fixtures/cddb";
}


CddbServer::CddbServer(const std::string& database) :
	fDatabase(database)
{
}


CddbServer::~CddbServer()
{
	Stop();
}


std::string
CddbServer::NextAddress(int ahead)
{
	return address_of(sInstance.load() + ahead);
}


std::vector<std::string>
CddbServer::TlsSwitches(const std::string& folder, const std::string& kind)
{
	return {"--tls-cert", folder + "/" + kind + ".pem", "--tls-key",
		folder + "/" + kind + ".key"};
}


bool
CddbServer::Start(const std::string& mode, int port,
	const std::vector<std::string>& switches)
{
	if (fProcess.Running()) {
		fError = "already running";
		return false;
	}
	if (access(kPython, X_OK) != 0) {
		fError = std::string(kPython)
			+ " is missing (scripts/setup.sh installs it)";
		return false;
	}
	for (int attempt = 0; attempt < kAttempts; attempt++) {
		std::string address = next_address();
		std::vector<std::string> argv = {kPython,
			TL_SOURCE_DIR "/tools/cddbd/cddbd.py", "--db", fDatabase,
			"--address", address, "--port", std::to_string(port), "--mode",
			mode, "--control", fFolder.Path("control"), "--log",
			fFolder.Path("requests"), "--ready-fd", "3"};
		argv.insert(argv.end(), switches.begin(), switches.end());
		if (!fProcess.Start(argv, fFolder.Path("output"), true)) {
			fError = fProcess.Error();
			return false;
		}
		std::string line;
		if (fProcess.ReadLine(line, kStartSeconds)) {
			char readyAddress[64];
			int readyPort;
			if (sscanf(line.c_str(), "ready %63s %d", readyAddress, &readyPort)
				== 2) {
				fAddress = readyAddress;
				fPort = readyPort;
				fError.clear();
				return true;
			}
		}
		// Not ready: it has ended (or hangs, which Stop ends too).
		bool ended = fProcess.WaitForExit(kStartSeconds);
		int status = fProcess.ExitStatus();
		fProcess.Stop();
		fError = "the CDDB server did not start on " + address + " port "
			+ std::to_string(port)
			+ (ended ? ", exit status " + std::to_string(status)
					 : ", no ready line")
			+ ": " + Output();
		if (ended && status == kExitCannotListen && port < 1024) {
			fError += "(a port below 1024 needs root or the test command's "
					  "network "
					  "namespace: scripts/lib.sh, tl_in_netns)";
		}
		if (!ended || status != kExitAddressInUse)
			return false;
	}
	return false;
}


void
CddbServer::Stop()
{
	fProcess.Stop();
}


void
CddbServer::SetMode(const std::string& mode)
{
	std::string path = fFolder.Path("control");
	write_file(path + ".new", mode);
	std::filesystem::rename(path + ".new", path);
}


std::string
CddbServer::Requests() const
{
	return read_file(fFolder.Path("requests"));
}


void
CddbServer::ClearRequests()
{
	std::error_code ignored;
	std::filesystem::remove(fFolder.Path("requests"), ignored);
}


std::string
CddbServer::Output() const
{
	return read_file(fFolder.Path("output"));
}
