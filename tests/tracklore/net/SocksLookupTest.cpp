// Whole lookups through real SOCKS 5 servers (see SocksServers.h for how
// each is configured): a to-do file goes in and the disc's titles come back
// from the project's CDDB server by way of the firewall; refusals show why
// on the console.

#include <string.h>

#include <memory>
#include <string>

#include "CddbBuffers.h"
#include "LookupFixture.h"
#include "SettingsKeys.h"
#include "SocksServers.h"

namespace {

const char* kPassword = "S3cret pass";
const char* kFailed = "Connection to CDDB server failed!\n";


class SocksLookupTest : public LookupTest,
						public ::testing::WithParamInterface<SocksServerCase> {
protected:
	void SetUp() override
	{
		LookupTest::SetUp();
		AddRecord("rock", "1a2b3c03",
			xmcd_record("1a2b3c03", "Artist / Album", {"One", "Two", "Three"}));
		StartServer();
		fSocks.reset(new SocksServer(GetParam().kind,
			GetParam().authentication ? kPassword : ""));
		ASSERT_TRUE(fSocks->Running()) << fSocks->Problem();

		fSettings->SetBool(kUseFirewallKey, true);
		fSettings->SetInt32(kFirewallTypeKey, kSocksFirewall);
		fSettings->SetString(kFirewallHostKey, "127.0.0.1");
		fSettings->SetInt16(kFirewallPortKey, (int16)fSocks->Port());
		fSettings->SetBool(kUseFirewallAuthKey, GetParam().authentication);
		fSettings->SetString(kFirewallUserKey, fSocks->User().c_str());
		fSettings->SetString(kFirewallPasswordKey, kPassword);
	}

	void TearDown() override
	{
		LookupTest::TearDown();
		fSocks.reset();
	}

	// Sends one command and answers what the console showed for it.
	std::string Send(const char* command, int32* result)
	{
		std::string before = ConsoleText();
		char buffer[kCommandSize];
		strcpy(buffer, command);
		*result = Looper()->SendCddbCommand(buffer, fReply).Succeeded() ? 0
																		: -1;
		return ConsoleText().substr(before.size());
	}

	char fReply[kReplySize + 1];
	std::unique_ptr<SocksServer> fSocks;
};


class SocksPasswordLookupTest : public SocksLookupTest { };

} // namespace


TEST_P(SocksLookupTest, LooksADiscUp)
{
	Watchdog watchdog(60);
	std::string path = WriteTodo("disc", example_toc());
	entry_ref ref = RefFor(path);
	std::string before = ConsoleText();
	Looper()->ProcessCDDAFile(&ref);
	std::string printed = ConsoleText().substr(before.size());

	EXPECT_NE(std::string::npos, printed.find("Found CD in database.\n"))
		<< printed;
	EXPECT_NE(std::string::npos, printed.find("CD Title is 'Artist / Album'\n"))
		<< printed;
	EXPECT_FALSE(Exists(path));
	// Both as HTTP/1.0 requests naming the server, through the firewall
	// as they go directly.
	std::string requests = Server().Requests();
	EXPECT_EQ(0u, requests.find("GET /~cddb/cddb.cgi?cmd=cddb+query+1a2b3c03+"))
		<< requests;
	EXPECT_NE(std::string::npos, requests.find("cmd=cddb+read+rock+1a2b3c03&"))
		<< requests;
	const std::string tail = "&proto=6 HTTP/1.0\r\nHost: " + Server().Address()
		+ "\r\nUser-Agent: Tracklore/2.0\r\n\r\n";
	size_t first = requests.find(tail);
	ASSERT_NE(std::string::npos, first) << requests;
	EXPECT_NE(std::string::npos, requests.find(tail, first + 1)) << requests;
}


TEST_P(SocksLookupTest, RefusedConnectShowsWhy)
{
	Watchdog watchdog(60);
	// The CDDB server's address on a port where nothing listens is not what
	// the transport can ask for; another address of the test's own is.
	std::string closed = Server().Address();
	closed = closed.substr(0, closed.rfind('.')) + ".1";
	fSettings->SetString(kCddbHostKey, closed.c_str());
	strcpy(fReply, "untouched");
	int32 result;
	std::string printed = Send("cddb query 1a2b3c03 3 150 18000 36000 678",
		&result);
	EXPECT_EQ(-1, result);
	EXPECT_STREQ("untouched", fReply);
	EXPECT_EQ(kFailed
			+ std::string("SOCKS 5 firewall: refused the connection to ")
			+ closed + ":80: Connection refused\n",
		printed);
}


TEST_P(SocksPasswordLookupTest, RefusedPasswordShowsWhyButNotThePassword)
{
	Watchdog watchdog(60);
	fSettings->SetString(kFirewallPasswordKey, "wrong horse");
	int32 result;
	std::string printed = Send("cddb query 1a2b3c03 3 150 18000 36000 678",
		&result);
	EXPECT_EQ(-1, result);
	EXPECT_EQ(kFailed
			+ std::string("SOCKS 5 firewall: refused the user name \"")
			+ fSocks->User() + "\" or its password\n",
		printed);
	EXPECT_EQ(std::string::npos, ConsoleText().find("wrong horse"));
	EXPECT_EQ("", Server().Requests());

	// Without authentication on, no user name is offered, and the server
	// takes no other method.
	fSettings->SetBool(kUseFirewallAuthKey, false);
	printed = Send("cddb query 1a2b3c03 3 150 18000 36000 678", &result);
	EXPECT_EQ(-1, result);
	EXPECT_EQ(kFailed
			+ std::string("SOCKS 5 firewall: accepts none of the "
						  "offered authentication methods\n"),
		printed);
}


INSTANTIATE_TEST_SUITE_P(Servers, SocksLookupTest,
	::testing::Values(kMicrosocks, kMicrosocksWithPassword, kDante,
		kDanteWithPassword),
	socks_server_name);
INSTANTIATE_TEST_SUITE_P(Servers, SocksPasswordLookupTest,
	::testing::Values(kMicrosocksWithPassword, kDanteWithPassword),
	socks_server_name);
