#ifndef HTTP_PROXY_H
#define HTTP_PROXY_H

#include <string>

#include "ChildProcess.h"
#include "TemporaryFolder.h"

// A real HTTP proxy for a test: tinyproxy in the foreground on 127.0.0.1
// and a free port, taking clients from 127.0.0.0/8. The destructor stops it.
class HttpProxy {
public:
	HttpProxy();
	~HttpProxy();

	// Starts the proxy and waits until it takes connections. False, with
	// Error() telling why, when it does not.
	bool Start();
	void Stop();

	const std::string& Address() const { return fAddress; }
	int Port() const { return fPort; }
	// The proxy's log and its standard output and error.
	std::string Output() const;
	const std::string& Error() const { return fError; }

private:
	bool _WaitUntilListening();

	TemporaryFolder fFolder{"proxy"};
	std::string fAddress = "127.0.0.1";
	int fPort = 0;
	std::string fError;
	ChildProcess fProcess;
};

#endif
