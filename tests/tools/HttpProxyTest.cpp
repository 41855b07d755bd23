#include <string>

#include <gtest/gtest.h>

#include "CddbServer.h"
#include "HttpProxy.h"
#include "RawConnection.h"
#include "TestEnvironment.h"

namespace {

// The proxy form of a request as the lookup sends it: an absolute URL, bare
// line feeds and no header lines.
std::string
proxy_request(const CddbServer& server, const std::string& command)
{
	return "GET http://" + server.Address() + ":80/~cddb/cddb.cgi?cmd="
		+ command + "&hello=joe+beast+Tracklore+2.0&proto=1 HTTP/1.0\n\n";
}


std::string
body(const std::string& answer)
{
	size_t end = answer.find("\r\n\r\n");
	return end == std::string::npos ? "<no header block>"
									: answer.substr(end + 4);
}


TEST(HttpProxyTest, CarriesCddbExchangesAndReportsAnUnreachableServer)
{
	Watchdog watchdog(60, "HttpProxyTest");
	CddbServer server;
	ASSERT_TRUE(server.Start()) << server.Error();
	HttpProxy proxy;
	ASSERT_TRUE(proxy.Start()) << proxy.Error();
	EXPECT_EQ("127.0.0.1", proxy.Address());
	EXPECT_GT(proxy.Port(), 0);

	const std::string query = "cddb+query+1a2b3c03+3+150+18000+36000+678";
	std::string answer = raw_exchange(proxy.Address(), proxy.Port(),
		proxy_request(server, query));
	EXPECT_EQ(0u, answer.find("HTTP/1.0 200 OK\r\n")) << answer;
	EXPECT_EQ("200 rock 1a2b3c03 Artist / Album\r\n", body(answer));

	// The server saw the request that the proxy made of ours.
	std::string forwarded = server.Requests();
	EXPECT_EQ(0u, forwarded.find("GET /~cddb/cddb.cgi?cmd=" + query))
		<< forwarded;

	// A server answering in pieces still reaches the client whole.
	server.SetMode("pieces=20");
	EXPECT_EQ("200 rock 1a2b3c03 Artist / Album\r\n",
		body(raw_exchange(proxy.Address(), proxy.Port(),
			proxy_request(server, query))));

	// With the server gone the proxy answers with an error page of its own.
	server.Stop();
	answer = raw_exchange(proxy.Address(), proxy.Port(),
		proxy_request(server, query));
	EXPECT_EQ(0u, answer.find("HTTP/1.0 5")) << answer;
	EXPECT_NE(std::string::npos, body(answer).find("<html")) << answer;
}


TEST(HttpProxyTest, StopsAndStartsAgain)
{
	Watchdog watchdog(60, "HttpProxyTest");
	HttpProxy proxy;
	ASSERT_TRUE(proxy.Start()) << proxy.Error();
	int port = proxy.Port();
	proxy.Stop();
	RawConnection connection;
	EXPECT_FALSE(connection.Connect(proxy.Address(), port));

	ASSERT_TRUE(proxy.Start()) << proxy.Error();
	EXPECT_TRUE(connection.Connect(proxy.Address(), proxy.Port()));
}

} // namespace
