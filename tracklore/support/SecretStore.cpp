/*
 * Turns a scope and a key into a set of attributes and hands the work to a SecretService. Store,
 * Lookup and Clear build the set through the same helper, so they address the same secret;
 * changing an attribute would make secrets already kept unfindable.
 */
#include "SecretStore.h"

#include <string>

#include <Errors.h>

#include "host/SecretService.h"

using BPrivate::SecretService;


namespace {

// The attributes by which the keyring's tools find the secrets again
// (secret-tool lookup application Tracklore setting firewall_pass).
const char* const kSchema = "com.vantrel.Tracklore.Setting";
const char* const kApplication = "Tracklore";


SecretService::Attributes
attributes(const BString& scope, const char* key)
{
	return {{"xdg:schema", kSchema}, {"application", kApplication},
		{"settings_file", scope.String()}, {"setting", key}};
}

} // namespace


SecretStore::SecretStore(const char* scope) :
	fScope(scope != NULL ? scope : ""),
	fService(new SecretService)
{
}


SecretStore::~SecretStore()
{
	// The object owns the service; deleting it needs the complete type, which the header only
	// declares.
	delete fService;
}


bool
SecretStore::Available()
{
	return fService->Available();
}


status_t
SecretStore::Store(const char* key, const char* label, const char* secret)
{
	if (key == NULL || secret == NULL)
		return B_BAD_VALUE;
	return fService->Keep(attributes(fScope, key), label != NULL ? label : key,
		secret);
}


status_t
SecretStore::Lookup(const char* key, BString* secret)
{
	if (key == NULL || secret == NULL)
		return B_BAD_VALUE;
	std::string found;
	status_t status = fService->Find(attributes(fScope, key), &found);
	// The caller's string changes only on success, and the explicit length spares a search for the
	// terminator.
	if (status == B_OK)
		secret->SetTo(found.data(), (int32)found.size());
	return status;
}


status_t
SecretStore::Clear(const char* key)
{
	if (key == NULL)
		return B_BAD_VALUE;
	return fService->Forget(attributes(fScope, key));
}
