#include "CddbAnswer.h"

#include <stdio.h>

#include "CDDBLooper.h"
#include "CddbBuffers.h"


namespace {

enum {
	kExactMatchCode = 200,
	kSeveralMatchesCode = 211,
	kServerFullCode = 433
};

} // namespace


query_answer
classify_query_answer(const char* reply, uint32 discId)
{
	query_answer answer;
	answer.outcome = kNoMatch;
	answer.code = -1;

	char line[kLineSize];
	char category[kLineSize] = "";
	char matchId[kLineSize] = "";
	const char* next = CDDBLooper::ReadLine(reply, line);
	// At most 1000 characters of the category are taken from the status
	// line.
	int scanned = sscanf(line, "%d %1000s", &answer.code, category);

	switch (answer.code) {
		case kExactMatchCode:
			answer.outcome = kExactMatch;
			if (scanned == 2) {
				snprintf(matchId, sizeof(matchId), "%08x",
					(unsigned int)discId);
				answer.category = category;
				answer.discId = matchId;
			}
			break;

		case kSeveralMatchesCode:
			// The first match is the line after the status line: its
			// category and disc id, then its title.
			answer.outcome = kSeveralMatches;
			if (next != line && CDDBLooper::ReadLine(next, line) != line
				&& sscanf(line, "%1023s %1023s", category, matchId) == 2) {
				answer.category = category;
				answer.discId = matchId;
			}
			break;

		case kServerFullCode:
			answer.outcome = kServerError;
			break;

		default:
			answer.outcome = kNoMatch;
			break;
	}
	return answer;
}
