#include "SettingsSecret.h"

#include <Message.h>
#include <String.h>

#include "SettingsKeys.h"


namespace {

// What the user sees in the keyring's own tools.
const char* const kPasswordLabel = "Tracklore firewall password";

} // namespace


SettingsSecret::SettingsSecret(const char* settingsFile) :
	fSecrets(settingsFile)
{
}


bool
SettingsSecret::Load(BMessage* settings)
{
	if (!fSecrets.Available())
		return false;
	BString password;
	if (settings->FindString(kFirewallPasswordKey, 0, &password) == B_OK) {
		// An empty password is no secret; the file's empty value stays.
		return password.Length() > 0
			&& fSecrets.Store(kFirewallPasswordKey, kPasswordLabel,
				   password.String())
			== B_OK;
	}
	// A password that cannot be added leaves the field empty, as without a
	// keyring.
	if (fSecrets.Lookup(kFirewallPasswordKey, &password) == B_OK)
		(void)settings->AddString(kFirewallPasswordKey, password);
	return false;
}


void
SettingsSecret::Save(BMessage* content)
{
	BString password;
	if (content->FindString(kFirewallPasswordKey, 0, &password) != B_OK)
		return;
	if (!fSecrets.Available())
		return;
	if (password.Length() == 0) {
		// Should the clearing fail, the file's empty value still wins at
		// the next load.
		fSecrets.Clear(kFirewallPasswordKey);
		return;
	}
	if (fSecrets.Store(kFirewallPasswordKey, kPasswordLabel, password.String())
		== B_OK) {
		// The password may not be in the message at all.
		(void)content->RemoveName(kFirewallPasswordKey);
	}
}
