/*
 * Stores, looks up, replaces and clears secrets through SecretStore, then checks how Settings
 * passes its firewall password through the same keyring. The base fixture brings an isolated
 * environment and a watchdog; the one derived from it adds a session bus with a running keyring,
 * so both a working and a missing service are covered. The settings tests open their own
 * SecretStore, scoped to the path of the settings file, to see what Settings stored. A successful
 * Settings::Save() ends the loaded store, so settings are used again only after Initialize() and a
 * fresh get_settings().
 */
#include "SecretStore.h"

#include <Errors.h>

#include <stdio.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "host/GLibThreadSanitizer.h"
#include "SessionBus.h"
#include "Settings.h"
#include "SettingsFile.h"
#include "SettingsKeys.h"
#include "TestEnvironment.h"

// The secret store against a real GNOME Keyring on a private session bus,
// and without any Secret Service.

namespace {

class SecretStoreTest : public EnvironmentTest {
protected:
	SecretStoreTest() :
		fWatchdog(60, "secret store test")
	{
	}

	Watchdog fWatchdog;
};


class SecretStoreKeyringTest : public SecretStoreTest {
protected:
	// The environment and the watchdog sit in base classes, so they exist before the bus starts
	// and outlive it.
	SecretStoreKeyringTest() :
		fBus(fEnvironment)
	{
	}

	void SetUp() override
	{
		// ASSERT macros cannot be used in a constructor, so a bus that failed to start is noticed
		// here; a failure skips the test body.
		ASSERT_EQ("", fBus.Problem());
		ASSERT_TRUE(fBus.StartKeyring()) << fBus.Problem();
	}

	SessionBus fBus;
};

const char* const kKey = kFirewallPasswordKey;


// What the keyring's own command-line tool finds under the attributes that
// the store documents.
std::string
secret_tool_lookup(const std::string& scope)
{
	// The shell gets the scope in single quotes, so it must not contain one itself. Error output
	// is dropped, and an entry that is not found reads as an empty string.
	std::string command = "secret-tool lookup application Tracklore setting "
		+ std::string(kKey) + " settings_file '" + scope + "' 2>/dev/null";
	FILE* pipe = popen(command.c_str(), "r");
	// This text equals no stored secret, so the caller's comparison fails and prints the reason.
	if (pipe == NULL)
		return "(secret-tool did not run)";
	std::string output;
	char buffer[256];
	size_t got;
	while ((got = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
		output.append(buffer, got);
	pclose(pipe);
	return output;
}

} // namespace


TEST_F(SecretStoreKeyringTest, StoresLooksUpReplacesAndClears)
{
	SecretStore store("/home/joe/.config/vantrel/Tracklore2");
	EXPECT_TRUE(store.Available());
	// The marker must survive the failed lookup: a missing entry leaves the output string as it
	// was.
	BString secret("untouched");
	EXPECT_EQ(B_ENTRY_NOT_FOUND, store.Lookup(kKey, &secret));
	EXPECT_EQ("untouched", secret);

	ASSERT_EQ(B_OK,
		store.Store(kKey, "Tracklore firewall password", "hunter2"));
	EXPECT_EQ(B_OK, store.Lookup(kKey, &secret));
	EXPECT_EQ("hunter2", secret);
	// A separate program has to find the secret by its attributes, so a store that merely
	// remembered its own values would fail here.
	EXPECT_EQ("hunter2",
		secret_tool_lookup("/home/joe/.config/vantrel/Tracklore2"));

	// A second store under the same key replaces the first.
	ASSERT_EQ(B_OK,
		store.Store(kKey, "Tracklore firewall password", "correct horse"));
	EXPECT_EQ(B_OK, store.Lookup(kKey, &secret));
	EXPECT_EQ("correct horse", secret);

	EXPECT_EQ(B_OK, store.Clear(kKey));
	EXPECT_EQ(B_ENTRY_NOT_FOUND, store.Lookup(kKey, &secret));
	// Clearing is fine with an absent entry, while looking one up is an error.
	EXPECT_EQ(B_OK, store.Clear(kKey)) << "nothing left to clear";
}


TEST_F(SecretStoreKeyringTest, SecretsKeepTheirBytes)
{
	SecretStore store("settings");
	// An empty secret, a long one, multi-byte UTF-8, and characters that a text format might treat
	// as separators, quotes or line ends.
	std::string values[] = {"", std::string(255, 'p'),
		"p\xc3\xa4ss w\xc3\xb6rd", "semi;colon=\"quoted\"\n"};
	for (const std::string& value : values) {
		ASSERT_EQ(B_OK, store.Store(kKey, "label", value.c_str()));
		BString secret;
		EXPECT_EQ(B_OK, store.Lookup(kKey, &secret));
		// Built with the explicit length, so the byte count is compared along with the content.
		EXPECT_EQ(value, std::string(secret.String(), secret.Length()));
	}
}


TEST_F(SecretStoreKeyringTest, ScopesAndKeysKeepApart)
{
	SecretStore first("/one/Tracklore2");
	SecretStore second("/two/Tracklore2");
	ASSERT_EQ(B_OK, first.Store(kKey, "label", "first"));
	ASSERT_EQ(B_OK, second.Store(kKey, "label", "second"));
	// Same scope as the first entry but another key, so three entries now exist side by side.
	ASSERT_EQ(B_OK, first.Store("other_key", "label", "other"));

	BString secret;
	EXPECT_EQ(B_OK, first.Lookup(kKey, &secret));
	EXPECT_EQ("first", secret);
	EXPECT_EQ(B_OK, second.Lookup(kKey, &secret));
	EXPECT_EQ("second", secret);
	// Removes one entry of the three; the one in the other scope and the one under the other key
	// must both remain.
	EXPECT_EQ(B_OK, first.Clear(kKey));
	EXPECT_EQ(B_OK, second.Lookup(kKey, &secret));
	EXPECT_EQ(B_OK, first.Lookup("other_key", &secret));
	EXPECT_EQ("other", secret);
}


TEST_F(SecretStoreKeyringTest, KeyringGoingAwayIsAnErrorNotACrash)
{
	SecretStore store("settings");
	ASSERT_EQ(B_OK, store.Store(kKey, "label", "hunter2"));
	fBus.StopKeyring();
	EXPECT_FALSE(store.Available());
	BString secret;
	// The exact error is left open here; what counts is that the same store object reports failure
	// once its service is gone.
	EXPECT_NE(B_OK, store.Lookup(kKey, &secret));
	EXPECT_NE(B_OK, store.Store(kKey, "label", "other"));

	// A keyring started again finds what the first one kept on disk.
	ASSERT_TRUE(fBus.StartKeyring()) << fBus.Problem();
	// Still the first password, since the attempt to store "other" failed while the keyring was
	// down.
	EXPECT_EQ(B_OK, store.Lookup(kKey, &secret));
	EXPECT_EQ("hunter2", secret);
}


TEST_F(SecretStoreTest, WithoutASecretServiceNothingIsKept)
{
	// The test environment leaves no bus address, and its runtime folder
	// holds no bus socket.
	ASSERT_EQ(nullptr, getenv("DBUS_SESSION_BUS_ADDRESS"));
	{
		// Limited to this block, so this store is gone before the bus address changes; the one
		// below is created under the new address.
		SecretStore store("settings");
		EXPECT_FALSE(store.Available());
		BString secret;
		EXPECT_EQ(B_NAME_NOT_FOUND, store.Lookup(kKey, &secret));
		EXPECT_EQ(B_NAME_NOT_FOUND, store.Store(kKey, "label", "hunter2"));
		EXPECT_EQ(B_NAME_NOT_FOUND, store.Clear(kKey));
	}
	// An address where no bus listens.
	fEnvironment.Set("DBUS_SESSION_BUS_ADDRESS",
		"unix:path=" + fEnvironment.Path("no-bus"));
	SecretStore store("settings");
	EXPECT_FALSE(store.Available());
	EXPECT_NE(B_OK, store.Store(kKey, "label", "hunter2"));
}


TEST_F(SecretStoreTest, BusWithoutSecretService)
{
	// A bus without StartKeyring(): the connection exists but nobody offers the service, and the
	// errors are the same as with no bus address.
	SessionBus bus(fEnvironment);
	ASSERT_EQ("", bus.Problem());
	SecretStore store("settings");
	EXPECT_FALSE(store.Available());
	BString secret;
	EXPECT_EQ(B_NAME_NOT_FOUND, store.Lookup(kKey, &secret));
	EXPECT_EQ(B_NAME_NOT_FOUND, store.Store(kKey, "label", "hunter2"));
}


// The settings store keeps "firewall_pass" in the keyring, and the settings
// file holds no password.
TEST_F(SecretStoreKeyringTest, SettingsKeepThePasswordOutOfTheFile)
{
	std::string file = fEnvironment.ConfigHome() + "/" + kSettingsFolder + "/"
		+ kSettingsFile;
	Settings::Initialize(kSettingsFolder, kSettingsFile);
	Settings* settings = Settings::get_settings();
	ASSERT_NE(nullptr, settings);
	settings->SetString(kCddbHostKey, "cddb.example.org");
	settings->SetString(kFirewallUserKey, "joe");
	settings->SetString(kKey, "hunter2");
	EXPECT_STREQ("hunter2", settings->GetString(kKey).String());
	Settings::Save();

	std::string content = read_file(file);
	// Finding the host proves that the file was written, so the missing password below is not due
	// to an empty file.
	EXPECT_NE(std::string::npos, content.find("cddb.example.org"));
	EXPECT_EQ(std::string::npos, content.find("hunter2"));
	// The full path of the settings file is the scope under which Settings keeps its secrets.
	SecretStore store(file.c_str());
	BString secret;
	EXPECT_EQ(B_OK, store.Lookup(kKey, &secret));
	EXPECT_EQ("hunter2", secret);

	Settings::Initialize(kSettingsFolder, kSettingsFile);
	settings = Settings::get_settings();
	ASSERT_NE(nullptr, settings);
	EXPECT_STREQ("hunter2", settings->GetString(kKey).String());
	EXPECT_STREQ("joe", settings->GetString(kFirewallUserKey).String());

	// An emptied password leaves the keyring too.
	settings->SetString(kKey, "");
	Settings::Save();
	EXPECT_EQ(B_ENTRY_NOT_FOUND, store.Lookup(kKey, &secret));
	Settings::Initialize(kSettingsFolder, kSettingsFile);
	settings = Settings::get_settings();
	ASSERT_NE(nullptr, settings);
	// The key itself outlives the emptied password: after a reload it is present with an empty
	// value, not missing.
	EXPECT_TRUE(settings->HasString(kKey));
	EXPECT_STREQ("", settings->GetString(kKey).String());
	Settings::Save();
}


// A password that another process stores while the settings are loaded
// comes from the keyring at the next update, and a save that did not
// change it leaves it there.
TEST_F(SecretStoreKeyringTest, PasswordStoredFromOutsideIsTakenInAndKept)
{
	Settings::Initialize(kSettingsFolder, kSettingsFile);
	Settings* settings = Settings::get_settings();
	ASSERT_NE(nullptr, settings);
	settings->SetString(kKey, "hunter2");
	Settings::Save();
	// Reloading turns "hunter2" into a loaded value. Without this it could count as this process's
	// own change, which an update does not replace.
	Settings::Initialize(kSettingsFolder, kSettingsFile);
	settings = Settings::get_settings();
	ASSERT_NE(nullptr, settings);
	EXPECT_STREQ("hunter2", settings->GetString(kKey).String());
	// A change to another key gives the later save something to write while the password stays
	// unchanged here.
	settings->SetString(kCddbHostKey, "mine.example.org");

	int status = -1;
	// The dash makes the tool take the value from its standard input. The newline that printf adds
	// is not part of the stored password, as the comparisons with "new-secret" show.
	std::string output = run_command("printf 'new-secret\\n' | "
			+ std::string(TL_BINARY_DIR)
			+ "/tools/settings/tlsettings set firewall_pass string - 2>&1",
		&status);
	ASSERT_EQ(0, status) << output;
	Settings::Update();
	EXPECT_STREQ("new-secret", settings->GetString(kKey).String());

	// This save must write the changed host without putting the earlier "hunter2" back into the
	// keyring.
	Settings::Save();
	SecretStore store((
		fEnvironment.ConfigHome() + "/" + kSettingsFolder + "/" + kSettingsFile)
						  .c_str());
	BString secret;
	EXPECT_EQ(B_OK, store.Lookup(kKey, &secret));
	EXPECT_EQ("new-secret", secret);
	Settings::Initialize(kSettingsFolder, kSettingsFile);
	settings = Settings::get_settings();
	ASSERT_NE(nullptr, settings);
	EXPECT_STREQ("new-secret", settings->GetString(kKey).String());
	EXPECT_STREQ("mine.example.org",
		settings->GetString(kCddbHostKey).String());
	Settings::Save();
}


TEST_F(SecretStoreKeyringTest, PasswordOfAnOlderFileMovesIntoTheKeyring)
{
	std::string file = fEnvironment.ConfigHome() + "/" + kSettingsFolder + "/"
		+ kSettingsFile;
	// Copied into a string before the variable is unset, because the address is needed again to
	// reach the same keyring later.
	std::string address = getenv("DBUS_SESSION_BUS_ADDRESS");
	// Written where there was no secret store: the password is in the file,
	// for its owner only.
	fEnvironment.Unset("DBUS_SESSION_BUS_ADDRESS");
	Settings::Initialize(kSettingsFolder, kSettingsFile);
	ASSERT_NE(nullptr, Settings::get_settings());
	Settings::get_settings()->SetString(kKey, "hunter2");
	Settings::Save();
	EXPECT_NE(std::string::npos, read_file(file).find("hunter2"));
	EXPECT_EQ(std::filesystem::perms(0600),
		std::filesystem::status(file).permissions());

	fEnvironment.Set("DBUS_SESSION_BUS_ADDRESS", address);
	Settings::Initialize(kSettingsFolder, kSettingsFile);
	Settings* settings = Settings::get_settings();
	ASSERT_NE(nullptr, settings);
	EXPECT_STREQ("hunter2", settings->GetString(kKey).String());
	// Read before any further save, so the load alone must have rewritten the file.
	EXPECT_EQ(std::string::npos, read_file(file).find("hunter2"))
		<< "moved out of the file at load";
	SecretStore store(file.c_str());
	BString secret;
	EXPECT_EQ(B_OK, store.Lookup(kKey, &secret));
	EXPECT_EQ("hunter2", secret);
	// Saving again must not bring the password back into the file.
	Settings::Save();
	EXPECT_EQ(std::string::npos, read_file(file).find("hunter2"));
}
