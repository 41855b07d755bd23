#include "HttpProxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "TestEnvironment.h"

namespace {

const char* const kTinyproxy = "/usr/bin/tinyproxy";
const int kStartSeconds = 20;
const int kAttempts = 5;

sockaddr_in
loopback(int port)
{
	sockaddr_in address = {};
	address.sin_family = AF_INET;
	address.sin_port = htons(port);
	address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	return address;
}


// A port that is free now; the proxy may still lose it to another process
// before it binds, which Start handles by trying again.
int
free_port()
{
	int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
	if (fd < 0)
		return -1;
	sockaddr_in address = loopback(0);
	socklen_t length = sizeof(address);
	int port = -1;
	if (bind(fd, (sockaddr*)&address, sizeof(address)) == 0
		&& getsockname(fd, (sockaddr*)&address, &length) == 0) {
		port = ntohs(address.sin_port);
	}
	close(fd);
	return port;
}


bool
accepts_connections(int port)
{
	int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
	if (fd < 0)
		return false;
	sockaddr_in address = loopback(port);
	bool connected = connect(fd, (sockaddr*)&address, sizeof(address)) == 0;
	close(fd);
	return connected;
}

}	// namespace


HttpProxy::HttpProxy()
{
	char pattern[] = "/tmp/tracklore-proxy-XXXXXX";
	if (mkdtemp(pattern) == nullptr)
		abort();
	fFolder = pattern;
}


HttpProxy::~HttpProxy()
{
	Stop();
	std::error_code ignored;
	std::filesystem::remove_all(fFolder, ignored);
}


bool
HttpProxy::Start()
{
	if (fProcess.Running()) {
		fError = "already running";
		return false;
	}
	if (access(kTinyproxy, X_OK) != 0) {
		fError = std::string(kTinyproxy) + " is missing (scripts/setup.sh installs it)";
		return false;
	}
	for (int attempt = 0; attempt < kAttempts; attempt++) {
		fPort = free_port();
		if (fPort <= 0) {
			fError = "no free port";
			return false;
		}
		std::string config = fFolder + "/tinyproxy.conf";
		write_file(config,
			"Port " + std::to_string(fPort) + "\n"
			"Listen 127.0.0.1\n"
			"Allow 127.0.0.0/8\n"
			"Timeout 60\n"
			"MaxClients 100\n"
			"LogLevel Info\n"
			"LogFile \"" + fFolder + "/tinyproxy.log\"\n");
		if (!fProcess.Start({kTinyproxy, "-d", "-c", config}, fFolder + "/output", false)) {
			fError = fProcess.Error();
			return false;
		}
		if (_WaitUntilListening()) {
			fError.clear();
			return true;
		}
		bool ended = !fProcess.Running();
		fProcess.Stop();
		fError = "tinyproxy did not start on port " + std::to_string(fPort) + ": " + Output();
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
	auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kStartSeconds);
	while (std::chrono::steady_clock::now() < deadline) {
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
	return read_file(fFolder + "/tinyproxy.log") + read_file(fFolder + "/output");
}
