#ifndef SECRET_STORE_H
#define SECRET_STORE_H

#include <String.h>
#include <SupportDefs.h>

namespace BPrivate {
class SecretService;
}

// The program's secrets in the desktop session's keeper of passwords (the
// Secret Service on the session bus). A secret is found again by its key
// within a scope (the settings file it belongs to), so that separate
// settings files keep their secrets apart; the keyring's tools find it by
// the attributes application "Tracklore", settings_file (the scope) and
// setting (the key).
//
// Each object serves one thread at a time and waits a few seconds at most
// per call. Without a Secret Service the calls answer B_NAME_NOT_FOUND; a
// keyring that only a prompt to the user could unlock refuses them
// (B_NOT_ALLOWED): the caller keeps the secret where it was.
class SecretStore {
public:
	explicit SecretStore(const char* scope);
	~SecretStore();

	// Whether a Secret Service runs on the session bus or is started by it.
	bool Available();

	// Keeps secret under key, replacing what was kept there; label is what
	// the user sees in the keyring's own tools.
	status_t Store(const char* key, const char* label, const char* secret);
	// B_ENTRY_NOT_FOUND when nothing is kept under key.
	status_t Lookup(const char* key, BString* secret);
	// Removes what is kept under key; B_OK when there was nothing.
	status_t Clear(const char* key);

private:
	SecretStore(const SecretStore&) = delete;
	SecretStore& operator=(const SecretStore&) = delete;

	BString fScope;
	BPrivate::SecretService* fService;
};

#endif
