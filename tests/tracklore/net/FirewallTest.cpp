/*
 * Plays the server's side of a SOCKS 5 handshake from a list of steps and checks what
 * connect_through_firewall() sends, returns and reports. The helpers at the top build the expected
 * messages, whose sizes also tell the script how much to read. ScriptedServer runs the steps on
 * its own thread and collects the client's bytes; a test closes its endpoint, or lets the failed
 * call close it, before asking for them with Received(). Bytes written right behind a reply show
 * whether the handshake read too much or too little.
 */
#include "Firewall.h"

#include <NetEndpoint.h>
#include <OS.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Loopback.h"
#include "TestEnvironment.h"

// The handshake, byte by byte, against a SOCKS server played from a script:
// what real servers will not do on demand (refusals of every kind, odd
// address types, replies in pieces or cut short).

namespace {

// Values up to 255 are cut to one byte, and zeros are kept, which a plain C string would not
// allow.
std::string
bytes(std::initializer_list<int> values)
{
	std::string result;
	for (int value : values)
		result += (char)value;
	return result;
}


// The offers are the version, the number of methods and the methods: 0 for none, 2 for user name
// and password. They are three and four bytes long, hence the Read(3) and Read(4) that open the
// scripts.
const std::string kOfferNone = bytes({5, 1, 0});
const std::string kOfferWithPassword = bytes({5, 2, 0, 2});


std::string
auth_request(const std::string& user, const std::string& password)
{
	// Both lengths are single bytes, so neither text can be longer than 255.
	return bytes({1, (int)user.size()}) + user + bytes({(int)password.size()})
		+ password;
}


std::string
connect_request(const std::string& host, uint16 port)
{
	// Address type 3 sends the host as a name for the server to resolve. The request is the host
	// plus seven bytes, 23 for a name of 16, with the high byte of the port first.
	return bytes({5, 1, 0, 3, (int)host.size()}) + host
		+ bytes({port >> 8, port & 0xff});
}


// A connect reply with the given REP and address type, the bound address
// filled with 'a's: 4 bytes for type 1, nameLength bytes and its length
// byte for type 3, 16 bytes for type 4, one byte for any other type.
std::string
connect_reply(int rep, int type, int nameLength = 0)
{
	std::string reply = bytes({5, rep, 0, type});
	switch (type) {
		case 1:
			reply += std::string(4, 'a');
			break;
		case 3:
			reply += (char)nameLength + std::string(nameLength, 'a');
			break;
		case 4:
			reply += std::string(16, 'a');
			break;
		default:
			// No port follows here: the reply ends after its fifth byte, since the length of an
			// unknown address cannot be told.
			return reply + "a";
	}
	return reply + bytes({0x1f, 0x90});
}


// One connection on a loopback port, served by a script on a thread of its
// own. After the script (unless it closes) the server keeps reading until
// the client closes; everything the client sent is kept for the test.
class ScriptedServer {
public:
	struct Step {
		enum Kind {
			kRead,
			kWrite,
			kTrickle,
			kClose
		} kind;
		// A number of bytes for kRead but a pause in microseconds for kTrickle; the other kinds
		// ignore it.
		size_t count;
		std::string bytes;
	};

	static Step Read(size_t count) { return {Step::kRead, count, ""}; }
	static Step Write(const std::string& data)
	{
		return {Step::kWrite, 0, data};
	}
	// Sends one byte at a time, each in a segment of its own, with a pause
	// of the given microseconds after each.
	static Step Trickle(const std::string& data, size_t pause = 2000)
	{
		return {Step::kTrickle, pause, data};
	}
	static Step Close() { return {Step::kClose, 0, ""}; }

	explicit ScriptedServer(std::vector<Step> script) :
		fScript(std::move(script)),
		fAccepted(false),
		fConnection(-1)
	{
		// The port is known before the thread starts, so Port() can be used as soon as the object
		// exists.
		fListener = listen_on_loopback(&fPort);
		EXPECT_GE(fListener, 0) << "no loopback listener";
		// The thread works on this object, so it starts last, when the members it uses are set.
		fThread = std::thread([this] { _Serve(); });
	}

	~ScriptedServer()
	{
		// Wakes a server still waiting for its connection or for the end.
		shutdown(fListener, SHUT_RDWR);
		int connection = fConnection.load();
		if (connection >= 0)
			shutdown(connection, SHUT_RDWR);
		// The listener is closed only after the join, so the thread cannot be using a descriptor
		// that is already closed.
		if (fThread.joinable())
			fThread.join();
		close(fListener);
	}

	uint16 Port() const { return fPort; }

	// What the client sent, once the client has closed its side.
	std::string Received()
	{
		// The join makes fReceived complete and lets it be read without a lock. It waits for the
		// server to finish, so the client has to be closed first, or the wait lasts until a poll
		// gives up after 20 seconds.
		if (fThread.joinable())
			fThread.join();
		return fReceived;
	}

	bool Accepted() const { return fAccepted; }

private:
	void _Serve()
	{
		// The wait is limited to 20 seconds, so the thread ends even if nobody connects.
		struct pollfd entry = {fListener, POLLIN, 0};
		if (poll(&entry, 1, 20000) <= 0)
			return;
		int connection = accept4(fListener, NULL, NULL, SOCK_CLOEXEC);
		if (connection < 0)
			return;
		fAccepted = true;
		// Made known to the destructor, which can then wake a read on this connection.
		fConnection = connection;
		int on = 1;
		// Without this the system could gather the small writes of a trickle into one segment.
		setsockopt(connection, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
		bool open = true;
		for (const Step& step : fScript) {
			// Once the client has closed, or has been silent too long, the remaining steps are
			// dropped.
			if (!open)
				break;
			switch (step.kind) {
				case Step::kRead:
					open = _ReadSome(connection, step.count);
					break;
				case Step::kWrite:
					// If the client is already gone, the flag makes this an error instead of a
					// signal that would end the test program. The next read notices the end.
					send(connection, step.bytes.data(), step.bytes.size(),
						MSG_NOSIGNAL);
					break;
				case Step::kTrickle:
					for (char byte : step.bytes) {
						// Leaves only the loop over the bytes; the script goes on with its next
						// step.
						if (send(connection, &byte, 1, MSG_NOSIGNAL) != 1)
							break;
						// A pause cut short only comes sooner.
						(void)snooze(step.count);
					}
					break;
				case Step::kClose:
					// Cleared before closing, so that a destructor reading it afterwards leaves
					// the closed descriptor alone.
					fConnection = -1;
					close(connection);
					return;
			}
		}
		// Reading on after the script catches whatever the client sends beyond it, so an
		// unexpected message shows up in Received().
		while (open)
			open = _ReadSome(connection, 4096);
		fConnection = -1;
		close(connection);
	}

	// Reads count bytes, or up to count bytes when reading to the end;
	// false once the client has closed.
	bool _ReadSome(int connection, size_t count)
	{
		size_t done = 0;
		while (done < count) {
			struct pollfd entry = {connection, POLLIN, 0};
			// Silence for 20 seconds is treated like a closed connection.
			if (poll(&entry, 1, 20000) <= 0)
				return false;
			char buffer[4096];
			// Takes no more than is still missing, so bytes of the next message stay for the next
			// step.
			ssize_t got = recv(connection, buffer,
				std::min(sizeof(buffer), count - done), 0);
			if (got <= 0)
				return false;
			fReceived.append(buffer, got);
			done += got;
			// 4096 is the count used for reading to the end: any piece that arrives is enough, and
			// the caller asks again. Other counts are waited for in full.
			if (count == 4096)
				break;
		}
		return true;
	}

	std::vector<Step> fScript;
	int fListener;
	uint16 fPort;
	// Atomic because the test's thread reads these two while the server's thread may be writing
	// them.
	std::atomic<bool> fAccepted;
	std::atomic<int> fConnection;
	std::string fReceived;
	std::thread fThread;
};

using S = ScriptedServer;

// The name is never looked up: the scripted server only records it.
const char* kHost = "cddb.example.org";
const uint16 kPort = 80;


class FirewallTest : public ::testing::Test {
protected:
	FirewallTest() :
		fWatchdog(60, "firewall test")
	{
		fEndpoint.SetTimeout(5000000);
	}

	int Connect(const ScriptedServer& server, const char* user = NULL,
		const char* password = NULL, const char* host = kHost,
		uint16 port = kPort)
	{
		// Cleared first, so that a reason from an earlier call cannot pass for one from this call.
		fReason = "";
		return connect_through_firewall(&fEndpoint, "127.0.0.1",
			(short)server.Port(), user, password, host, port, &fReason);
	}

	// Reads exactly length bytes through the endpoint.
	std::string ReadThrough(size_t length)
	{
		std::string data;
		char buffer[512];
		// One receive may bring only part of the data. An error or a closed connection ends the
		// loop early, and the shorter text then fails the comparison.
		while (data.size() < length) {
			int32 got = fEndpoint.Receive(buffer,
				std::min(sizeof(buffer), length - data.size()));
			if (got <= 0)
				break;
			data.append(buffer, got);
		}
		return data;
	}

	Watchdog fWatchdog;
	BNetEndpoint fEndpoint;
	BString fReason;
};

} // namespace


TEST_F(FirewallTest, WithoutUserNameNoPasswordIsOffered)
{
	// A null and an empty user name must behave alike: the password is given but not offered.
	const char* users[] = {NULL, ""};
	for (const char* user : users) {
		BNetEndpoint endpoint;
		endpoint.SetTimeout(5000000);
		// The payload leaves in the same write as the reply, so a handshake that read past the
		// reply would swallow its beginning.
		S server({S::Read(3), S::Write(bytes({5, 0})),
			S::Read(connect_request(kHost, kPort).size()),
			S::Write(connect_reply(0, 1) + "payload")});
		EXPECT_EQ(0,
			connect_through_firewall(&endpoint, "127.0.0.1",
				(short)server.Port(), user, "secret", kHost, kPort));
		char payload[7];
		ASSERT_EQ(7, endpoint.Receive(payload, sizeof(payload)));
		EXPECT_EQ("payload", std::string(payload, 7));
		endpoint.Send("ping", 4);
		// Received() waits for the client to close, so this has to come first.
		endpoint.Close();
		EXPECT_EQ(kOfferNone + connect_request(kHost, kPort) + "ping",
			server.Received())
			<< (user == NULL ? "null user" : "empty user");
	}
}


TEST_F(FirewallTest, SendsUserNameAndPasswordWhenAsked)
{
	struct Case {
		const char* what;
		std::string user;
		// When set, the call gets a null pointer, while the expected message is still built from
		// the empty password in the table.
		bool nullPassword;
		std::string password;
	} cases[] = {
		{"plain", "joe", false, "secret"},
		{"empty password ends in a zero length", "joe", false, ""},
		{"null password counts as empty", "joe", true, ""},
		{"both at the protocol's limit", std::string(255, 'u'), false,
			std::string(255, 'p')},
	};
	for (Case& c : cases) {
		BNetEndpoint endpoint;
		endpoint.SetTimeout(5000000);
		// The script reads exactly this many bytes before it answers. A shorter message from the
		// client would leave both sides waiting.
		std::string expectedAuth = auth_request(c.user, c.password);
		S server({S::Read(4), S::Write(bytes({5, 2})),
			S::Read(expectedAuth.size()), S::Write(bytes({1, 0})),
			S::Read(connect_request(kHost, kPort).size()),
			S::Write(connect_reply(0, 1))});
		EXPECT_EQ(0,
			connect_through_firewall(&endpoint, "127.0.0.1",
				(short)server.Port(), c.user.c_str(),
				c.nullPassword ? NULL : c.password.c_str(), kHost, kPort))
			<< c.what;
		endpoint.Close();
		EXPECT_EQ(kOfferWithPassword + expectedAuth
				+ connect_request(kHost, kPort),
			server.Received())
			<< c.what;
	}
	// Version, length, three letters and a zero length: 1 + 1 + 3 + 1.
	EXPECT_EQ(6u, auth_request("joe", "").size());
}


TEST_F(FirewallTest, ServerChoosingNoAuthenticationGetsNoPassword)
{
	// Any choice other than 2 and 255 goes straight on to the connect.
	for (int method : {0, 1, 0x80}) {
		BNetEndpoint endpoint;
		endpoint.SetTimeout(5000000);
		S server({S::Read(4), S::Write(bytes({5, method})),
			S::Read(connect_request(kHost, kPort).size()),
			S::Write(connect_reply(0, 1))});
		EXPECT_EQ(0,
			connect_through_firewall(&endpoint, "127.0.0.1",
				(short)server.Port(), "joe", "secret", kHost, kPort));
		endpoint.Close();
		// Although a password was offered, the connect request follows the offer directly, with no
		// user name or password between.
		EXPECT_EQ(kOfferWithPassword + connect_request(kHost, kPort),
			server.Received())
			<< "method " << method;
	}
}


TEST_F(FirewallTest, ConnectRequestCarriesTheNameAndPortInNetworkOrder)
{
	struct Case {
		std::string host;
		uint16 port;
		// The last two bytes of the request, written out by hand so that the port order does not
		// rest on the helper alone: 0x1f90 must arrive as 0x1f, 0x90.
		std::string tail;
	} cases[] = {
		{std::string(17, 'h'), 80, bytes({0, 80})},
		{"cddb.example.org", 0x1f90, bytes({0x1f, 0x90})},
		{std::string(255, 'h'), 65535, bytes({0xff, 0xff})},
	};
	for (const Case& c : cases) {
		BNetEndpoint endpoint;
		endpoint.SetTimeout(5000000);
		std::string request = connect_request(c.host, c.port);
		S server({S::Read(3), S::Write(bytes({5, 0})), S::Read(request.size()),
			S::Write(connect_reply(0, 1))});
		EXPECT_EQ(0,
			connect_through_firewall(&endpoint, "127.0.0.1",
				(short)server.Port(), NULL, NULL, c.host.c_str(), c.port));
		endpoint.Close();
		std::string received = server.Received();
		EXPECT_EQ(kOfferNone + request, received);
		// Five bytes stand before the host and two after it.
		EXPECT_EQ(7 + c.host.size(), request.size());
		EXPECT_EQ(c.tail, received.substr(received.size() - 2));
	}
}


TEST_F(FirewallTest, ReadsExactlyTheRestOfTheReplyForEachAddressType)
{
	// The first five bytes are common to these types; the fifth is the name's length for type 3
	// and part of the address otherwise. A name of 10 makes a reply of 4 + 1 + 10 + 2 = 17 bytes,
	// so 12 are left after the first five.
	struct Case {
		const char* what;
		std::string reply;
	} cases[] = {
		{"IPv4: 5 more bytes", connect_reply(0, 1)},
		{"domain name of 10: 12 more bytes", connect_reply(0, 3, 10)},
		{"domain name of 0: the port only", connect_reply(0, 3, 0)},
		{"domain name of 255: 257 more bytes", connect_reply(0, 3, 255)},
		{"IPv6: 17 more bytes", connect_reply(0, 4)},
	};
	for (const Case& c : cases) {
		BNetEndpoint endpoint;
		endpoint.SetTimeout(5000000);
		// The marker follows the reply directly. One byte read too few would put a reply byte in
		// front of it, one too many would cost its 'A'.
		S server({S::Read(3), S::Write(bytes({5, 0})),
			S::Read(connect_request(kHost, kPort).size()),
			S::Write(c.reply + "AFTER")});
		ASSERT_EQ(0,
			connect_through_firewall(&endpoint, "127.0.0.1",
				(short)server.Port(), NULL, NULL, kHost, kPort))
			<< c.what;
		char after[5];
		int32 got = 0;
		// The marker may arrive in pieces, so it is collected until five bytes are there.
		while (got < 5) {
			int32 result = endpoint.Receive(after + got, 5 - got);
			ASSERT_GT(result, 0) << c.what;
			got += result;
		}
		EXPECT_EQ("AFTER", std::string(after, 5)) << c.what;
	}
}


TEST_F(FirewallTest, ReplyOfAnUnknownAddressTypeIsRefused)
{
	// Where such a reply ends cannot be known: what follows its first five
	// bytes must not be taken for the destination's.
	for (int type : {0, 2, 5, 9, 255}) {
		BNetEndpoint endpoint;
		endpoint.SetTimeout(5000000);
		// The text behind the reply looks like a CDDB answer, which makes it easy to mistake for
		// one if the handshake went on.
		S server({S::Read(3), S::Write(bytes({5, 0})),
			S::Read(connect_request(kHost, kPort).size()),
			S::Write(bytes({5, 0, 0, type, 'a'}) + "200 rock 1a2b3c03 x\r\n")});
		BString reason;
		EXPECT_EQ(-1,
			connect_through_firewall(&endpoint, "127.0.0.1",
				(short)server.Port(), NULL, NULL, kHost, kPort, &reason))
			<< type;
		EXPECT_LT(endpoint.Socket(), 0) << type;
		// The reply code was 0, so the server refused nothing and there is no reason to pass on.
		EXPECT_STREQ("", reason.String()) << type;
	}
}


TEST_F(FirewallTest, RepliesArrivingOneByteAtATime)
{
	std::string auth = auth_request("joe", "secret");
	// The three replies come in single bytes, so the handshake must keep receiving until it has
	// the length it needs. The extra "data" shows that it also stops there.
	S server({S::Read(4), S::Trickle(bytes({5, 2})), S::Read(auth.size()),
		S::Trickle(bytes({1, 0})),
		S::Read(connect_request(kHost, kPort).size()),
		S::Trickle(connect_reply(0, 3, 12) + "data")});
	ASSERT_EQ(0, Connect(server, "joe", "secret")) << fReason.String();
	EXPECT_EQ("data", ReadThrough(4));
	fEndpoint.Close();
	EXPECT_EQ(kOfferWithPassword + auth + connect_request(kHost, kPort),
		server.Received());
}


TEST_F(FirewallTest, RefusedConnectClosesTheEndpointAndSaysWhy)
{
	// Codes 1 to 6 have texts of their own; 7, 8 and anything higher share "unknown error".
	struct Case {
		int rep;
		const char* text;
	} cases[] = {
		{1, "General SOCKS server failure"},
		{2, "Connection not allowed by ruleset"},
		{3, "Network unreachable"},
		{4, "Host unreachable"},
		{5, "Connection refused"},
		{6, "TTL expired"},
		{7, "unknown error"},
		{8, "unknown error"},
		{9, "unknown error"},
		{255, "unknown error"},
	};
	for (const Case& c : cases) {
		BNetEndpoint endpoint;
		endpoint.SetTimeout(5000000);
		S server({S::Read(3), S::Write(bytes({5, 0})),
			S::Read(connect_request(kHost, kPort).size()),
			S::Write(connect_reply(c.rep, 1))});
		BString reason;
		EXPECT_EQ(-1,
			connect_through_firewall(&endpoint, "127.0.0.1",
				(short)server.Port(), NULL, NULL, kHost, kPort, &reason));
		EXPECT_LT(endpoint.Socket(), 0) << "REP " << c.rep;
		// The text is checked by itself first, then as part of the reason, which must also name
		// the host and the port.
		EXPECT_STREQ(c.text, socks_refusal_text(c.rep));
		EXPECT_NE(nullptr, strstr(reason.String(), c.text)) << reason.String();
		EXPECT_NE(nullptr, strstr(reason.String(), "cddb.example.org:80"))
			<< reason.String();
		// No Close() is needed before this, because the refused call has closed the endpoint
		// itself.
		EXPECT_EQ(kOfferNone + connect_request(kHost, kPort),
			server.Received());
	}
}


TEST_F(FirewallTest, NoAcceptableMethodClosesTheEndpoint)
{
	// 255 is the server's answer that none of the offered methods will do.
	S server({S::Read(4), S::Write(bytes({5, 255}))});
	EXPECT_EQ(-1, Connect(server, "joe", "secret"));
	EXPECT_LT(fEndpoint.Socket(), 0);
	EXPECT_NE(nullptr, strstr(fReason.String(), "none of the offered"))
		<< fReason.String();
	// Nothing may follow the offer, above all not the password.
	EXPECT_EQ(kOfferWithPassword, server.Received());
}


TEST_F(FirewallTest, RefusedPasswordIsReportedWithoutIt)
{
	// Any status other than 0 is a refusal, not just 1.
	for (int status : {1, 0xff}) {
		BNetEndpoint endpoint;
		endpoint.SetTimeout(5000000);
		S server({S::Read(4), S::Write(bytes({5, 2})),
			S::Read(auth_request("joe", "hunter2").size()),
			S::Write(bytes({1, status}))});
		BString reason;
		EXPECT_EQ(-1,
			connect_through_firewall(&endpoint, "127.0.0.1",
				(short)server.Port(), "joe", "hunter2", kHost, kPort, &reason));
		EXPECT_NE(nullptr,
			strstr(reason.String(), "refused the user name \"joe\""))
			<< reason.String();
		EXPECT_EQ(nullptr, strstr(reason.String(), "hunter2"));
		// Ends the server's reading, so that Received() can return.
		endpoint.Close();
		EXPECT_EQ(kOfferWithPassword + auth_request("joe", "hunter2"),
			server.Received())
			<< "no connect request after a refusal";
	}
}


TEST_F(FirewallTest, ServerClosingAtEachStepFails)
{
	std::string request = connect_request(kHost, kPort);
	std::string auth = auth_request("joe", "pw");
	struct Case {
		const char* what;
		std::vector<S::Step> script;
		// True where the first five bytes of the connect reply had arrived before the end. False
		// means only that the state of the socket is not checked.
		bool closesEndpoint;
	} cases[] = {
		{"nothing at all", {S::Close()}, false},
		{"after the offer", {S::Read(4), S::Close()}, false},
		{"half a method choice", {S::Read(4), S::Write(bytes({5})), S::Close()},
			false},
		{"after the password",
			{S::Read(4), S::Write(bytes({5, 2})), S::Read(auth.size()),
				S::Close()},
			false},
		{"half a status",
			{S::Read(4), S::Write(bytes({5, 2})), S::Read(auth.size()),
				S::Write(bytes({1})), S::Close()},
			false},
		{"after the connect request",
			{S::Read(4), S::Write(bytes({5, 0})), S::Read(request.size()),
				S::Close()},
			false},
		{"three bytes of the reply",
			{S::Read(4), S::Write(bytes({5, 0})), S::Read(request.size()),
				S::Write(bytes({5, 0, 0})), S::Close()},
			false},
		{"IPv4 address cut short",
			{S::Read(4), S::Write(bytes({5, 0})), S::Read(request.size()),
				S::Write(connect_reply(0, 1).substr(0, 7)), S::Close()},
			true},
		{"long domain name cut short",
			{S::Read(4), S::Write(bytes({5, 0})), S::Read(request.size()),
				S::Write(connect_reply(0, 3, 255).substr(0, 100)), S::Close()},
			true},
		{"IPv6 port missing",
			{S::Read(4), S::Write(bytes({5, 0})), S::Read(request.size()),
				S::Write(connect_reply(0, 4).substr(0, 20)), S::Close()},
			true},
	};
	for (Case& c : cases) {
		BNetEndpoint endpoint;
		endpoint.SetTimeout(5000000);
		// The cut replies end inside their last part: 7 of 10 bytes for IPv4, 100 of 262 for the
		// long name, and 20 of 22 for IPv6, where just the port is missing.
		S server(c.script);
		BString reason;
		EXPECT_EQ(-1,
			connect_through_firewall(&endpoint, "127.0.0.1",
				(short)server.Port(), "joe", "pw", kHost, kPort, &reason))
			<< c.what;
		// No reply said no: there is no reason to tell.
		EXPECT_STREQ("", reason.String()) << c.what;
		if (c.closesEndpoint) {
			EXPECT_LT(endpoint.Socket(), 0) << c.what;
		}
	}
}


TEST_F(FirewallTest, SilentServerFailsAtTheTimeOut)
{
	// 0.2 seconds. The server reads the offer and then stays silent with the connection open, so
	// only the time-out can end the call.
	fEndpoint.SetTimeout(200000);
	S server({S::Read(3)});
	EXPECT_EQ(-1, Connect(server));
	EXPECT_STREQ("", fReason.String());
	fEndpoint.Close();
}


TEST_F(FirewallTest, TimeOutBoundsTheWholeHandshake)
{
	// Each byte comes well within the time-out, but all of them need four
	// times as long.
	fEndpoint.SetTimeout(300000);
	// Two bytes and ten bytes with 0.1 seconds after each take 1.2 seconds against a limit of 0.3.
	// A limit that started again with each receive would never be reached.
	S server({S::Read(3), S::Trickle(bytes({5, 0}), 100000),
		S::Read(connect_request(kHost, kPort).size()),
		S::Trickle(connect_reply(0, 1), 100000)});
	EXPECT_EQ(-1, Connect(server));
	EXPECT_STREQ("", fReason.String());
	EXPECT_EQ(300000, fEndpoint.Timeout())
		<< "the endpoint's own time-out is back";
	fEndpoint.Close();
}


TEST_F(FirewallTest, RefusesWhatTheProtocolCannotCarryBeforeConnecting)
{
	// One more than a length byte can hold: 256 would be sent as 0, and the text after it would be
	// read as something else.
	std::string tooLong(256, 'x');
	struct Case {
		const char* what;
		const char* user;
		const char* password;
		const char* host;
	} cases[] = {
		{"user name", tooLong.c_str(), "pw", kHost},
		{"password", "joe", tooLong.c_str(), kHost},
		{"host name", NULL, NULL, tooLong.c_str()},
	};
	for (const Case& c : cases) {
		// The script is empty because the call has to fail before it connects.
		S server({});
		BString reason;
		EXPECT_EQ(-1,
			connect_through_firewall(&fEndpoint, "127.0.0.1",
				(short)server.Port(), c.user, c.password, c.host, kPort,
				&reason))
			<< c.what;
		EXPECT_STREQ("", reason.String()) << c.what;
		EXPECT_FALSE(server.Accepted()) << c.what;
	}
}


TEST_F(FirewallTest, UnreachableFirewall)
{
	uint16 port;
	{
		// The server is destroyed at the end of this block, which leaves a port number with no
		// listener behind it.
		S server({S::Close()});
		port = server.Port();
	}
	BString reason;
	EXPECT_EQ(-1,
		connect_through_firewall(&fEndpoint, "127.0.0.1", (short)port, NULL,
			NULL, kHost, kPort, &reason));
	EXPECT_STREQ("", reason.String());
	// A null endpoint is answered with -1 as well. The reason is left out here, which is allowed.
	EXPECT_EQ(-1,
		connect_through_firewall(NULL, "127.0.0.1", (short)port, NULL, NULL,
			kHost, kPort));
}


TEST_F(FirewallTest, PortAbove32767ReachesTheServer)
{
	// Ports are stored in 16 signed bits; such a port arrives negative.
	S server({S::Read(3), S::Write(bytes({5, 0})),
		S::Read(connect_request(kHost, kPort).size()),
		S::Write(connect_reply(0, 1))});
	// The port is chosen by the system, so the case cannot be forced; with a low port there is
	// nothing to test.
	if (server.Port() <= 32767)
		GTEST_SKIP() << "the system handed out a low port";
	// As a signed 16-bit value, 40000 for example becomes 40000 - 65536 = -25536.
	EXPECT_LT((short)server.Port(), 0);
	EXPECT_EQ(0, Connect(server)) << fReason.String();
	fEndpoint.Close();
}


TEST_F(FirewallTest, PasswordIsNeverSentWithoutUserName)
{
	// A server that picks user name and password though they were not
	// offered gets both empty.
	std::string longPassword(600, 'p');
	// The second Read(3) is for the empty login: the version and two zero lengths. The password of
	// 600 bytes is over the protocol's limit, yet the call succeeds, because without a user name
	// it is not used at all.
	S server({S::Read(3), S::Write(bytes({5, 2})), S::Read(3),
		S::Write(bytes({1, 0})), S::Read(connect_request(kHost, kPort).size()),
		S::Write(connect_reply(0, 1))});
	EXPECT_EQ(0, Connect(server, "", longPassword.c_str())) << fReason.String();
	fEndpoint.Close();
	EXPECT_EQ(kOfferNone + auth_request("", "") + connect_request(kHost, kPort),
		server.Received());
}
