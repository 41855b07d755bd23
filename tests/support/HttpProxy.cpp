/*
 * Start() writes a configuration for a free port, launches tinyproxy on it and polls the port
 * until a connection succeeds. Configuration, log and captured output share one temporary folder,
 * from which Output() reads even after Stop().
 */
#include "HttpProxy.h"

#include <time.h>
#include <unistd.h>

#include <chrono>

#include "Loopback.h"
#include "TestEnvironment.h"

namespace {

const char* const kTinyproxy = "/usr/bin/tinyproxy";
const int kStartSeconds = 20;
const int kAttempts = 5;

} // namespace


HttpProxy::HttpProxy() = default;


HttpProxy::~HttpProxy()
{
	Stop();
}


bool
HttpProxy::Start()
{
	if (fProcess.Running()) {
		fError = "already running";
		return false;
	}
	if (access(kTinyproxy, X_OK) != 0) {
		fError = std::string(kTinyproxy)
			+ " is missing (scripts/setup.sh installs it)";
		return false;
	}
	// Each round picks a new port and overwrites the configuration. After five failed rounds the
	// error of the last one remains.
	for (int attempt = 0; attempt < kAttempts; attempt++) {
		fPort = free_port();
		if (fPort <= 0) {
			fError = "no free port";
			return false;
		}
		std::string config = fFolder.Path("tinyproxy.conf");
		write_file(config,
			"Port " + std::to_string(fPort)
				+ "\n"
				  "Listen 127.0.0.1\n"
				  "Allow 127.0.0.0/8\n"
				  "Timeout 60\n"
				  "MaxClients 100\n"
				  "LogLevel Info\n"
				  "LogFile \""
				+ fFolder.Path("tinyproxy.log") + "\"\n");
		if (!fProcess.Start({kTinyproxy, "-d", "-c", config},
				fFolder.Path("output"), false)) {
			fError = fProcess.Error();
			return false;
		}
		if (_WaitUntilListening()) {
			fError.clear();
			return true;
		}
		// Taken before Stop(), after which a proxy that ended by itself could not be told from one
		// that was stopped. A proxy still alive after 20 seconds gets no further attempt.
		bool ended = !fProcess.Running();
		fProcess.Stop();
		fError = "tinyproxy did not start on port " + std::to_string(fPort)
			+ ": " + Output();
		// Ending early is what losing the port looks like; try another one.
		if (!ended)
			return false;
	}
	return false;
}


bool
HttpProxy::_WaitUntilListening()
{
	// tinyproxy gives no ready signal; a connection it accepts is one.
	auto deadline = std::chrono::steady_clock::now()
		+ std::chrono::seconds(kStartSeconds);
	while (std::chrono::steady_clock::now() < deadline) {
		// Checked in each round, so an early exit is noticed after about 20 ms rather than at the
		// deadline.
		if (!fProcess.Running())
			return false;
		if (accepts_connections(fPort))
			return true;
		struct timespec pause = {0, 20 * 1000 * 1000};
		nanosleep(&pause, nullptr);
	}
	return false;
}


void
HttpProxy::Stop()
{
	fProcess.Stop();
}


std::string
HttpProxy::Output() const
{
	return read_file(fFolder.Path("tinyproxy.log"))
		+ read_file(fFolder.Path("output"));
}
