/*
 * Checks a CDDB server by sending it literal request bytes over a connection and comparing what
 * comes back, mostly byte for byte. Small helpers build a request in a bare or an HTTP form, and
 * the expected answer from the fixture records. Tests of the fixture class get a freshly started
 * server each and switch its mode between exchanges; the later tests start servers of their own
 * with a mode, a record folder or switches. The bare form brings back the CDDB text alone, while
 * an HTTP answer is cut after its header block before the text is compared.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CddbServer.h"
#include "RawConnection.h"
#include "TestEnvironment.h"

namespace {

// The list's entries and the closing ".\r\n" are appended by the cases; an empty list is this head
// and the terminator alone.
const std::string kInexactHead = "211 Found inexact matches, list follows "
								 "(until terminating `.')\r\n";

// The gateway request for a command, with blanks as '+' as clients send it.
std::string
gateway(std::string command)
{
	// Only blanks are replaced. A "%2F" in a command goes out as it stands, so the server has to
	// decode it itself.
	for (char& c : command) {
		if (c == ' ')
			c = '+';
	}
	return "/~cddb/cddb.cgi?cmd=" + command
		+ "&hello=joe+beast+Tracklore+2.0&proto=1";
}


// Without an HTTP version the server answers in bare CDDB text, with no header block, so the whole
// answer can be compared.
std::string
simple_request(const std::string& command)
{
	return "GET " + gateway(command) + "\n\n";
}


// The same command with a version and headers; the answer then has a header block, and its text
// starts four bytes after the position of "\r\n\r\n".
std::string
http_request(const std::string& command)
{
	return "GET " + gateway(command)
		+ " HTTP/1.0\r\nHost: cddb\r\nUser-Agent: test\r\n\r\n";
}


// A fixture record as the server sends it: CR LF line ends.
std::string
fixture_record(const std::string& name)
{
	std::string data = read_file(CddbServer::FixtureDatabase() + "/" + name);
	std::string lines;
	// Each LF gets a CR in front, so the fixture files must have plain LF ends: one with CR LF
	// would come out as CR CR LF here.
	for (char c : data) {
		if (c == '\n')
			lines += '\r';
		lines += c;
	}
	return lines;
}


// The full expected answer to a read. It ends in ".\r\n", and tests of the "noterm" mode rely on
// that when they cut off the last three bytes.
std::string
read_answer(const std::string& category, const std::string& discid)
{
	return "210 " + category + " " + discid
		+ " CD database entry follows (until terminating `.')\r\n"
		+ fixture_record(category + "/" + discid) + ".\r\n";
}


// The arguments are the disc id, the number of tracks, one start offset in frames for each track,
// and the length in seconds: here 3, then 150, 18000 and 36000, then 678.
const char* const kExampleQuery = "cddb query 1a2b3c03 3 150 18000 36000 678";
const char* const kExampleRead = "cddb read rock 1a2b3c03";


class CddbServerTest : public ::testing::Test {
protected:
	// A fatal failure here makes gtest skip the test's body, so no test runs against a server that
	// did not start.
	void SetUp() override { ASSERT_TRUE(fServer.Start()) << fServer.Error(); }

	std::string Exchange(const std::string& request)
	{
		return raw_exchange(fServer.Address(), fServer.Port(), request);
	}

	std::string Ask(const std::string& command)
	{
		return Exchange(simple_request(command));
	}

	// Declared before the server, so it is built first and destroyed last: a server that hangs
	// while starting or shutting down is caught too.
	Watchdog fWatchdog{60, "CddbServerTest"};
	CddbServer fServer;
};


TEST_F(CddbServerTest, AnswersQueriesAndReads)
{
	// Two seconds are 150 frames at 75 a second. The query with 36100 is 100 frames away from the
	// 36000 of kExampleQuery and finds that disc inexactly; the one with 48000 in place of 18000
	// is 30000 away and finds nothing. A track count that does not fit the offsets, as in "3 150
	// 18000 678", is a syntax error.
	struct Case {
		const char* command;
		std::string answer;
	} cases[] = {
		{kExampleQuery, "200 rock 1a2b3c03 Artist / Album\r\n"},
		// No record with the id; offsets within two seconds of one.
		{"cddb query 12031e04 4 225 15075 30075 45075 801",
			kInexactHead
				+ "classical 0e031e04 Quartet of Four / The Seasons\r\n.\r\n"},
		{"cddb query 1402a604 3 150 18000 36100 680",
			kInexactHead
				+ "rock 1402a603 The Lantern Keepers / Harbour Lights\r\n"
				  "rock 1a2b3c03 Artist / Album\r\n.\r\n"},
		{"cddb query 1402a604 3 150 48000 36000 680",
			"202 No match for disc ID 1402a604.\r\n"},
		{"cddb query 0000aa00 0 0", "202 No match for disc ID 0000aa00.\r\n"},
		// The continued title is joined as its pieces stand.
		{"cddb query 10021302 2 150 20000 533",
			"200 rock 10021302 The Extraordinarily Long-Winded Orchestra of "
			"the Northern "
			"Provinces and Their Many Friends From Far Away / Collected "
			"Recordings of the "
			"Winter Season, Including Every Encore, Every Rehearsal Take, and "
			"Several Pieces "
			"Nobody Asked For, Remastered From the Original Tapes in the Year "
			"of Their "
			"Fiftieth Anniversary\r\n"},
		{"cddb query 1A2B3C03 3 150 18000 36000 678",
			"200 rock 1a2b3c03 Artist / Album\r\n"},
		{kExampleRead, read_answer("rock", "1a2b3c03")},
		{"cddb read classical 7e0a5063", read_answer("classical", "7e0a5063")},
		{"cddb read rock 17018e03", read_answer("rock", "17018e03")},
		{"cddb read jazz 1a2b3c03",
			"401 jazz 1a2b3c03 No such CD entry in database.\r\n"},
		{"cddb read classical 1a2b3c03",
			"401 classical 1a2b3c03 No such CD entry in database.\r\n"},
		// A category that is a path finds nothing outside the folder.
		{"cddb read ..%2Fcddb%2Frock 1a2b3c03",
			"401 ../cddb/rock 1a2b3c03 No such CD entry in database.\r\n"},
		{"cddb query 1a2b3c03 3 150 18000 678",
			"500 Command syntax error.\r\n"},
		{"cddb query 1a2b3c03 -1 0", "500 Command syntax error.\r\n"},
		{"cddb query xyz 0 0", "500 Command syntax error.\r\n"},
		{"cddb read rock", "500 Command syntax error.\r\n"},
		{"motd", "500 Unrecognized command.\r\n"},
		{"", "500 Unrecognized command.\r\n"},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.command);
		EXPECT_EQ(test.answer, Ask(test.command));
	}
}


TEST_F(CddbServerTest, DecodesTheQueryString)
{
	// The command may follow other parameters, and "%20" and '+' both stand for a blank, even
	// mixed in one value.
	EXPECT_EQ("200 rock 1a2b3c03 Artist / Album\r\n",
		Exchange(
			"GET /~cddb/cddb.cgi?hello=a+b+c+1&cmd=cddb%20query%201a2b3c03+3"
			"+150+18000+36000+678&proto=1\n\n"));
	// The hello and proto parameters may be left out, and CR LF line ends alone do not make this
	// an HTTP request: the answer stays bare.
	EXPECT_EQ("200 rock 1a2b3c03 Artist / Album\r\n",
		Exchange(
			"GET "
			"/~cddb/"
			"cddb.cgi?cmd=cddb+query+1a2b3c03+3+150+18000+36000+678\r\n\r\n"));
}


TEST_F(CddbServerTest, AnswersHttpRequestsWithHeaders)
{
	// Both forms must carry the same text, so the bare answer serves as the expected body and its
	// size as the expected Content-Length.
	for (const char* command : {kExampleQuery, kExampleRead, "motd"}) {
		SCOPED_TRACE(command);
		std::string text = Ask(command);
		std::string answer = Exchange(http_request(command));
		size_t end = answer.find("\r\n\r\n");
		ASSERT_NE(std::string::npos, end) << answer;
		// Two bytes past the match keep the CR LF of the last header line, so the search below
		// finds Content-Length even if it comes last.
		std::string head = answer.substr(0, end + 2);
		EXPECT_EQ(0u, head.find("HTTP/1.0 200 OK\r\n")) << head;
		EXPECT_NE(std::string::npos,
			head.find(
				"\r\nContent-Length: " + std::to_string(text.size()) + "\r\n"))
			<< head;
		EXPECT_EQ(text, answer.substr(end + 4));
	}

	// As a client that takes the server for a proxy asks.
	std::string answer = Exchange("GET http://" + fServer.Address() + ":80"
		+ gateway(kExampleQuery) + " HTTP/1.1\r\nHost: x\r\n\r\n");
	EXPECT_EQ("200 rock 1a2b3c03 Artist / Album\r\n",
		answer.substr(answer.find("\r\n\r\n") + 4));

	// A path that is not the gateway's is refused in the form of the request: an HTTP status with
	// a version, a CDDB code without one.
	answer = Exchange("GET /index.html HTTP/1.0\r\n\r\n");
	EXPECT_EQ(0u, answer.find("HTTP/1.0 404 Not Found\r\n")) << answer;
	EXPECT_EQ("500 Unrecognized command.\r\n", Exchange("GET /index.html\n\n"));
}


TEST_F(CddbServerTest, LogsTheRawRequestBytes)
{
	std::string simple = simple_request(kExampleQuery);
	std::string http = http_request(kExampleRead);
	Exchange(simple);
	Exchange(http);
	// The log grows over connections in the order of the exchanges, blank lines included, until it
	// is cleared.
	EXPECT_EQ(simple + http, fServer.Requests());

	fServer.ClearRequests();
	Exchange(simple);
	EXPECT_EQ(simple, fServer.Requests());
}


TEST_F(CddbServerTest, Misbehaves)
{
	TestEnvironment environment;
	std::string verbatimFile = environment.Path("canned");
	// The header lines end in plain LF and the text in CR LF, so a server that tidied line ends
	// would show up in the comparison.
	write_file(verbatimFile,
		"HTTP/1.0 200 OK\nX: y\n\n200 rock 1a2b3c03 Canned\r\n");

	// Taken while the server is still in its normal mode, as the measure for the modes that must
	// leave a query's answer unchanged.
	std::string query = Ask(kExampleQuery);
	std::string read = read_answer("rock", "1a2b3c03");
	std::string readWithoutEnd = read.substr(0, read.size() - 3);

	// A mode is a list separated by commas, and a "query:" or "read:" prefix limits an entry to
	// that command. With "close,query:normal" the prefixed entry wins for queries, while reads are
	// still closed without an answer. The "pieces" modes change how an answer is sent, not its
	// bytes, so the joined answer equals the normal one.
	struct Case {
		std::string mode;
		const char* command;
		std::string answer;
	} cases[] = {
		{"close", kExampleQuery, ""},
		{"full", kExampleQuery,
			"433 No connections allowed: 100 users allowed, 100 currently "
			"active\r\n"},
		{"full", kExampleRead,
			"433 No connections allowed: 100 users allowed, 100 currently "
			"active\r\n"},
		{"empty211", kExampleQuery, kInexactHead + ".\r\n"},
		{"empty211", kExampleRead, read},
		{"noterm", kExampleRead, readWithoutEnd},
		{"pieces=20", kExampleRead, read},
		{"pieces=1", kExampleQuery, query},
		{"verbatim=" + verbatimFile, kExampleQuery, read_file(verbatimFile)},
		// A mode for one kind of command leaves the other alone.
		{"read:close", kExampleQuery, query},
		{"read:close", kExampleRead, ""},
		{"query:full,read:noterm", kExampleRead, readWithoutEnd},
		{"close,query:normal", kExampleQuery, query},
		{"close,query:normal", kExampleRead, ""},
		{"\n", kExampleQuery, query},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.mode + " / " + test.command);
		// A new mode replaces the one before it: "read:close" right after "verbatim=" answers
		// queries normally again.
		fServer.SetMode(test.mode);
		EXPECT_EQ(test.answer, Ask(test.command));
	}

	fServer.SetMode("garbage");
	std::string garbage = Ask(kExampleQuery);
	EXPECT_EQ(0u, garbage.find("<html>")) << garbage;

	fServer.SetMode("binary");
	std::string binary = Ask(kExampleQuery);
	EXPECT_EQ(512u, binary.size());
	// The search goes by the string's length, so a zero byte is found like another and does not
	// end the data.
	EXPECT_NE(std::string::npos, binary.find('\0'));

	fServer.SetMode("oversize");
	std::string big = Ask(kExampleRead);
	EXPECT_GE(big.size(), 6000u);
	// The padding goes after the status line, so the titles come last.
	EXPECT_EQ(0u, big.find("210 rock 1a2b3c03 CD database entry follows"));
	// The record must stand whole at the very end, terminator included; a reader that stops early
	// in the padding never sees the titles.
	std::string record = fixture_record("rock/1a2b3c03") + ".\r\n";
	EXPECT_EQ(record, big.substr(big.size() - record.size()));

	fServer.SetMode("oversize=5000");
	// The number sets a lower bound for the answer's size. The upper bound of 5200 shows that it
	// is used in place of the default, which gives at least 6000 bytes.
	EXPECT_GE(Ask(kExampleRead).size(), 5000u);
	EXPECT_LT(Ask(kExampleRead).size(), 5200u);

	// The HTTP form keeps its header block in every mode that answers.
	fServer.SetMode("pieces=20");
	std::string pieces = Exchange(http_request(kExampleRead));
	EXPECT_EQ(read, pieces.substr(pieces.find("\r\n\r\n") + 4));
	fServer.SetMode("verbatim=" + verbatimFile);
	// Unlike "pieces", a verbatim answer gets no header block added, even for an HTTP request: the
	// file is all that is sent.
	EXPECT_EQ(read_file(verbatimFile), Exchange(http_request(kExampleRead)));

	fServer.SetMode("");
	EXPECT_EQ(query, Ask(kExampleQuery));
}


TEST_F(CddbServerTest, ResetsAfterTheWholeAnswerWhenTold)
{
	std::string query = Ask(kExampleQuery);
	std::string read = read_answer("rock", "1a2b3c03");
	// The answer must arrive complete whether or not a reset follows. "close,reset" shows that the
	// two combine: no answer, then a reset.
	struct Case {
		const char* mode;
		bool http;
		const char* command;
		std::string answer;
		bool reset;
	} cases[] = {
		{"normal", false, kExampleRead, read, false},
		{"reset", false, kExampleRead, read, true},
		{"pieces=20,reset", false, kExampleRead, read, true},
		{"reset", true, kExampleRead, read, true},
		{"read:reset", false, kExampleQuery, query, false},
		{"read:reset", false, kExampleRead, read, true},
		{"close,reset", false, kExampleQuery, "", true},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(std::string(test.mode) + (test.http ? " / HTTP" : ""));
		fServer.SetMode(test.mode);
		// The connection is driven by hand because the test needs to know how it ended as well as
		// what it carried.
		RawConnection connection;
		ASSERT_TRUE(connection.Connect(fServer.Address(), fServer.Port()));
		ASSERT_TRUE(connection.Send(test.http ? http_request(test.command)
											  : simple_request(test.command)));
		bool reset = false;
		std::string answer = connection.ReceiveAll(&reset);
		if (test.http)
			answer = answer.substr(answer.find("\r\n\r\n") + 4);
		EXPECT_EQ(test.answer, answer);
		EXPECT_EQ(test.reset, reset);
	}
}


TEST_F(CddbServerTest, HangsUntilTheClientLeaves)
{
	// Only queries hang, so the read sent by the second client below can be answered.
	fServer.SetMode("query:hang");
	RawConnection held;
	ASSERT_TRUE(held.Connect(fServer.Address(), fServer.Port()));
	ASSERT_TRUE(held.Send(simple_request(kExampleQuery)));

	// Another client is served meanwhile; by then the held request has long
	// been read, and still nothing came back for it.
	EXPECT_EQ(read_answer("rock", "1a2b3c03"), Ask(kExampleRead));
	EXPECT_FALSE(held.Readable(200));

	// Stopping the server closes the held connection without an answer.
	fServer.Stop();
	EXPECT_EQ("", held.ReceiveAll());
}


TEST(CddbServerStartTest, TakesItsModeAndRefusesBadOnes)
{
	// These tests do not use the fixture class, as they choose how the server starts, so they
	// bring their own watchdog.
	Watchdog watchdog(60, "CddbServerStartTest");
	CddbServer server;
	ASSERT_TRUE(server.Start("read:noterm")) << server.Error();
	std::string read = read_answer("rock", "1a2b3c03");
	EXPECT_EQ(read.substr(0, read.size() - 3),
		raw_exchange(server.Address(), server.Port(),
			simple_request(kExampleRead)));

	// A second server in the same process gets an address of its own.
	CddbServer second;
	ASSERT_TRUE(second.Start()) << second.Error();
	EXPECT_NE(server.Address(), second.Address());
	// The full answer, terminator included, while the first server still runs with "noterm": a
	// mode belongs to one server.
	EXPECT_EQ(read,
		raw_exchange(second.Address(), second.Port(),
			simple_request(kExampleRead)));

	CddbServer badMode;
	// A bad mode or folder is reported by Start's result and the text of Error(); constructing the
	// server with a missing folder does not fail by itself.
	EXPECT_FALSE(badMode.Start("sulk"));
	EXPECT_NE(std::string::npos, badMode.Error().find("unknown mode"))
		<< badMode.Error();

	CddbServer noFolder("/nonexistent/records");
	EXPECT_FALSE(noFolder.Start());
	EXPECT_NE(std::string::npos, noFolder.Error().find("no such folder"))
		<< noFolder.Error();
}


TEST(CddbServerStartTest, AnswersFromAFolderOfItsOwn)
{
	Watchdog watchdog(60, "CddbServerStartTest");
	TestEnvironment environment;
	std::string folder = environment.Path("records");
	// Records lie at category/id below the folder, so "misc" becomes the category in the answers.
	make_folders(folder + "/misc");
	// CR LF in the file stays CR LF; a file without a last line end gets one.
	write_file(folder + "/misc/00000001",
		"DISCID=00000001\r\nDTITLE=A / B\r\nTTITLE0=x");
	// A plain file beside the category folders must neither stop the server from starting nor
	// disturb a lookup.
	write_file(folder + "/README", "not a category");

	CddbServer server(folder);
	ASSERT_TRUE(server.Start()) << server.Error();
	EXPECT_EQ("200 misc 00000001 A / B\r\n",
		raw_exchange(server.Address(), server.Port(),
			simple_request("cddb query 00000001 1 150 2")));
	EXPECT_EQ("210 misc 00000001 CD database entry follows (until terminating "
			  "`.')\r\n"
			  "DISCID=00000001\r\nDTITLE=A / B\r\nTTITLE0=x\r\n.\r\n",
		raw_exchange(server.Address(), server.Port(),
			simple_request("cddb read misc 00000001")));
}

} // namespace


// The switches that play today's public servers, each against the
// requests that it tells apart.
TEST(CddbServerSwitchesTest, PlayAFrontEndARateLimitAMovedSiteAndLevelSix)
{
	Watchdog watchdog(60, "CddbServerSwitchesTest");
	TestEnvironment environment;
	std::string database = environment.Path("cddb");
	make_folders(database + "/misc");
	// The titles mix Greek, Cyrillic, accented Latin and Japanese, so that some characters fit
	// ISO-8859-1 and others do not.
	write_file(database + "/misc/1a2b3c03",
		"DISCID=1a2b3c03\r\nDTITLE=Ζωή / Жизнь café\r\nTTITLE0=夜\r\n");
	// Unlike gateway(), this takes the protocol level and the rest of the request from the caller,
	// and expects blanks to be '+' already.
	auto request = [](const std::string& command, int level,
					   const std::string& headers) {
		return "GET /~cddb/cddb.cgi?cmd=" + command
			+ "&hello=joe+beast+Tracklore+2.0&proto=" + std::to_string(level)
			+ headers;
	};
	const std::string query = "cddb+query+1a2b3c03+1+150+60";
	const std::string read = "cddb+read+misc+1a2b3c03";
	struct {
		const char* name;
		std::vector<std::string> switches;
		std::string request;
		std::string begins; // the answer's start
		std::string holds;	// and a part of it
	} cases[] = {
		{"level 6 sends UTF-8", {"--level6"},
			request(query, 6, " HTTP/1.0\r\nHost: a\r\n\r\n"),
			"HTTP/1.0 200 OK", "200 misc 1a2b3c03 Ζωή / Жизнь café\r\n"},
		{"below 6 ISO-8859-1 with '?'", {"--level6"}, request(read, 5, "\n\n"),
			"210 misc 1a2b3c03", "DTITLE=??? / ????? caf\xe9\r\nTTITLE0=?\r\n"},
		{"records as they are without the switch", {}, request(read, 1, "\n\n"),
			"210 misc", "DTITLE=Ζωή / Жизнь café\r\n"},
		{"moved", {"--moved", "https://cddb.example.org/"},
			request(query, 6, " HTTP/1.0\r\nHost: a\r\n\r\n"),
			"HTTP/1.0 301 Moved Permanently\r\n",
			"\r\nLocation: https://cddb.example.org/\r\n"},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		// A server of its own for each case, since switches are given at the start and cannot
		// carry over.
		CddbServer server(database);
		ASSERT_TRUE(server.Start("normal", 80, c.switches)) << server.Error();
		std::string answer = raw_exchange(server.Address(), 80, c.request);
		EXPECT_EQ(answer.find(c.begins), 0u) << answer;
		EXPECT_NE(answer.find(c.holds), std::string::npos) << answer;
	}

	// A front end with virtual hosts serves its own name only, in HTTP/1.x.
	CddbServer front(database);
	// Fetched before Start because the name has to be among Start's arguments.
	std::string name = CddbServer::NextAddress();
	ASSERT_TRUE(front.Start("normal", 80, {"--virtual-host", name}))
		<< front.Error();
	// The header's name matches in either case and a ":80" after the host is accepted. Another
	// host, no Host line, or a bare request without headers is refused, the last one also with an
	// HTTP status line.
	struct {
		std::string headers;
		bool served;
	} hosts[] = {
		{" HTTP/1.0\r\nHost: " + name + "\r\n\r\n", true},
		{" HTTP/1.1\r\nhost: " + name + ":80\r\nConnection: close\r\n\r\n",
			true},
		{" HTTP/1.0\r\nHost: other.example.org\r\n\r\n", false},
		{" HTTP/1.0\r\nUser-Agent: x\r\n\r\n", false},
		{"\n\n", false},
	};
	for (const auto& host : hosts) {
		std::string answer = raw_exchange(front.Address(), 80,
			request(query, 6, host.headers));
		EXPECT_EQ(answer.find(host.served ? "HTTP/1.0 200 OK"
										  : "HTTP/1.0 400 Bad Request"),
			0u)
			<< host.headers << answer;
		if (!host.served) {
			EXPECT_NE(answer.find("<html>"), std::string::npos) << answer;
		}
	}

	// A rate limit answers 429 once N requests have been answered.
	CddbServer limited(database);
	// It can use port 80 while the front end above still holds it, as each server has an address
	// of its own.
	ASSERT_TRUE(limited.Start("normal", 80, {"--rate-limit", "2"}))
		<< limited.Error();
	const std::string simple = request(query, 6, "\n\n");
	// With a limit of 2 the first two requests are answered and the third is refused, so the
	// number and order of these exchanges matter.
	EXPECT_EQ(raw_exchange(limited.Address(), 80, simple).find("200 misc"), 0u);
	EXPECT_EQ(raw_exchange(limited.Address(), 80, simple).find("200 misc"), 0u);
	std::string refused = raw_exchange(limited.Address(), 80, simple);
	// The refusal is a full HTTP answer although the request was a bare one, so a client of the
	// bare form sees a status line where it expects a CDDB code.
	EXPECT_EQ(refused.find("HTTP/1.0 429 Too Many Requests\r\n"), 0u)
		<< refused;
	EXPECT_NE(refused.find("\r\nRetry-After: 60\r\n"), std::string::npos);
}
