#ifndef HOST_SECRET_SERVICE_H
#define HOST_SECRET_SERVICE_H

#include <map>
#include <string>

#include <SupportDefs.h>

namespace BPrivate {

// The desktop session's keeper of passwords: the freedesktop.org Secret
// Service on the session bus, as GNOME Keyring and KWallet offer it. A
// secret is named by its attributes, which the keyring's own tools search
// by too.
//
// The bus is the one named by DBUS_SESSION_BUS_ADDRESS, else the user's
// bus socket in XDG_RUNTIME_DIR; none is started on demand. Each object
// talks over a connection of its own, opened at the first call, and serves
// one thread at a time; every call waits a few seconds at most. Without a
// bus or a service the calls answer B_NAME_NOT_FOUND. A collection or item
// that only a prompt to the user could unlock counts as refused
// (B_NOT_ALLOWED).
class SecretService {
public:
	typedef std::map<std::string, std::string> Attributes;

	SecretService();
	~SecretService();

	// Whether a Secret Service runs on the session bus or is started by it.
	bool Available();

	// Keeps secret in the default collection under the attributes,
	// replacing what was kept under them; label is what the user sees in
	// the keyring's tools.
	[[nodiscard]] status_t Keep(const Attributes& attributes, const char* label,
		const std::string& secret);
	// B_ENTRY_NOT_FOUND when nothing is kept under the attributes.
	[[nodiscard]] status_t
	Find(const Attributes& attributes, std::string* secret);
	// Removes whatever is kept under the attributes; B_OK when there was
	// nothing.
	[[nodiscard]] status_t Forget(const Attributes& attributes);

private:
	SecretService(const SecretService&) = delete;
	SecretService& operator=(const SecretService&) = delete;

	struct Impl;
	Impl* fImpl;
};

} // namespace BPrivate

#endif
