// The forms of the CDDB Host setting: which server, port and scheme each
// names, and what is refused.

#include <gtest/gtest.h>

#include "CddbHost.h"


// Each row runs parse_cddb_host() on a server whose host was preset to "before". A refused text
// must leave that host as it was, while an accepted one must fill host, port and secure flag and
// give the expected Authority(). With a scheme, one slash at the end is allowed; a bare name takes
// neither slash nor port.
TEST(CddbHostTest, ReadsTheThreeFormsAndRefusesTheRest)
{
	struct {
		const char* text;
		bool valid;
		const char* host;
		int port;
		bool secure;
		// Authority() adds the port only when it differs from the scheme's default: https with
		// port 80 keeps ":80", while http on 80 and https on 443 give the bare host.
		const char* authority;
	} cases[] = {
		{"gnudb.gnudb.org", true, "gnudb.gnudb.org", 80, false,
			"gnudb.gnudb.org"},
		{"http://cddb.example.org", true, "cddb.example.org", 80, false,
			"cddb.example.org"},
		{"http://cddb.example.org:8880", true, "cddb.example.org", 8880, false,
			"cddb.example.org:8880"},
		{"https://cddb.example.org", true, "cddb.example.org", 443, true,
			"cddb.example.org"},
		{"HTTPS://cddb.example.org/", true, "cddb.example.org", 443, true,
			"cddb.example.org"},
		{"https://cddb.example.org:80", true, "cddb.example.org", 80, true,
			"cddb.example.org:80"},
		{"https://127.0.0.1:65535", true, "127.0.0.1", 65535, true,
			"127.0.0.1:65535"},
		{"", false, "", 0, false, ""},
		{"https://", false, "", 0, false, ""},
		{"https:///", false, "", 0, false, ""},
		{"http://:8080", false, "", 0, false, ""},
		{"https://cddb.example.org/~cddb/cddb.cgi", false, "", 0, false, ""},
		{"https://cddb.example.org//", false, "", 0, false, ""},
		{"https://cddb.example.org:", false, "", 0, false, ""},
		{"https://cddb.example.org:0", false, "", 0, false, ""},
		{"https://cddb.example.org:65536", false, "", 0, false, ""},
		{"https://cddb.example.org:44x", false, "", 0, false, ""},
		{"https://cddb.example.org:+443", false, "", 0, false, ""},
		{"https://user@cddb.example.org", false, "", 0, false, ""},
		{"https://cddb.example.org?x", false, "", 0, false, ""},
		{"cddb.example.org:8880", false, "", 0, false, ""},
		{"cddb.example.org/", false, "", 0, false, ""},
		{"ftp://cddb.example.org", false, "", 0, false, ""},
		{"cddb example.org", false, "", 0, false, ""},
		{"cddb.example.org\r", false, "", 0, false, ""},
	};
	for (const auto& test : cases) {
		cddb_server server;
		server.host = "before";
		// A wrong verdict ends the whole test here, since the checks below would then compare
		// fields that were not filled as the row expects.
		ASSERT_EQ(parse_cddb_host(test.text, &server), test.valid) << test.text;
		if (!test.valid) {
			EXPECT_STREQ(server.host.String(), "before") << test.text;
			continue;
		}
		EXPECT_STREQ(server.host.String(), test.host) << test.text;
		EXPECT_EQ(server.port, test.port) << test.text;
		EXPECT_EQ(server.secure, test.secure) << test.text;
		EXPECT_STREQ(server.Authority().String(), test.authority) << test.text;
	}
}
