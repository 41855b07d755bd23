#ifndef CDDB_SERVER_H
#define CDDB_SERVER_H

#include <string>
#include <vector>

#include "ChildProcess.h"
#include "TemporaryFolder.h"

// The project's CDDB server (tools/cddbd/cddbd.py) for a test: it listens
// on port 80 of a loopback address of this process's own (127.x.y.z, so
// that tests running side by side do not meet), serves a folder of records
// and can be told to misbehave (see tools/cddbd/README.md for the modes).
// Port 80 needs root or the private network namespace in which the test
// command runs the tests. The destructor stops the server.
class CddbServer {
public:
	// The records in tests/fixtures/cddb.
	static std::string FixtureDatabase();

	explicit CddbServer(const std::string& database = FixtureDatabase());
	~CddbServer();

	// Starts the server with a mode ("normal", "read:close", ...) and the
	// switches of tools/cddbd/README.md ("--level6", "--rate-limit", "2",
	// ...), and waits until it listens. False, with Error() telling why,
	// when it does not.
	bool Start(const std::string& mode = "normal", int port = 80,
		const std::vector<std::string>& switches = {});
	// The switches that make it speak TLS with one of the certificates of
	// TestCertificates ("good", "expired", ...) made in folder.
	static std::vector<std::string>
	TlsSwitches(const std::string& folder, const std::string& kind = "good");
	// The address that the server started after the next `ahead` ones in
	// this process takes, for the certificates made before they start.
	static std::string NextAddress(int ahead = 0);
	void Stop();

	// The mode for every request from now on; "" goes back to the mode
	// given to Start.
	void SetMode(const std::string& mode);

	// The raw bytes of every request received so far, one after the other.
	std::string Requests() const;
	void ClearRequests();

	// The address to connect to, as text ("127.12.34.2"), and the port.
	const std::string& Address() const { return fAddress; }
	int Port() const { return fPort; }
	// What the server wrote to its standard output and error.
	std::string Output() const;
	const std::string& Error() const { return fError; }

private:
	std::string fDatabase;
	TemporaryFolder fFolder{"cddbd"};
	std::string fAddress;
	int fPort = 0;
	std::string fError;
	ChildProcess fProcess;
};

#endif
