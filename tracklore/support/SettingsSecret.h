#ifndef SETTINGS_SECRET_H
#define SETTINGS_SECRET_H

#include "SecretStore.h"

class BMessage;

// The settings' one credential, the firewall password, kept in the
// session's secret store when there is one, so that the settings file
// holds no password; without a store, or when it refuses, the password
// stays in the owner-only file. Its secrets are scoped by the settings
// file's path.
class SettingsSecret {
public:
	explicit SettingsSecret(const char* settingsFile);

	// At load, on the settings just read: a password that the file still
	// holds (written before the secret store was used, or while it was
	// away) moves into the store, and the answer is true so that the file
	// is written again without it. Otherwise the store's password, if it
	// keeps one, comes into the settings.
	bool Load(BMessage* settings);
	// At save, on the content about to be written: once the store holds the
	// password, the content goes without it; an emptied password clears
	// the store's. A password never read nor set leaves the store as it is.
	void Save(BMessage* content);

private:
	SecretStore fSecrets;
};

#endif
