/*
 * Runs connect_through_firewall() against microsocks and dante, then sends a CDDB request through
 * the opened connection. The tests are repeated for several server cases, and the case decides
 * whether a password is set. The constructor creates the SOCKS server, SetUp() starts the CDDB
 * server and checks that both run, and only then may a test call Connect(). The endpoint and the
 * reason text it fills are what the tests inspect.
 */
#include "Firewall.h"

#include <NetEndpoint.h>

#include <string.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "CddbServer.h"
#include "SocksServers.h"
#include "TestEnvironment.h"

// The handshake against real SOCKS 5 servers (see SocksServers.h for how
// each is configured), carrying a CDDB query to the project's CDDB server on
// port 80.

namespace {

const char* kPassword = "S3cret pass";
// The request line has no HTTP version, so the answer is expected without any HTTP header before
// the CDDB reply.
const char* kRequest = "GET /~cddb/cddb.cgi?cmd=cddb+query+1a2b3c03+3+150+18000"
					   "+36000+678&hello=joe+beast+Tracklore+2.0&proto=1\n\n";


class FirewallServersTest : public ::testing::TestWithParam<SocksServerCase> {
protected:
	FirewallServersTest() :
		fWatchdog(60, "SOCKS server test"),
		fSocks(GetParam().kind, GetParam().authentication ? kPassword : "")
	{
		// The time-out is in microseconds: ten seconds.
		fEndpoint.SetTimeout(10000000);
	}

	void SetUp() override
	{
		ASSERT_TRUE(fCddb.Start()) << fCddb.Error();
		// Without root there is no account for dante to check.
		if (!fSocks.Running() && GetParam().kind == SocksServer::kDante
			&& GetParam().authentication && geteuid() != 0) {
			GTEST_SKIP() << fSocks.Problem();
		}
		ASSERT_TRUE(fSocks.Running()) << fSocks.Problem();
	}

	int
	Connect(const char* user, const char* password, unsigned short port = 80)
	{
		// The cast matches the signed 16-bit port, so a port above 32767 is passed as a negative
		// number.
		return connect_through_firewall(&fEndpoint, "127.0.0.1",
			(short)fSocks.Port(), user, password, fCddb.Address().c_str(), port,
			&fReason);
	}

	const char* User() const
	{
		return GetParam().authentication ? fSocks.User().c_str() : "";
	}

	// Members are built in this order and destroyed in reverse, so the watchdog is there before
	// the servers start and until they are gone.
	Watchdog fWatchdog;
	CddbServer fCddb;
	SocksServer fSocks;
	BNetEndpoint fEndpoint;
	BString fReason;
};


// A suite of its own, so that the wrong password is tried only on servers that check one.
class FirewallPasswordServersTest : public FirewallServersTest { };

} // namespace


TEST_P(FirewallServersTest, CarriesACddbRequest)
{
	ASSERT_EQ(0, Connect(User(), kPassword)) << fReason.String();
	ASSERT_EQ((int32)strlen(kRequest),
		fEndpoint.Send(kRequest, strlen(kRequest)));
	char answer[4097];
	int32 total = 0;
	int32 got;
	// Reads until the connection ends, with one byte of the buffer kept for the terminator.
	while ((got = fEndpoint.Receive(answer + total, 4096 - total)) > 0)
		total += got;
	answer[total] = '\0';
	EXPECT_STREQ("200 rock 1a2b3c03 Artist / Album\r\n", answer);
	EXPECT_EQ(kRequest, fCddb.Requests());
}


TEST_P(FirewallServersTest, ClosedPortIsRefused)
{
	EXPECT_EQ(-1, Connect(User(), kPassword, 81));
	// A negative socket shows that the endpoint was closed.
	EXPECT_LT(fEndpoint.Socket(), 0);
	EXPECT_NE(nullptr, strstr(fReason.String(), "Connection refused"))
		<< fReason.String();
}


TEST_P(FirewallPasswordServersTest, WrongPasswordIsRefused)
{
	EXPECT_EQ(-1, Connect(User(), "wrong"));
	EXPECT_NE(nullptr, strstr(fReason.String(), "refused the user name"))
		<< fReason.String();
	// The reason may name the user but must not repeat the password.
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


INSTANTIATE_TEST_SUITE_P(Servers, FirewallServersTest,
	::testing::Values(kMicrosocks, kMicrosocksWithPassword, kDante,
		kDanteWithPassword),
	socks_server_name);
INSTANTIATE_TEST_SUITE_P(Servers, FirewallPasswordServersTest,
	::testing::Values(kMicrosocksWithPassword, kDanteWithPassword),
	socks_server_name);
