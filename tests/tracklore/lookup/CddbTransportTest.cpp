// The CDDB transport: the request bytes, every failure, answers in pieces,
// cut and withheld answers, and the HTTP proxy route, against the project's
// CDDB server and a real tinyproxy.

#include <arpa/inet.h>
#include <ctype.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "HttpProxy.h"
#include "LookupFixture.h"
#include "host/HostFaults.h"


namespace {

// The same disc as the record that SetUp() adds: id 1a2b3c03, 3 tracks, their start offsets 150,
// 18000 and 36000, and a length of 678 seconds.
const char* const kExampleQuery = "cddb query 1a2b3c03 3 150 18000 36000 678";
// Put into fReply before a command, so that a reply the transport never wrote can be told from one
// it emptied or filled.
const char* const kUntouched = "untouched";
const char* const kHostForms = "CDDB Host is none of HOST, http://HOST[:PORT] "
							   "and https://HOST[:PORT]!\n";


// Gives the machine's name as the requests carry it in their hello parameter, so that the tests
// can build the exact bytes they expect.
std::string
this_host()
{
	char name[64] = {};
	// One byte less than the zeroed buffer is offered, so the name stays terminated even when
	// gethostname() has to cut it.
	gethostname(name, sizeof(name) - 1);
	return name;
}


// True for names whose characters go into a request unencoded. Tests that build the expected
// request from the raw host name skip when this is false; an empty name counts as not plain.
bool
plain_name(const std::string& name)
{
	for (char c : name) {
		// isalnum() is undefined for negative values other than EOF, and a plain char above 127
		// may be negative, hence the cast.
		if (!isalnum((unsigned char)c) && c != '-' && c != '.' && c != '_')
			return false;
	}
	return !name.empty();
}


// A loopback address of this process's own on which port 80 is free: the
// CDDB servers of a test take the low fourth bytes of the same range.
std::string
own_port80_address()
{
	// The process id picks the second and third bytes, so test processes running side by side get
	// different addresses. Id 1234 gives 1 + 234 = 235 and 4. The pattern repeats after 250 * 256
	// = 64000 ids.
	int pid = getpid();
	return "127." + std::to_string(1 + pid % 250) + "."
		+ std::to_string((pid / 250) % 256) + ".254";
}


// A peer on loopback that answers one connection with the given bytes and
// then keeps it open, unanswered, until the client closes it. It listens
// on the address and port given, or on a free port of 127.0.0.1.
class SilentPeer {
public:
	// The socket is bound and listening before the thread starts, so a client may connect as soon
	// as the constructor returns, even if accept() has not been reached yet.
	SilentPeer(const std::string& answer, const std::string& host = "127.0.0.1",
		int port = 0)
	{
		fListener = socket(AF_INET, SOCK_STREAM, 0);
		int on = 1;
		// Without this, binding a fixed port again can fail while connections of an earlier run
		// still linger in TIME_WAIT.
		setsockopt(fListener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
		sockaddr_in address = {};
		address.sin_family = AF_INET;
		address.sin_port = htons(port);
		inet_pton(AF_INET, host.c_str(), &address.sin_addr);
		socklen_t size = sizeof(address);
		// With port 0 the system picks a free port, and getsockname() reads back which. If any of
		// the three calls fails, fPort stays 0, which the tests check before they use the peer.
		if (bind(fListener, (sockaddr*)&address, size) == 0
			&& listen(fListener, 1) == 0
			&& getsockname(fListener, (sockaddr*)&address, &size) == 0) {
			fPort = ntohs(address.sin_port);
		}
		// The answer is captured by value: the parameter is a reference that may be gone before
		// the thread comes to send it.
		fThread = std::thread([this, answer]() {
			int connection = accept(fListener, nullptr, nullptr);
			// Reached when the peer is destroyed without a client ever having connected, or when
			// the listener could not be set up.
			if (connection < 0)
				return;
			std::string request;
			char buffer[4096];
			ssize_t count;
			// The blank line that ends the request's header block may arrive split over two reads,
			// so the search runs over everything collected so far. A client that closes early ends
			// the loop too.
			while (request.find("\r\n\r\n") == std::string::npos
				&& (count = recv(connection, buffer, sizeof(buffer), 0)) > 0) {
				request.append(buffer, count);
			}
			// If the client is already gone, MSG_NOSIGNAL turns the SIGPIPE that would end the
			// test process into an ordinary error.
			send(connection, answer.data(), answer.size(), MSG_NOSIGNAL);
			// Blocks until the client closes its end. This is what keeps the connection open and
			// silent after the answer.
			while (recv(connection, buffer, sizeof(buffer), 0) > 0)
				;
			close(connection);
		});
	}

	~SilentPeer()
	{
		// The order matters: shutdown() wakes a thread still waiting in accept(), join() waits for
		// it, and only then is the descriptor closed, so its number cannot be reused under the
		// running thread. An accepted connection is not affected, so join() lasts until the client
		// has closed it.
		shutdown(fListener, SHUT_RDWR);
		fThread.join();
		close(fListener);
	}

	int Port() const { return fPort; }

private:
	int fListener = -1;
	int fPort = 0;
	std::thread fThread;
};


// Adds one known disc and a fixed user name to the lookup fixture. The server is not started here:
// each test that needs one starts it itself, because the mode, and once the port, differ.
class CddbTransportTest : public LookupTest {
protected:
	void SetUp() override
	{
		LookupTest::SetUp();
		// The user name goes into every hello parameter, so it must not depend on who runs the
		// tests.
		fEnvironment.Set("USER", "joe");
		strcpy(fReply, kUntouched);
		AddRecord("rock", "1a2b3c03",
			xmcd_record("1a2b3c03", "Artist / Album", {"One", "Two", "Three"}));
	}

	// Copies the command into a writable buffer of the size the transport works with, sends it and
	// reduces the status to 0 or -1. The answer lands in fReply, which is not reset here, so a
	// test that checks for an unwritten reply must fill in kUntouched again first.
	int32 Send(const char* command)
	{
		char buffer[kCommandSize];
		snprintf(buffer, sizeof(buffer), "%s", command);
		return Looper()->SendCddbCommand(buffer, fReply).Succeeded() ? 0 : -1;
	}

	// Turns the firewall on and leaves it on; a test that goes back to the direct route must clear
	// kUseFirewallKey itself. The port setting has 16 signed bits, so 40000 is stored as -25536.
	void UseProxy(const std::string& host, int port)
	{
		fSettings->SetBool(kUseFirewallKey, true);
		fSettings->SetInt32(kFirewallTypeKey, kHttpProxyFirewall);
		fSettings->SetString(kFirewallHostKey, host.c_str());
		fSettings->SetInt16(kFirewallPortKey, (int16)port);
	}

	// The extra byte leaves room for the terminating NUL after an answer that fills the whole
	// buffer.
	char fReply[kReplySize + 1];
};

} // namespace


// ReadLine() drops the LF but keeps a CR before it: "abc\r\ndef" gives "abc\r" and position 5, the
// "d". A last line without LF is still a line, and the position is then that of the terminator.
TEST(CddbReadLineTest, CopiesOneLineAndAnswersWhereTheNextBegins)
{
	struct {
		const char* text;
		const char* line;
		int next; // offset of the answer, -1 for "no line"
	} cases[] = {
		{"abc\r\ndef", "abc\r", 5},
		{"abc", "abc", 3},
		{"\nabc", "", -1},
		{"", "", -1},
		{"a\n\n", "a", 2},
	};
	for (const auto& test : cases) {
		char line[kLineSize];
		strcpy(line, "garbage");
		const char* next = CDDBLooper::ReadLine(test.text, line);
		EXPECT_STREQ(line, test.line) << test.text;
		// "No line" is told by returning the line buffer itself, emptied. An empty line that ends
		// in a bare LF looks the same as the end of the text, as "\nabc" shows.
		if (test.next < 0)
			EXPECT_EQ(next, line) << test.text;
		else
			EXPECT_EQ(next, test.text + test.next) << test.text;
	}
}


// The part that does not fit is skipped rather than handed out as a further line, so the caller
// stays in step with the line ends of the text.
TEST(CddbReadLineTest, CutsALongLineButAnswersThePositionAfterIt)
{
	std::string text(5000, 'x');
	text += "\nnext";
	char line[kLineSize];
	const char* next = CDDBLooper::ReadLine(text.c_str(), line);
	EXPECT_EQ(strlen(line), (size_t)kLineSize - 1);
	EXPECT_STREQ(next, "next");
}


// The header block ends at the first line that holds nothing but a CR. When no such line is found
// the result is empty, so header text is never mistaken for an answer.
TEST(CddbStripProxyOutputTest, KeepsWhatFollowsTheHeaderBlock)
{
	struct {
		std::string answer;
		std::string kept;
	} cases[] = {
		{"HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n"
		 "200 rock 1a2b3c03 Some / Title",
			"200 rock 1a2b3c03 Some / Title"},
		// Header lines in bare LF end in a blank line without CR.
		{"HTTP/1.0 200 OK\nContent-Type: text/plain\n\n200 rock", ""},
		// No blank line at all.
		{"HTTP/1.0 200 OK\r\nServer: x\r\n", ""},
		{"", ""},
		{"\r\n210 rock", "210 rock"},
		// A header line longer than a line buffer is passed over whole.
		{"HTTP/1.0 200 OK\r\nX-Long: " + std::string(5000, 'y')
				+ "\r\n\r\nbody",
			"body"},
	};
	for (const auto& test : cases) {
		// StripProxyOutput() works in place on a terminated string, so it gets a writable copy,
		// and the NUL has to be added by hand.
		std::vector<char> reply(test.answer.begin(), test.answer.end());
		reply.push_back('\0');
		CDDBLooper::StripProxyOutput(reply.data());
		EXPECT_STREQ(reply.data(), test.kept.c_str()) << test.answer;
	}
}


TEST_F(CddbTransportTest, SendsTheExampleRequestByteForByte)
{
	Watchdog watchdog(60);
	std::string host = this_host();
	// A character that has to be encoded would make the expected text below differ from a correct
	// request.
	if (!plain_name(host))
		GTEST_SKIP() << "host name " << host << " would be encoded";
	StartServer();

	ASSERT_EQ(Send(kExampleQuery), 0);
	EXPECT_EQ(Server().Requests(),
		"GET /~cddb/cddb.cgi?cmd=cddb+query+1a2b3c03+3"
		"+150+18000+36000+678&hello=joe+"
			+ host + "+Tracklore+2.0&proto=6 HTTP/1.0\r\nHost: "
			+ Server().Address() + "\r\nUser-Agent: Tracklore/2.0\r\n\r\n");
	// rfind() with position 0 can match only at the start, so this checks how the reply begins
	// without searching the rest. The same idiom is used further down.
	EXPECT_EQ(std::string(fReply).rfind("200 rock 1a2b3c03 Artist / Album", 0),
		0u)
		<< fReply;
}


// Characters with a meaning in a query string must arrive as data: "&" becomes %26, "#" %23, "+"
// %2B and a tab %09, while a blank becomes "+". A USER that is unset or empty is sent as
// "unknown".
TEST_F(CddbTransportTest, EncodesWhatWouldChangeTheRequest)
{
	Watchdog watchdog(60);
	StartServer();
	struct {
		const char* user; // NULL: unset
		const char* command;
		const char* cmd;
		const char* hello;
	} cases[] = {
		{"joe", "cddb read ro&ck%#+= 1a2b3c03",
			"cmd=cddb+read+ro%26ck%25%23%2B%3D+1a2b3c03&", "&hello=joe+"},
		{NULL, "cddb read rock 1a2b3c03", "cmd=cddb+read+rock+1a2b3c03&",
			"&hello=unknown+"},
		{"", "cddb read rock 1a2b3c03", "cmd=cddb+read+rock+1a2b3c03&",
			"&hello=unknown+"},
		{"joe smith&proto=6", "cddb read rock\t1a2b3c03",
			"cmd=cddb+read+rock%091a2b3c03&", "&hello=joe+smith%26proto%3D6+"},
	};
	for (const auto& test : cases) {
		if (test.user == NULL)
			fEnvironment.Unset("USER");
		else
			fEnvironment.Set("USER", test.user);
		Server().ClearRequests();
		// The result is not checked, since the first row asks for a category that was never
		// recorded; only the request counts.
		Send(test.command);
		std::string request = Server().Requests();
		EXPECT_NE(request.find(test.cmd), std::string::npos) << request;
		EXPECT_NE(request.find(test.hello), std::string::npos) << request;
		EXPECT_NE(request.find("&proto=6 HTTP/1.0\r\n"), std::string::npos)
			<< request;
	}
}


// These failures come before any request is sent: the reply stays untouched and one console line
// gives the reason. That differs from a server that accepts and then says nothing, where kNoAnswer
// is put into the reply.
TEST_F(CddbTransportTest, FailsWithoutAnswerLeavingTheReply)
{
	Watchdog watchdog(60);
	StartServer();
	struct {
		const char* name;
		// Names under .invalid are reserved and never resolve, so the row for an unknown host does
		// not depend on the network.
		std::string host;
		bool useFirewall;
		int32 firewallType;
		const char* printed;
	} cases[] = {
		{"no server name", "", false, 0, "CCDB hostname not set!\n"},
		{"nobody listening", "127.254.254.254", false, 0,
			"Connection to CDDB server failed!\n"},
		{"unknown host", "no-such-host.invalid", false, 0,
			"Connection to CDDB server failed!\n"},
		{"firewall of no type", Server().Address(), true, 0,
			"Connection to CDDB server failed!\n"},
		{"blank in the name", "cddb host", false, 0, kHostForms},
		{"control character", Server().Address() + "\r", false, 0, kHostForms},
		{"path", Server().Address() + "/x", false, 0, kHostForms},
		{"query", Server().Address() + "?cmd=x", false, 0, kHostForms},
		{"fragment", Server().Address() + "#x", false, 0, kHostForms},
		{"user part", "user@" + Server().Address(), false, 0, kHostForms},
		{"https with nothing after it", "https://", false, 0, kHostForms},
		{"https with a path", "https://" + Server().Address() + "/cddb", false,
			0, kHostForms},
	};
	for (const auto& test : cases) {
		// The console text grows through all rows; remembering what was there lets each row
		// compare only its own output.
		std::string before = ConsoleText();
		fSettings->SetString(kCddbHostKey, test.host.c_str());
		fSettings->SetBool(kUseFirewallKey, test.useFirewall);
		fSettings->SetInt32(kFirewallTypeKey, test.firewallType);
		strcpy(fReply, kUntouched);

		EXPECT_EQ(Send(kExampleQuery), -1) << test.name;
		EXPECT_STREQ(fReply, kUntouched) << test.name;
		EXPECT_EQ(ConsoleText().substr(before.size()), test.printed)
			<< test.name;
	}
	// The server was running throughout, so an empty log proves that the rows built on its address
	// were stopped before they reached it.
	EXPECT_EQ(Server().Requests(), "");
}


TEST_F(CddbTransportTest, SaysNothingOfTheFirewallWhenItDidNotRefuse)
{
	Watchdog watchdog(60);
	StartServer("hang");
	// The time-out is in microseconds, so this is 0.3 seconds. It keeps the row with the silent
	// peer short.
	set_cddb_timeout(300000);
	fSettings->SetBool(kUseFirewallKey, true);
	fSettings->SetInt32(kFirewallTypeKey, kSocksFirewall);
	// The refusals with their reasons are the real servers' (SocksLookupTest);
	// nobody listening and a peer that never answers give no reason.
	struct {
		const char* name;
		std::string host;
		int port;
		std::string printed;
	} cases[] = {
		{"nobody listening", "127.254.254.254", 1080,
			"Connection to CDDB server failed!\n"},
		{"no answer in time", Server().Address(), 80,
			"Connection to CDDB server failed!\n"},
	};
	// The second row uses the hanging CDDB server as the firewall: it accepts the connection on
	// port 80 but never answers the SOCKS greeting.
	for (const auto& test : cases) {
		fSettings->SetString(kFirewallHostKey, test.host.c_str());
		fSettings->SetInt16(kFirewallPortKey, (int16)test.port);
		std::string before = ConsoleText();
		EXPECT_EQ(Send(kExampleQuery), -1) << test.name;
		EXPECT_EQ(ConsoleText().substr(before.size()), test.printed)
			<< test.name;
	}
}


// Whether the server closes at once or stays silent until the time-out, the command fails with
// kNoAnswer in the reply and nothing on the console, because the connection itself was made.
TEST_F(CddbTransportTest, AnswersNoAnswerWhenNothingCame)
{
	Watchdog watchdog(60);
	StartServer();
	set_cddb_timeout(300000);
	for (const char* mode : {"close", "hang"}) {
		Server().SetMode(mode);
		strcpy(fReply, kUntouched);
		EXPECT_EQ(Send(kExampleQuery), -1) << mode;
		EXPECT_STREQ(fReply, kNoAnswer) << mode;
	}
	EXPECT_EQ(ConsoleText(), "");
}


TEST_F(CddbTransportTest, ReceivesUntilTheServerCloses)
{
	Watchdog watchdog(60);
	StartServer();
	ASSERT_EQ(Send(kExampleQuery), 0);
	// The undisturbed answer is the reference: the same answer sent in pieces must be put together
	// to exactly this.
	std::string whole = fReply;

	Server().SetMode("pieces=50");
	strcpy(fReply, kUntouched);
	ASSERT_EQ(Send(kExampleQuery), 0);
	EXPECT_EQ(fReply, whole);
	EXPECT_EQ(ConsoleText(), "");
}


// The limit is exact: 4096 bytes pass without a word, while from 4097 on the rest is dropped with
// a message. A cut answer still counts as a success.
TEST_F(CddbTransportTest, KeepsTheFirst4096BytesAndSaysWhenItCut)
{
	Watchdog watchdog(60);
	StartServer();
	struct {
		int size;
		bool cut;
	} cases[] = {{4096, false}, {4097, true}, {10000, true}};
	for (const auto& test : cases) {
		std::string answer = "200 rock 1a2b3c03 x\r\n";
		// Pads the answer to the exact size: the status line has 21 bytes, so 4096 takes 4075
		// filler bytes, and for 4097 the last "z" is the one lost.
		answer += std::string(test.size - answer.size(), 'z');
		std::string file = fEnvironment.Path(
			"answer" + std::to_string(test.size));
		write_file(file, answer);
		Server().SetMode("verbatim=" + file);

		std::string before = ConsoleText();
		ASSERT_EQ(Send(kExampleQuery), 0) << test.size;
		EXPECT_EQ(std::string(fReply), answer.substr(0, 4096)) << test.size;
		EXPECT_EQ(ConsoleText().substr(before.size()),
			test.cut ? "CDDB answer cut after 4096 bytes!\n" : "")
			<< test.size;
	}
}


TEST_F(CddbTransportTest, TakesAFullAnswerFromAPeerThatStaysConnected)
{
	// The buffer is full: that is the answer, whether or not the peer goes
	// on to close the connection, and the exchange does not wait for the
	// time-out to learn that nothing more comes. The watchdog is shorter
	// than the time-out.
	Watchdog watchdog(10);
	// If the time-out were 10 seconds or less, an exchange that wrongly waited for it could end
	// before the watchdog fires and go unnoticed.
	ASSERT_GT(cddb_timeout(), 10000000);
	const std::string head = "HTTP/1.0 200 OK\r\n\r\n";
	const std::string status = "200 rock 1a2b3c03 x\r\n";
	struct {
		const char* route;
		bool proxy;
	} cases[] = {{"direct", false}, {"HTTP proxy", true}};
	for (const auto& test : cases) {
		// The proxy's header block shares the buffer with the text. Its 19 bytes are taken off the
		// filler, so both routes send exactly 4096 bytes: 4075 filler bytes directly, 4056 through
		// the proxy.
		std::string text = status
			+ std::string(4096 - status.size() - (test.proxy ? head.size() : 0),
				'z');
		if (test.proxy) {
			// The peer lives only in this branch. Its destructor waits for the client to close, so
			// the test also hangs, and the watchdog fires, if the transport leaves the connection
			// open.
			SilentPeer peer(head + text);
			ASSERT_NE(peer.Port(), 0);
			fSettings->SetString(kCddbHostKey, "cddb.example.org");
			UseProxy("127.0.0.1", peer.Port());
			EXPECT_EQ(Send(kExampleQuery), 0) << test.route;
		} else {
			// The direct route asks port 80.
			SilentPeer peer(text, own_port80_address(), 80);
			// Port 0 here means that port 80 could not be bound, for instance because the process
			// lacks the right to use low ports.
			ASSERT_NE(peer.Port(), 0);
			fSettings->SetString(kCddbHostKey, own_port80_address().c_str());
			EXPECT_EQ(Send(kExampleQuery), 0) << test.route;
		}
		EXPECT_EQ(std::string(fReply), text) << test.route;
	}
	EXPECT_EQ(ConsoleText(), "");
}


TEST_F(CddbTransportTest, TakesTheAnswerOfAServerThatResets)
{
	Watchdog watchdog(60);
	StartServer();
	// Both answers are recorded from undisturbed exchanges first; the rows below must yield the
	// same bytes although the connection ends in a reset.
	ASSERT_EQ(Send(kExampleQuery), 0);
	const std::string query = fReply;
	ASSERT_EQ(Send("cddb read rock 1a2b3c03"), 0);
	const std::string read = fReply;

	// A reset after the answer ends it as a close does; before any byte
	// it is no answer.
	struct {
		const char* mode;
		bool proxy;
		const char* command;
		int32 result;
		std::string reply;
	} cases[] = {
		{"reset", false, kExampleQuery, 0, query},
		{"reset", false, "cddb read rock 1a2b3c03", 0, read},
		{"pieces=50,reset", false, "cddb read rock 1a2b3c03", 0, read},
		{"reset", true, "cddb read rock 1a2b3c03", 0, read},
		{"pieces=50,reset", true, kExampleQuery, 0, query},
		{"close,reset", false, kExampleQuery, -1, kNoAnswer},
		{"close,reset", true, kExampleQuery, -1, kNoAnswer},
	};
	for (const auto& test : cases) {
		SCOPED_TRACE(std::string(test.mode) + (test.proxy ? " / proxy" : ""));
		// The CDDB server takes the proxy form itself.
		fSettings->SetBool(kUseFirewallKey, false);
		// UseProxy() leaves the firewall on, so it is cleared before every row and turned on again
		// just for those that take the proxy route.
		if (test.proxy)
			UseProxy(Server().Address(), Server().Port());
		Server().SetMode(test.mode);
		strcpy(fReply, kUntouched);
		EXPECT_EQ(Send(test.command), test.result);
		EXPECT_EQ(std::string(fReply), test.reply);
	}
	EXPECT_EQ(ConsoleText(), "");
}


TEST_F(CddbTransportTest, ASendThatFailsIsNoAnswer)
{
	Watchdog watchdog(60);
	StartServer();
	// Nothing reaches the server, which waits for a request that does not
	// come; the exchange ends at the time-out with nothing received.
	set_cddb_timeout(300000);
	// Makes the send report a connection reset although the connection was made. The call after
	// the exchange takes the fault back, so that it does not reach other sends.
	host_fail(kHostSocketSend, 1, B_POSIX_ECONNRESET);
	EXPECT_EQ(Send(kExampleQuery), -1);
	host_fail(kHostSocketSend, 0, B_OK);
	EXPECT_STREQ(fReply, kNoAnswer);
	EXPECT_EQ(ConsoleText(), "");
}


// A status line needs a code of exactly three digits: "4077 Odd" is none, so that answer passes
// without a message. The reason phrase may be missing, and 204 with an empty body is a success.
TEST_F(CddbTransportTest, NamesTheStatusOfAProxyThatRefused)
{
	Watchdog watchdog(60);
	StartServer();
	// The CDDB server plays the proxy with canned answers.
	UseProxy(Server().Address(), Server().Port());
	const std::string page = "<html><body>refused</body></html>\r\n";
	struct {
		std::string answer;
		std::string printed;
	} cases[] = {
		{"HTTP/1.0 407 Proxy Authentication Required\r\n"
		 "Proxy-Authenticate: Basic realm=\"proxy\"\r\n\r\n"
				+ page,
			"HTTP proxy answered 407 Proxy Authentication Required\n"},
		{"HTTP/1.1 502 Bad Gateway\r\n\r\n" + page,
			"HTTP proxy answered 502 Bad Gateway\n"},
		{"HTTP/1.0 500\r\n\r\n" + page, "HTTP proxy answered 500\n"},
		{"HTTP/1.0 200 OK\r\n\r\n200 rock 1a2b3c03 Artist / Album\r\n", ""},
		{"HTTP/1.0 204 No Content\r\n\r\n", ""},
		// Not a status line: nothing to name.
		{"HTTP/1.0 4077 Odd\r\n\r\n" + page, ""},
		{"200 rock 1a2b3c03 Artist / Album\r\n", ""},
	};
	int count = 0;
	for (const auto& test : cases) {
		std::string file = fEnvironment.Path("proxy" + std::to_string(count++));
		write_file(file, test.answer);
		Server().SetMode("verbatim=" + file);
		// Rows that expect no message are the ones that must succeed, so the printed text also
		// decides the expected result.
		std::string before = ConsoleText();
		// A refusal is never read as CDDB text.
		EXPECT_EQ(Send(kExampleQuery), test.printed.empty() ? 0 : -1)
			<< test.answer;
		EXPECT_EQ(ConsoleText().substr(before.size()), test.printed)
			<< test.answer;
	}
}


// An answer that breaks off is reported as a failed connection, and the part received is not
// handed out. With no byte at all the outcome would be kNoAnswer and a silent console.
TEST_F(CddbTransportTest, FailsWhenTheAnswerStopsMidway)
{
	Watchdog watchdog(60);
	// The first piece arrives, the second only after the time-out.
	StartServer("pieces=300");
	set_cddb_timeout(700000);
	EXPECT_EQ(Send(kExampleQuery), -1);
	EXPECT_STREQ(fReply, kUntouched);
	EXPECT_EQ(ConsoleText(), "Connection to CDDB server failed!\n");
}


TEST_F(CddbTransportTest, SpeaksTheProxyFormAndDropsTheHeaderBlock)
{
	Watchdog watchdog(60);
	std::string host = this_host();
	if (!plain_name(host))
		GTEST_SKIP() << "host name " << host << " would be encoded";
	// The CDDB server takes the proxy form itself, so its log shows exactly
	// what a proxy receives; a port above 32767 is stored negative.
	fServer.reset(new CddbServer(Database()));
	ASSERT_TRUE(fServer->Start("normal", 40000)) << fServer->Error();
	// The name is not looked up on this route: it only appears in the request, with ":80" in the
	// request line and without a port in the Host header.
	fSettings->SetString(kCddbHostKey, "cddb.example.org");
	UseProxy(Server().Address(), 40000);

	ASSERT_EQ(Send(kExampleQuery), 0);
	EXPECT_EQ(Server().Requests(),
		"GET http://cddb.example.org:80/~cddb/cddb.cgi"
		"?cmd=cddb+query+1a2b3c03+3+150+18000+36000+678&hello=joe+"
			+ host
			+ "+Tracklore+2.0&proto=6 HTTP/1.0\r\n"
			  "Host: cddb.example.org\r\nUser-Agent: Tracklore/2.0\r\n\r\n");
	EXPECT_EQ(std::string(fReply).rfind("200 rock 1a2b3c03 Artist / Album", 0),
		0u)
		<< fReply;
}


TEST_F(CddbTransportTest, LooksUpThroughTinyproxy)
{
	Watchdog watchdog(60);
	StartServer();
	HttpProxy proxy;
	ASSERT_TRUE(proxy.Start()) << proxy.Error();
	UseProxy(proxy.Address(), proxy.Port());

	// Repeated: the proxy writes its header block and the text apart.
	for (int i = 0; i < 20; i++) {
		strcpy(fReply, kUntouched);
		ASSERT_EQ(Send(kExampleQuery), 0) << proxy.Output();
		ASSERT_EQ(std::string(fReply).rfind("200 rock 1a2b3c03 Artist / Album",
					  0),
			0u)
			<< fReply;
	}
	ASSERT_EQ(Send("cddb read rock 1a2b3c03"), 0);
	EXPECT_EQ(std::string(fReply).rfind("210 rock 1a2b3c03", 0), 0u) << fReply;
	// Track titles count from 0, so TTITLE2 is the third and last. Finding it together with the
	// closing "." line shows that the answer arrived to its end.
	EXPECT_NE(std::string(fReply).find(
				  "TTITLE2=Three\r\nEXTD=\r\nPLAYORDER=\r\n.\r\n"),
		std::string::npos);

	// An unreachable CDDB server: the console says that the proxy refused,
	// and its error page is not taken for an answer.
	EXPECT_EQ(ConsoleText(), "");
	// With the CDDB server gone the proxy answers with an error page of its own. Only the leading
	// 5 of the status is checked, as the exact code is the proxy's choice.
	Server().Stop();
	strcpy(fReply, kUntouched);
	ASSERT_EQ(Send(kExampleQuery), -1);
	EXPECT_STREQ(fReply, kUntouched);
	EXPECT_EQ(ConsoleText().rfind("HTTP proxy answered 5", 0), 0u)
		<< ConsoleText();
}


// The address is split at the "@" into the user and host words of the greeting. One that is not of
// that form is no reason to fail: the command still succeeds with the user and host names, and the
// console says so. The row with a line break shows that no header line can be slipped into the
// request.
TEST_F(CddbTransportTest, GreetsWithTheEmailAddressWhenOneIsSet)
{
	Watchdog watchdog(60);
	std::string host = this_host();
	if (!plain_name(host))
		GTEST_SKIP() << "host name " << host << " would be encoded";
	StartServer();
	const std::string unchanged = "hello=joe+" + host + "+Tracklore+2.0&";
	const std::string refused = "CDDB e-mail address is not of the form "
								"local@domain: the user and host names go "
								"instead.\n";
	struct {
		const char* email;
		std::string hello;
		std::string printed;
	} cases[] = {
		{"", unchanged, ""},
		{"jo.e@host.example", "hello=jo.e+host.example+Tracklore+2.0&", ""},
		// What would end the parameter or start another is encoded.
		{"a&proto=1%@x.org", "hello=a%26proto%3D1%25+x.org+Tracklore+2.0&", ""},
		{"joe smith@x.org", unchanged, refused},
		{"joe", unchanged, refused},
		{"joe@x.org\r\nHost: evil", unchanged, refused},
	};
	for (const auto& test : cases) {
		fSettings->SetString(kCddbEmailKey, test.email);
		Server().ClearRequests();
		std::string before = ConsoleText();
		ASSERT_EQ(Send(kExampleQuery), 0) << test.email;
		std::string request = Server().Requests();
		// The text on both sides of the greeting is matched too, so a value that added a parameter
		// of its own would not be found here.
		EXPECT_NE(request.find("&" + test.hello + "proto=6 HTTP/1.0\r\n"),
			std::string::npos)
			<< request;
		EXPECT_EQ(ConsoleText().substr(before.size()), test.printed)
			<< test.email;
	}
}


// An HTTP status other than success makes the command fail and leaves the reply alone. A redirect
// names the new server as a CDDB Host setting would: the path is dropped, and so is port 443 under
// https. If Location is missing or names no server, the plain status is printed instead.
TEST_F(CddbTransportTest, SaysTheServersHttpStatusAndReadsNoTextInIt)
{
	Watchdog watchdog(60);
	StartServer();
	// The error page contains what looks like a CDDB answer, so a transport that searched the body
	// for one would be caught.
	const std::string
		page = "<html><body>200 rock 1a2b3c03 x</body></html>\r\n";
	const std::string text = "200 rock 1a2b3c03 Artist / Album\r\n";
	struct {
		const char* name;
		// On the proxy route a Via header marks a status as passed on from the CDDB server;
		// without it the status is the proxy's own, and the message names the proxy.
		bool proxy;
		std::string answer;
		std::string printed; // "" for an answer that is taken
		std::string reply;
	} cases[] = {
		{"too many", false,
			"HTTP/1.1 429 Too Many Requests\r\nRetry-After: 60\r\n\r\n" + page,
			"CDDB server answered 429 Too Many Requests\n", ""},
		{"moved", false,
			"HTTP/1.1 301 Moved Permanently\r\nLocation: "
			"https://cddb.example.org:8443/~cddb/cddb.cgi\r\n\r\n"
				+ page,
			"CDDB server moved to https://cddb.example.org:8443: set that "
			"as the CDDB Host\n",
			""},
		{"moved to the default port", false,
			"HTTP/1.0 308 Permanent Redirect\r\nlocation:  "
			"HTTPS://cddb.example.org:443/ \r\n\r\n",
			"CDDB server moved to https://cddb.example.org: set that as the "
			"CDDB Host\n",
			""},
		{"moved to no server", false,
			"HTTP/1.0 302 Found\r\nLocation: /elsewhere\r\n\r\n" + page,
			"CDDB server answered 302 Found\n", ""},
		{"moved without saying where", false,
			"HTTP/1.0 307 Temporary Redirect\r\n\r\n",
			"CDDB server answered 307 Temporary Redirect\n", ""},
		{"unavailable", false,
			"HTTP/1.0 503 Service Unavailable\r\n\r\n" + page,
			"CDDB server answered 503 Service Unavailable\n", ""},
		{"no reason phrase", false, "HTTP/1.0 404\r\n\r\n" + page,
			"CDDB server answered 404\n", ""},
		{"control characters in the reason", false,
			"HTTP/1.0 500 Bad\x1b[2J\r\n\r\n",
			"CDDB server answered 500 Bad?[2J\n", ""},
		{"header block beyond the buffer", false,
			"HTTP/1.0 200 OK\r\nX-Filler: " + std::string(5000, 'y')
				+ "\r\n\r\n" + text,
			"CDDB server's header block is larger than 4096 bytes!\n", ""},
		{"success", false,
			"HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n" + text, "",
			text},
		{"bare CDDB text", false, text, "", text},
		// Passed on by the proxy, which says so with Via: the server's.
		{"relayed by a proxy", true,
			"HTTP/1.0 503 Service Unavailable\r\nVia: 1.1 tinyproxy\r\n\r\n"
				+ page,
			"CDDB server answered 503 Service Unavailable\n", ""},
		{"the proxy's own", true, "HTTP/1.0 503 Service Unavailable\r\n\r\n",
			"HTTP proxy answered 503 Service Unavailable\n", ""},
	};
	int count = 0;
	for (const auto& test : cases) {
		std::string file = fEnvironment.Path(
			"status" + std::to_string(count++));
		write_file(file, test.answer);
		Server().SetMode("verbatim=" + file);
		// The proxy rows turn the firewall on, so each row starts from the direct route again.
		fSettings->SetBool(kUseFirewallKey, false);
		if (test.proxy)
			UseProxy(Server().Address(), Server().Port());
		strcpy(fReply, kUntouched);
		std::string before = ConsoleText();
		EXPECT_EQ(Send(kExampleQuery), test.printed.empty() ? 0 : -1)
			<< test.name;
		EXPECT_EQ(ConsoleText().substr(before.size()), test.printed)
			<< test.name;
		// A taken answer holds only the text after the header block, or all of it when there was
		// no header; a refused one must not have touched the buffer.
		EXPECT_EQ(std::string(fReply),
			test.printed.empty() ? test.reply : std::string(kUntouched))
			<< test.name;
	}
}
