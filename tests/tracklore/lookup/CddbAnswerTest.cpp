// What the answer to "cddb query" is taken to mean, and which record the
// read is to fetch.

#include <string>

#include <gtest/gtest.h>

#include "CddbAnswer.h"


// Runs a table of raw server replies through classify_query_answer and compares the outcome, the
// status code, and the category and id to read next. An exact match and a list can both leave
// category and id empty, so the outcome alone doesn't tell whether there is a record to fetch.
TEST(CddbAnswerTest, ClassifiesTheQueryAnswer)
{
	const uint32 discId = 0x00ab0c03;
	struct {
		const char* name;
		std::string reply;
		query_outcome outcome;
		// -1 stands for a reply that doesn't start with a status number: "<html>200 rock</html>"
		// gives -1, not 200.
		int32 code;
		const char* category;
		// For a list this comes from the line right after the status line; if that line is empty,
		// a valid line below it isn't used.
		const char* readId;
	} cases[] = {
		{"exact", "200 rock 00ab0c03 Artist / Album\r\n", kExactMatch, 200,
			"rock", "00ab0c03"},
		{"exact without category", "200\r\n", kExactMatch, 200, "", ""},
		{"first of a list",
			"211 Found inexact matches\r\n"
			"folk 0f0f0f0f Some / Title\r\nrock 12345678 Other\r\n.\r\n",
			kSeveralMatches, 211, "folk", "0f0f0f0f"},
		{"list line of one word", "211 Found\r\nfolk\r\n.\r\n", kSeveralMatches,
			211, "", ""},
		{"list without lines", "211 Found", kSeveralMatches, 211, "", ""},
		{"list with an empty line", "211 Found\n\nfolk 0f0f0f0f x\n",
			kSeveralMatches, 211, "", ""},
		{"server full", "433 No connections allowed\r\n", kServerError, 433, "",
			""},
		{"no match", "202 No match for disc\r\n", kNoMatch, 202, "", ""},
		{"other error", "500 Command syntax error\r\n", kNoMatch, 500, "", ""},
		{"not a status line", "<html>200 rock</html>\r\n", kNoMatch, -1, "",
			""},
		{"empty", "", kNoMatch, -1, "", ""},
	};
	for (const auto& test : cases) {
		query_answer answer = classify_query_answer(test.reply.c_str(), discId);
		EXPECT_EQ(answer.outcome, test.outcome) << test.name;
		EXPECT_EQ(answer.code, test.code) << test.name;
		EXPECT_STREQ(answer.category.String(), test.category) << test.name;
		EXPECT_STREQ(answer.discId.String(), test.readId) << test.name;
	}
}
