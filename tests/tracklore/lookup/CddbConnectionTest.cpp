// The transport's connections in plain HTTP and HTTPS on every route, to a
// front end with name-based virtual hosts, with certificates that the
// test's own CA signs: what is checked, what each refusal says, TLS peers
// that misbehave, and the session that the read of a disc and the next disc
// resume, and when they must not.

#include <string.h>

#include <functional>
#include <memory>
#include <thread>

#include "HttpProxy.h"
#include "LookupFixture.h"
#include "SocksServers.h"
#include "TestCertificates.h"
#include "host/TlsConnection.h"

namespace {

const char* const kExampleQuery = "cddb query 1a2b3c03 3 150 18000 36000 678";
const char* const kUntouched = "untouched";
const int kServers = 6;


class CddbConnectionTest : public LookupTest {
protected:
	void SetUp() override
	{
		LookupTest::SetUp();
		AddRecord("rock", "1a2b3c03",
			xmcd_record("1a2b3c03", "Artist / Album", {"One", "Two", "Three"}));
		// For the servers that the test starts one after the other.
		std::vector<std::string> addresses;
		for (int i = 0; i < kServers; i++)
			addresses.push_back(CddbServer::NextAddress(i));
		fCertificates.reset(new TestCertificates(addresses));
		ASSERT_TRUE(fCertificates->Made()) << fCertificates->Error();
		fEnvironment.Set("SSL_CERT_FILE", fCertificates->CaFile());
		strcpy(fReply, kUntouched);
	}

	// The server as a front end with virtual hosts for its own address,
	// in HTTPS with one of the certificates, or in plain HTTP.
	void StartFrontEnd(bool secure, const std::string& certificate = "good",
		const std::string& mode = "normal")
	{
		fAddress = CddbServer::NextAddress();
		std::vector<std::string> switches = {"--virtual-host", fAddress,
			"--tls-log", fEnvironment.Path("tls.log")};
		if (secure) {
			std::vector<std::string>
				tls = CddbServer::TlsSwitches(fCertificates->Folder(),
					certificate);
			switches.insert(switches.end(), tls.begin(), tls.end());
		}
		fServer.reset(new CddbServer(Database()));
		ASSERT_TRUE(fServer->Start(mode, secure ? 443 : 80, switches))
			<< fServer->Error();
		ASSERT_EQ(fServer->Address(), fAddress);
		std::string host = (secure ? "https://" : "http://") + fAddress;
		fSettings->SetString(kCddbHostKey, host.c_str());
	}

	std::string Handshakes() { return read_file(fEnvironment.Path("tls.log")); }

	// Sends one command; what the console showed for it.
	std::string Send(const char* command, int32* result)
	{
		std::string before = ConsoleText();
		char buffer[kCommandSize];
		snprintf(buffer, sizeof(buffer), "%s", command);
		*result = Looper()->SendCddbCommand(buffer, fReply).Succeeded() ? 0
																		: -1;
		return ConsoleText().substr(before.size());
	}

	std::string fAddress;
	std::unique_ptr<TestCertificates> fCertificates;
	char fReply[kReplySize + 1];
};

} // namespace


TEST_F(CddbConnectionTest, LooksUpAtAVirtualHostOnEveryRouteInBothSchemes)
{
	Watchdog watchdog(90);
	HttpProxy proxy;
	ASSERT_TRUE(proxy.Start()) << proxy.Error();
	SocksServer microsocks(SocksServer::kMicrosocks);
	ASSERT_TRUE(microsocks.Running()) << microsocks.Problem();
	SocksServer dante(SocksServer::kDante);
	ASSERT_TRUE(dante.Running()) << dante.Problem();
	struct {
		const char* name;
		int32 type; // 0: direct
		std::string host;
		int port;
	} routes[] = {
		{"direct", 0, "", 0},
		{"tinyproxy", kHttpProxyFirewall, proxy.Address(), proxy.Port()},
		{"microsocks", kSocksFirewall, "127.0.0.1", microsocks.Port()},
		{"danted", kSocksFirewall, "127.0.0.1", dante.Port()},
	};
	for (bool secure : {false, true}) {
		StartFrontEnd(secure);
		for (const auto& route : routes) {
			SCOPED_TRACE(
				std::string(route.name) + (secure ? " https" : " http"));
			fSettings->SetBool(kUseFirewallKey, route.type != 0);
			fSettings->SetInt32(kFirewallTypeKey, route.type);
			fSettings->SetString(kFirewallHostKey, route.host.c_str());
			fSettings->SetInt16(kFirewallPortKey, (int16)route.port);
			write_file(fEnvironment.Path("tls.log"), "");
			std::string before = ConsoleText();

			CDFS_TOC toc = example_toc();
			EXPECT_TRUE(Looper()->GetCddbData(&toc).Succeeded())
				<< proxy.Output();
			EXPECT_EQ(ConsoleText().substr(before.size()),
				"Found CD in database.\nCreating CDDB file.\n"
				"CD Title is 'Artist / Album'\nCreating CD Player file.\n");
			// The read resumes the session of the query.
			EXPECT_EQ(Handshakes(), secure ? "new\nresumed\n" : "");
		}
	}
}


TEST_F(CddbConnectionTest, ResumesTheLastDiscsSessionOnlyWhileItMayBeTrusted)
{
	Watchdog watchdog(90);
	SocksServer microsocks(SocksServer::kMicrosocks);
	ASSERT_TRUE(microsocks.Running()) << microsocks.Problem();
	StartFrontEnd(true);
	const std::string host = "https://" + fAddress;
	const std::string caCopy = fEnvironment.Path("ca-copy.pem");
	write_file(caCopy, read_file(fCertificates->CaFile()));

	// The session clock only goes forward; each case starts past the bound
	// of whatever the one before left, so its first disc shakes hands fully.
	bigtime_t clock = 0;
	struct ClockReset {
		~ClockReset() { BPrivate::host_tls_advance_clock(0); }
	} clockReset;
	auto lookUp = [this]() {
		CDFS_TOC toc = example_toc();
		EXPECT_TRUE(Looper()->GetCddbData(&toc).Succeeded());
	};
	auto advance = [&clock](bigtime_t seconds) {
		clock += seconds * 1000000;
		BPrivate::host_tls_advance_clock(clock);
	};
	int32 ignored;
	struct {
		const char* name;
		// Done after the first disc, before the second.
		std::function<void()> between;
		std::string second;
	} cases[] = {
		{"the next disc", [] {}, "resumed\nresumed\n"},
		{"just within the bound", [&] { advance(299); }, "resumed\nresumed\n"},
		{"at the bound", [&] { advance(300); }, "new\nresumed\n"},
		// The bound counts from the full handshake, not the last resumption.
		{"past the bound through a resumption",
			[&] {
				advance(200);
				lookUp();
				advance(150);
			},
			"new\nresumed\n"},
		{"the same server named another way",
			[&] {
				fSettings->SetString(kCddbHostKey, (host + ":443").c_str());
			},
			"new\nresumed\n"},
		{"a host setting changed and back",
			[&] {
				fSettings->SetString(kCddbHostKey, "https://");
				Send(kExampleQuery, &ignored);
				fSettings->SetString(kCddbHostKey, host.c_str());
			},
			"new\nresumed\n"},
		{"another route",
			[&] {
				fSettings->SetBool(kUseFirewallKey, true);
				fSettings->SetInt32(kFirewallTypeKey, kSocksFirewall);
				fSettings->SetString(kFirewallHostKey, "127.0.0.1");
				fSettings->SetInt16(kFirewallPortKey, (int16)microsocks.Port());
			},
			"new\nresumed\n"},
		{"another trust bundle",
			[&] { fEnvironment.Set("SSL_CERT_FILE", caCopy); },
			"new\nresumed\n"},
		{"a failed handshake in between",
			[&] {
				Server().SetMode("tlsgarbage");
				Send(kExampleQuery, &ignored);
				Server().SetMode("normal");
			},
			"new\nresumed\n"},
	};
	for (const auto& test : cases) {
		SCOPED_TRACE(test.name);
		advance(400);
		fSettings->SetString(kCddbHostKey, host.c_str());
		fSettings->SetBool(kUseFirewallKey, false);
		fEnvironment.Set("SSL_CERT_FILE", fCertificates->CaFile());
		write_file(fEnvironment.Path("tls.log"), "");
		lookUp();
		ASSERT_EQ(Handshakes(), "new\nresumed\n");

		test.between();
		write_file(fEnvironment.Path("tls.log"), "");
		lookUp();
		EXPECT_EQ(Handshakes(), test.second);
	}
}


TEST_F(CddbConnectionTest, RefusesACertificateThatDoesNotHoldAndSendsNothing)
{
	Watchdog watchdog(60);
	const std::string prefix = "CDDB server's certificate is not trusted: ";
	const std::string missing = fEnvironment.Path("no-such-bundle.pem");
	// The SSL_CERT_FILE bundle: the test's own CA, none, or a missing one.
	enum Trust {
		kTestCa,
		kSystem,
		kMissing
	};
	struct {
		const char* certificate;
		Trust trust;
		std::string printed;
	} cases[] = {
		{"unknown", kTestCa, prefix + "self-signed certificate\n"},
		{"other", kTestCa, prefix + "it names another host\n"},
		{"expired", kTestCa, prefix + "certificate has expired\n"},
		// Without SSL_CERT_FILE only the system's store is trusted.
		{"good", kSystem, prefix + "unable to get local issuer certificate\n"},
		{"good", kMissing,
			prefix + "SSL_CERT_FILE names '" + missing
				+ "', from which no certificate can be read\n"},
	};
	for (const auto& test : cases) {
		StartFrontEnd(true, test.certificate);
		if (test.trust == kTestCa)
			fEnvironment.Set("SSL_CERT_FILE", fCertificates->CaFile());
		else if (test.trust == kMissing)
			fEnvironment.Set("SSL_CERT_FILE", missing);
		else
			fEnvironment.Unset("SSL_CERT_FILE");
		int32 result;
		strcpy(fReply, kUntouched);
		EXPECT_EQ(Send(kExampleQuery, &result), test.printed)
			<< test.certificate;
		EXPECT_EQ(result, -1) << test.certificate;
		EXPECT_STREQ(fReply, kUntouched) << test.certificate;
		EXPECT_EQ(Server().Requests(), "") << test.certificate;
	}
}


TEST_F(CddbConnectionTest, SaysWhatWentWrongWithAPeerThatBreaksTls)
{
	Watchdog watchdog(60);
	set_cddb_timeout(500000);
	struct {
		const char* mode;
		int32 result;
		std::string printed;
	} cases[] = {
		{"tlsgarbage", -1,
			"TLS with the CDDB server failed: wrong version number\n"},
		{"tlshang", -1,
			"CDDB server did not finish the TLS handshake in time!\n"},
		// A close without close_notify after the whole answer keeps it.
		{"noclosenotify", 0, ""},
		{"close", -1, ""},
	};
	StartFrontEnd(true);
	for (const auto& test : cases) {
		Server().SetMode(test.mode);
		int32 result;
		strcpy(fReply, kUntouched);
		EXPECT_EQ(Send(kExampleQuery, &result), test.printed) << test.mode;
		EXPECT_EQ(result, test.result) << test.mode;
		if (test.result == 0) {
			EXPECT_EQ(std::string(fReply).rfind("200 rock 1a2b3c03", 0), 0u)
				<< fReply;
		}
	}
}


TEST_F(CddbConnectionTest, QuitCutsAHandshakeShort)
{
	// The time-out is far longer than the watchdog.
	Watchdog watchdog(10);
	ASSERT_GT(cddb_timeout(), 10000000);
	StartFrontEnd(true, "good", "tlshang");
	std::thread quit([]() {
		usleep(300000);
		cut_short_lookups(true);
	});
	int32 result;
	Send(kExampleQuery, &result);
	quit.join();
	cut_short_lookups(false);
	EXPECT_EQ(result, -1);
	EXPECT_STREQ(fReply, kUntouched);
}


TEST_F(CddbConnectionTest, ATunnelTheProxyRefusesIsNamed)
{
	Watchdog watchdog(60);
	// The CDDB server plays a proxy that knows no tunnels.
	fServer.reset(new CddbServer(Database()));
	ASSERT_TRUE(fServer->Start()) << fServer->Error();
	fSettings->SetString(kCddbHostKey, "https://cddb.example.org");
	fSettings->SetBool(kUseFirewallKey, true);
	fSettings->SetInt32(kFirewallTypeKey, kHttpProxyFirewall);
	fSettings->SetString(kFirewallHostKey, Server().Address().c_str());
	fSettings->SetInt16(kFirewallPortKey, 80);

	int32 result;
	EXPECT_EQ(Send(kExampleQuery, &result),
		"HTTP proxy answered 404 Not Found\n");
	EXPECT_EQ(result, -1);
	EXPECT_EQ(Server().Requests(),
		"CONNECT cddb.example.org:443 HTTP/1.1\r\n"
		"Host: cddb.example.org:443\r\nUser-Agent: Tracklore/2.0\r\n\r\n");
}
