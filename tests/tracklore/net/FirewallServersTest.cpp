#include "Firewall.h"

#include <NetEndpoint.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "SocksServers.h"
#include "TestEnvironment.h"

// The handshake against real SOCKS 5 servers (see SocksServers.h for how
// each is configured), carrying a CDDB request to a server on port 80.

namespace {

const char* kAnswer = "200 rock 1a2b3c03 Some / Title\r\n";


// A stand-in for the CDDB server on port 80 of an address of its own in
// 127.0.0.0/8, so that tests running side by side do not meet. It answers
// every request, a line ending in an empty line, with one query answer.
class CddbStandIn {
public:
	CddbStandIn()
		:
		fListener(-1)
	{
		pid_t pid = getpid();
		fAddress = "127.83." + std::to_string((pid >> 8) & 0xff) + "."
			+ std::to_string(pid & 0xff);
		fListener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
		int on = 1;
		setsockopt(fListener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
		sockaddr_in address = {};
		address.sin_family = AF_INET;
		address.sin_port = htons(80);
		inet_pton(AF_INET, fAddress.c_str(), &address.sin_addr);
		if (bind(fListener, (sockaddr*)&address, sizeof(address)) != 0
			|| listen(fListener, 4) != 0) {
			fProblem = "cannot listen on " + fAddress + ":80: " + strerror(errno)
				+ " (run the tests in a private network namespace or as root)";
			close(fListener);
			fListener = -1;
			return;
		}
		fThread = std::thread([this] { _Serve(); });
	}

	~CddbStandIn()
	{
		if (fListener >= 0) {
			shutdown(fListener, SHUT_RDWR);
			fThread.join();
			close(fListener);
		}
	}

	const std::string& Problem() const { return fProblem; }
	const char* Address() const { return fAddress.c_str(); }

	std::string Requests()
	{
		std::lock_guard<std::mutex> guard(fLock);
		return fRequests;
	}

private:
	void _Serve()
	{
		while (true) {
			int connection = accept4(fListener, NULL, NULL, SOCK_CLOEXEC);
			if (connection < 0)
				return;
			std::string request;
			char buffer[1024];
			while (request.find("\n\n") == std::string::npos) {
				struct pollfd entry = {connection, POLLIN, 0};
				if (poll(&entry, 1, 10000) <= 0)
					break;
				ssize_t got = recv(connection, buffer, sizeof(buffer), 0);
				if (got <= 0)
					break;
				request.append(buffer, got);
			}
			{
				std::lock_guard<std::mutex> guard(fLock);
				fRequests += request;
			}
			send(connection, kAnswer, strlen(kAnswer), MSG_NOSIGNAL);
			close(connection);
		}
	}

	std::string fAddress;
	std::string fProblem;
	int fListener;
	std::thread fThread;
	std::mutex fLock;
	std::string fRequests;
};


struct Server {
	const char* name;
	SocksServer::Kind kind;
	bool authentication;
};


void
PrintTo(const Server& server, std::ostream* out)
{
	*out << server.name;
}


const char* kPassword = "S3cret pass";
const char* kRequest = "GET /~cddb/cddb.cgi?cmd=cddb+query+1a2b3c03+3+150+18000"
	"+36000+678&hello=joe+beast+Tracklore+2.0&proto=1\n\n";


class FirewallServersTest : public ::testing::TestWithParam<Server> {
protected:
	FirewallServersTest()
		:
		fWatchdog(60, "SOCKS server test"),
		fSocks(GetParam().kind, GetParam().authentication ? kPassword : "")
	{
		fEndpoint.SetTimeout(10000000);
	}

	void SetUp() override
	{
		if (!fCddb.Problem().empty())
			GTEST_SKIP() << fCddb.Problem();
		// Without root there is no account for dante to check.
		if (!fSocks.Running() && GetParam().kind == SocksServer::kDante
			&& GetParam().authentication && geteuid() != 0) {
			GTEST_SKIP() << fSocks.Problem();
		}
		ASSERT_TRUE(fSocks.Running()) << fSocks.Problem();
	}

	int Connect(const char* user, const char* password, unsigned short port = 80)
	{
		return connect_through_firewall(&fEndpoint, "127.0.0.1",
			(short)fSocks.Port(), user, password, fCddb.Address(), port, &fReason);
	}

	const char* User() const
	{
		return GetParam().authentication ? fSocks.User().c_str() : "";
	}

	Watchdog fWatchdog;
	CddbStandIn fCddb;
	SocksServer fSocks;
	BNetEndpoint fEndpoint;
	BString fReason;
};


class FirewallPasswordServersTest : public FirewallServersTest {
};

}	// namespace


TEST_P(FirewallServersTest, CarriesACddbRequest)
{
	ASSERT_EQ(0, Connect(User(), kPassword)) << fReason.String();
	ASSERT_EQ((int32)strlen(kRequest), fEndpoint.Send(kRequest, strlen(kRequest)));
	char answer[4097];
	int32 total = 0;
	int32 got;
	while ((got = fEndpoint.Receive(answer + total, 4096 - total)) > 0)
		total += got;
	answer[total] = '\0';
	EXPECT_STREQ(kAnswer, answer);
	EXPECT_EQ(kRequest, fCddb.Requests());
}


TEST_P(FirewallServersTest, ClosedPortIsRefused)
{
	EXPECT_EQ(-1, Connect(User(), kPassword, 81));
	EXPECT_LT(fEndpoint.Socket(), 0);
	EXPECT_NE(nullptr, strstr(fReason.String(), "Connection refused"))
		<< fReason.String();
}


TEST_P(FirewallPasswordServersTest, WrongPasswordIsRefused)
{
	EXPECT_EQ(-1, Connect(User(), "wrong"));
	EXPECT_NE(nullptr, strstr(fReason.String(), "refused the user name"))
		<< fReason.String();
	EXPECT_EQ(nullptr, strstr(fReason.String(), "wrong"));
	EXPECT_EQ("", fCddb.Requests());
}


TEST_P(FirewallServersTest, OfferWithoutUserName)
{
	// A server that asks for a password refuses every offered method; one
	// that does not ask takes the offer.
	int result = Connect("", kPassword);
	if (GetParam().authentication) {
		EXPECT_EQ(-1, result);
		EXPECT_LT(fEndpoint.Socket(), 0);
		EXPECT_NE(nullptr, strstr(fReason.String(), "none of the offered"))
			<< fReason.String();
	} else {
		EXPECT_EQ(0, result) << fReason.String();
	}
}


namespace {

const Server kMicrosocks = {"microsocks", SocksServer::kMicrosocks, false};
const Server kMicrosocksWithPassword = {"microsocksWithPassword",
	SocksServer::kMicrosocks, true};
const Server kDante = {"dante", SocksServer::kDante, false};
const Server kDanteWithPassword = {"danteWithPassword", SocksServer::kDante, true};


std::string
server_name(const ::testing::TestParamInfo<Server>& info)
{
	return info.param.name;
}

}	// namespace


INSTANTIATE_TEST_SUITE_P(Servers, FirewallServersTest, ::testing::Values(
	kMicrosocks, kMicrosocksWithPassword, kDante, kDanteWithPassword),
	server_name);
INSTANTIATE_TEST_SUITE_P(Servers, FirewallPasswordServersTest, ::testing::Values(
	kMicrosocksWithPassword, kDanteWithPassword), server_name);
