#ifndef LOOKUP_RESULT_H
#define LOOKUP_RESULT_H

#include <String.h>
#include <SupportDefs.h>

// How a lookup, or one exchange of it, ended.
enum lookup_failure {
	kLookupSucceeded = 0,
	// The command did not reach the server: no server name, no connection,
	// a certificate refused, the proxy's refusal.
	kLookupNotSent,
	// The server sent nothing.
	kLookupNotAnswered,
	// The server answered with an HTTP status that is not success.
	kLookupRefused,
	// The server asks for fewer requests (HTTP 429): the discs still
	// waiting are left for later.
	kLookupRateLimited,
	// The server's answer ended the dialogue: no match, the server full,
	// a match that names no record, a record without titles.
	kLookupNotFound,
	// A file step or the renaming failed.
	kLookupNotStored
};

// The result of a lookup or of one of its exchanges: whether it succeeded,
// and if not, why, as the console line that said so (without its line
// end), and the number that decided it (the CDDB or HTTP status, or the
// failing step's status; 0 when there is none).
class LookupResult {
public:
	LookupResult();
	LookupResult(lookup_failure failure, const BString& reason, int32 code = 0);

	bool Succeeded() const { return fFailure == kLookupSucceeded; }
	lookup_failure Failure() const { return fFailure; }
	int32 Code() const { return fCode; }
	const BString& Reason() const { return fReason; }

private:
	lookup_failure fFailure;
	int32 fCode;
	BString fReason;
};

#endif
