#ifndef SECRET_STORE_H
#define SECRET_STORE_H

#include <String.h>
#include <SupportDefs.h>

struct _GDBusConnection;

// The desktop session's keeper of passwords: the freedesktop.org Secret
// Service on the session bus, as GNOME Keyring and KWallet offer it. A
// secret is found again by its key within a scope (the settings file it
// belongs to), so that separate settings files keep their secrets apart.
//
// The bus is the one named by DBUS_SESSION_BUS_ADDRESS, else the user's
// bus socket in XDG_RUNTIME_DIR; none is started on demand. Each object
// talks over a connection of its own, opened at the first call, and serves
// one thread at a time; every call waits a few seconds at most. A store or
// item that only a prompt to the user could unlock counts as refused
// (B_NOT_ALLOWED): the caller keeps the secret where it was.
class SecretStore {
public:
	explicit				SecretStore(const char* scope);
							~SecretStore();

	// Whether a Secret Service runs on the session bus or is started by it.
	bool					Available();

	// Keeps secret under key, replacing what was kept there; label is what
	// the user sees in the keyring's own tools.
	status_t				Store(const char* key, const char* label,
								const char* secret);
	// B_ENTRY_NOT_FOUND when nothing is kept under key.
	status_t				Lookup(const char* key, BString* secret);
	// Removes what is kept under key; B_OK when there was nothing.
	status_t				Clear(const char* key);

private:
							SecretStore(const SecretStore&) = delete;
	SecretStore&			operator=(const SecretStore&) = delete;

	status_t				_Connect();
	status_t				_Call(const char* object, const char* interface,
								const char* method, struct _GVariant* arguments,
								const char* replyType, struct _GVariant** reply);
	struct _GVariant*		_Attributes(const char* key) const;
	status_t				_Search(const char* key, struct _GVariant** items);
	status_t				_OpenSession(BString* session);
	void					_CloseSession(const BString& session);

	BString					fScope;
	struct _GDBusConnection* fConnection;
};

#endif
