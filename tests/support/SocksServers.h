#ifndef SOCKS_SERVERS_H
#define SOCKS_SERVERS_H

#include <stdint.h>
#include <sys/types.h>

#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ChildProcess.h"
#include "TemporaryFolder.h"

// A real SOCKS 5 server from the system, listening on a free port of
// 127.0.0.1 for the life of the object and passing connections to
// 127.0.0.0/8 only. Running() tells whether it came up; Problem() says why
// not (a missing program, no root for dante's account, a start failure with
// the server's log).
//
// microsocks: `microsocks -i 127.0.0.1 -p PORT [-u USER -P PASS]`, in the
// foreground. Without -u/-P it picks method 0 even when 2 is offered; with
// them an offer of method 0 alone gets 5, 255.
//
// dante (danted -f CONF -p PIDFILE -N 1, in the foreground), configured with
//   logoutput: stderr
//   internal: 127.0.0.1 port = PORT
//   external: 127.0.0.1
//   clientmethod: none
//   socksmethod: none            (or: username)
//   user.privileged: root        (reads the shadow passwords for username)
//   user.unprivileged: nobody
//   client pass { from: 127.0.0.0/8 to: 127.0.0.0/8 }
//   socks pass { from: 127.0.0.0/8 to: 127.0.0.0/8 command: connect }
// Method username checks a real system account: the fixture creates a
// throwaway one (useradd -M -N -s /usr/sbin/nologin, chpasswd) and removes
// it (userdel) when it goes, which needs root. Both servers answer a connect
// with address type 1, and with REP 5 for a closed port.
class SocksServer {
public:
	enum Kind {
		kMicrosocks,
		kDante
	};

	// With a password, the server asks for user name and password; dante
	// then makes up the account's name (User() tells it).
	SocksServer(Kind kind, const std::string& password = "");
	~SocksServer();

	bool Running() const { return fRunning; }
	const std::string& Problem() const { return fProblem; }
	uint16_t Port() const { return fPort; }
	const std::string& User() const { return fUser; }

private:
	SocksServer(const SocksServer&) = delete;
	SocksServer& operator=(const SocksServer&) = delete;

	bool _CreateAccount(const std::string& password);
	bool _Start(const std::vector<std::string>& argv);
	std::string _LogTail() const;

	TemporaryFolder fFolder{"socks"};
	std::string fLog;
	std::string fUser;
	bool fAccountCreated;
	uint16_t fPort;
	bool fRunning;
	std::string fProblem;
	ChildProcess fProcess;
};


// The real servers the firewall tests run against, as test parameters:
// each kind, with and without a user name and password.
struct SocksServerCase {
	const char* name;
	SocksServer::Kind kind;
	bool authentication;
};

extern const SocksServerCase kMicrosocks;
extern const SocksServerCase kMicrosocksWithPassword;
extern const SocksServerCase kDante;
extern const SocksServerCase kDanteWithPassword;

void PrintTo(const SocksServerCase& server, std::ostream* out);

std::string
socks_server_name(const ::testing::TestParamInfo<SocksServerCase>& info);

#endif
