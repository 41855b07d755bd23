#include "LookupResult.h"


LookupResult::LookupResult() :
	fFailure(kLookupSucceeded),
	fCode(0)
{
}


LookupResult::LookupResult(lookup_failure failure, const BString& reason,
	int32 code) :
	fFailure(failure),
	fCode(code),
	fReason(reason)
{
	// A line end belongs to the console, not to the reason.
	while (fReason.Length() > 0 && fReason[fReason.Length() - 1] == '\n')
		fReason.Truncate(fReason.Length() - 1);
}
