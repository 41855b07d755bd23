#include "SecretStore.h"

#include <Errors.h>

#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "ChildProcess.h"
#include "Settings.h"
#include "SettingsFile.h"
#include "SettingsKeys.h"
#include "TestEnvironment.h"

// The secret store against a real GNOME Keyring on a private session bus,
// and without any Secret Service.

#if defined(__SANITIZE_THREAD__)
// GLib's bus thread hands memory over through futexes that ThreadSanitizer
// does not see; what it reports from inside GLib's own calls is not ours.
extern "C" const char*
__tsan_default_suppressions()
{
	return "called_from_lib:libglib-2.0.so.0\n"
		"called_from_lib:libgio-2.0.so.0\n"
		"called_from_lib:libgobject-2.0.so.0\n";
}
#endif

namespace {

// A session bus of the test's own, without service activation, so that
// nothing but what the test starts answers on it. Its address replaces
// DBUS_SESSION_BUS_ADDRESS for the life of the object.
class SessionBus {
public:
	explicit SessionBus(const TestEnvironment& environment)
		:
		fEnvironment(environment)
	{
		const char* old = getenv("DBUS_SESSION_BUS_ADDRESS");
		fHadAddress = old != NULL;
		if (old != NULL)
			fOldAddress = old;

		std::string folder = environment.Path("bus");
		make_folders(folder);
		std::string config = environment.Path("bus.conf");
		write_file(config,
			"<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-BUS Bus "
			"Configuration 1.0//EN\"\n"
			" \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
			"<busconfig>\n"
			"  <type>session</type>\n"
			"  <listen>unix:dir=" + folder + "</listen>\n"
			"  <auth>EXTERNAL</auth>\n"
			"  <policy context=\"default\">\n"
			"    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
			"    <allow eavesdrop=\"true\"/>\n"
			"    <allow own=\"*\"/>\n"
			"  </policy>\n"
			"</busconfig>\n");
		if (!fBus.Start({"/usr/bin/dbus-daemon", "--config-file=" + config,
				"--nofork", "--print-address=3"},
				environment.Path("dbus.log"), true)) {
			fProblem = fBus.Error();
			return;
		}
		std::string address;
		if (!fBus.ReadLine(address, 10)) {
			fProblem = "dbus-daemon gave no address: "
				+ read_file(environment.Path("dbus.log"));
			return;
		}
		setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
	}

	~SessionBus()
	{
		fKeyring.Stop();
		fBus.Stop();
		if (fHadAddress)
			setenv("DBUS_SESSION_BUS_ADDRESS", fOldAddress.c_str(), 1);
		else
			unsetenv("DBUS_SESSION_BUS_ADDRESS");
	}

	const std::string& Problem() const { return fProblem; }

	// GNOME Keyring's secrets component, its login keyring created and
	// unlocked with an empty password (a line feed alone on its input).
	bool StartKeyring()
	{
		if (!fKeyring.Start({"/bin/sh", "-c",
				"exec /usr/bin/gnome-keyring-daemon --foreground --unlock "
				"--components=secrets <<EOF\n\nEOF\n"},
				fEnvironment.Path("keyring.log"), false)) {
			fProblem = fKeyring.Error();
			return false;
		}
		SecretStore probe("probe");
		BString nothing;
		for (int attempt = 0; attempt < 200; attempt++) {
			if (probe.Available()
				&& probe.Lookup("probe", &nothing) == B_ENTRY_NOT_FOUND) {
				return true;
			}
			if (!fKeyring.Running())
				break;
			usleep(50000);
		}
		fProblem = "gnome-keyring-daemon did not come up: "
			+ read_file(fEnvironment.Path("keyring.log"));
		return false;
	}

	void StopKeyring() { fKeyring.Stop(); }

private:
	const TestEnvironment& fEnvironment;
	ChildProcess fBus;
	ChildProcess fKeyring;
	bool fHadAddress;
	std::string fOldAddress;
	std::string fProblem;
};


class SecretStoreTest : public EnvironmentTest {
protected:
	SecretStoreTest()
		:
		fWatchdog(60, "secret store test")
	{
	}

	Watchdog fWatchdog;
};


class SecretStoreKeyringTest : public SecretStoreTest {
protected:
	SecretStoreKeyringTest()
		:
		fBus(fEnvironment)
	{
	}

	void SetUp() override
	{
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
	std::string command = "secret-tool lookup application Tracklore setting "
		+ std::string(kKey) + " settings_file '" + scope + "' 2>/dev/null";
	FILE* pipe = popen(command.c_str(), "r");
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

}	// namespace


TEST_F(SecretStoreKeyringTest, StoresLooksUpReplacesAndClears)
{
	SecretStore store("/home/joe/.config/vantrel/Tracklore2");
	EXPECT_TRUE(store.Available());
	BString secret("untouched");
	EXPECT_EQ(B_ENTRY_NOT_FOUND, store.Lookup(kKey, &secret));
	EXPECT_EQ("untouched", secret);

	ASSERT_EQ(B_OK, store.Store(kKey, "Tracklore firewall password", "hunter2"));
	EXPECT_EQ(B_OK, store.Lookup(kKey, &secret));
	EXPECT_EQ("hunter2", secret);
	EXPECT_EQ("hunter2", secret_tool_lookup("/home/joe/.config/vantrel/Tracklore2"));

	// A second store under the same key replaces the first.
	ASSERT_EQ(B_OK, store.Store(kKey, "Tracklore firewall password", "correct horse"));
	EXPECT_EQ(B_OK, store.Lookup(kKey, &secret));
	EXPECT_EQ("correct horse", secret);

	EXPECT_EQ(B_OK, store.Clear(kKey));
	EXPECT_EQ(B_ENTRY_NOT_FOUND, store.Lookup(kKey, &secret));
	EXPECT_EQ(B_OK, store.Clear(kKey)) << "nothing left to clear";
}


TEST_F(SecretStoreKeyringTest, SecretsKeepTheirBytes)
{
	SecretStore store("settings");
	std::string values[] = {"", std::string(255, 'p'), "p\xc3\xa4ss w\xc3\xb6rd",
		"semi;colon=\"quoted\"\n"};
	for (const std::string& value : values) {
		ASSERT_EQ(B_OK, store.Store(kKey, "label", value.c_str()));
		BString secret;
		EXPECT_EQ(B_OK, store.Lookup(kKey, &secret));
		EXPECT_EQ(value, std::string(secret.String(), secret.Length()));
	}
}


TEST_F(SecretStoreKeyringTest, ScopesAndKeysKeepApart)
{
	SecretStore first("/one/Tracklore2");
	SecretStore second("/two/Tracklore2");
	ASSERT_EQ(B_OK, first.Store(kKey, "label", "first"));
	ASSERT_EQ(B_OK, second.Store(kKey, "label", "second"));
	ASSERT_EQ(B_OK, first.Store("other_key", "label", "other"));

	BString secret;
	EXPECT_EQ(B_OK, first.Lookup(kKey, &secret));
	EXPECT_EQ("first", secret);
	EXPECT_EQ(B_OK, second.Lookup(kKey, &secret));
	EXPECT_EQ("second", secret);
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
	EXPECT_NE(B_OK, store.Lookup(kKey, &secret));
	EXPECT_NE(B_OK, store.Store(kKey, "label", "other"));

	// A keyring started again finds what the first one kept on disk.
	ASSERT_TRUE(fBus.StartKeyring()) << fBus.Problem();
	EXPECT_EQ(B_OK, store.Lookup(kKey, &secret));
	EXPECT_EQ("hunter2", secret);
}


TEST_F(SecretStoreTest, WithoutASecretServiceNothingIsKept)
{
	// The test environment leaves no bus address, and its runtime folder
	// holds no bus socket.
	ASSERT_EQ(nullptr, getenv("DBUS_SESSION_BUS_ADDRESS"));
	{
		SecretStore store("settings");
		EXPECT_FALSE(store.Available());
		BString secret;
		EXPECT_EQ(B_NAME_NOT_FOUND, store.Lookup(kKey, &secret));
		EXPECT_EQ(B_NAME_NOT_FOUND, store.Store(kKey, "label", "hunter2"));
		EXPECT_EQ(B_NAME_NOT_FOUND, store.Clear(kKey));
	}
	// An address where no bus listens.
	setenv("DBUS_SESSION_BUS_ADDRESS",
		("unix:path=" + fEnvironment.Path("no-bus")).c_str(), 1);
	SecretStore store("settings");
	EXPECT_FALSE(store.Available());
	EXPECT_NE(B_OK, store.Store(kKey, "label", "hunter2"));
}


TEST_F(SecretStoreTest, BusWithoutSecretService)
{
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
	std::string file = fEnvironment.ConfigHome() + "/" + kSettingsFolder + "/" + kSettingsFile;
	Settings::Initialize(kSettingsFolder, kSettingsFile);
	Settings* settings = Settings::get_settings();
	ASSERT_NE(nullptr, settings);
	settings->SetString(kCddbHostKey, "cddb.example.org");
	settings->SetString(kFirewallUserKey, "joe");
	settings->SetString(kKey, "hunter2");
	EXPECT_STREQ("hunter2", settings->GetString(kKey).String());
	Settings::Save();

	std::string content = read_file(file);
	EXPECT_NE(std::string::npos, content.find("cddb.example.org"));
	EXPECT_EQ(std::string::npos, content.find("hunter2"));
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
	EXPECT_TRUE(settings->HasString(kKey));
	EXPECT_STREQ("", settings->GetString(kKey).String());
	Settings::Save();
}


TEST_F(SecretStoreKeyringTest, PasswordOfAnOlderFileMovesIntoTheKeyring)
{
	std::string file = fEnvironment.ConfigHome() + "/" + kSettingsFolder + "/" + kSettingsFile;
	std::string address = getenv("DBUS_SESSION_BUS_ADDRESS");
	// Written where there was no secret store: the password is in the file,
	// for its owner only.
	unsetenv("DBUS_SESSION_BUS_ADDRESS");
	Settings::Initialize(kSettingsFolder, kSettingsFile);
	ASSERT_NE(nullptr, Settings::get_settings());
	Settings::get_settings()->SetString(kKey, "hunter2");
	Settings::Save();
	EXPECT_NE(std::string::npos, read_file(file).find("hunter2"));
	struct stat info;
	ASSERT_EQ(0, stat(file.c_str(), &info));
	EXPECT_EQ(0600u, info.st_mode & 0777);

	setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
	Settings::Initialize(kSettingsFolder, kSettingsFile);
	Settings* settings = Settings::get_settings();
	ASSERT_NE(nullptr, settings);
	EXPECT_STREQ("hunter2", settings->GetString(kKey).String());
	EXPECT_EQ(std::string::npos, read_file(file).find("hunter2"))
		<< "moved out of the file at load";
	SecretStore store(file.c_str());
	BString secret;
	EXPECT_EQ(B_OK, store.Lookup(kKey, &secret));
	EXPECT_EQ("hunter2", secret);
	Settings::Save();
	EXPECT_EQ(std::string::npos, read_file(file).find("hunter2"));
}
