#include "Settings.h"

#include <OS.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "FileCreation.h"
#include "SettingsFile.h"
#include "SettingsKeys.h"
#include "TestEnvironment.h"

namespace {

class SettingsTest : public EnvironmentTest {
protected:
	void TearDown() override
	{
		// Leave the store unnamed for the next test, whatever happened.
		if (Settings::get_settings() != NULL) {
			std::error_code ignored;
			std::filesystem::permissions(Folder(), std::filesystem::perms(0755),
				ignored);
			std::filesystem::remove_all(Folder());
			Settings::Save();
		}
		ASSERT_EQ(NULL, Settings::get_settings());
	}

	std::string Folder() const
	{
		return fEnvironment.ConfigHome() + "/" + kSettingsFolder;
	}
	std::string File() const { return Folder() + "/" + kSettingsFile; }

	static unsigned Mode(const std::string& path)
	{
		std::error_code error;
		std::filesystem::perms
			permissions = std::filesystem::status(path, error).permissions();
		return error ? 0 : (unsigned)permissions & 07777;
	}
};

} // namespace


TEST_F(SettingsTest, UnnamedUntilInitializedAndNamedOnce)
{
	EXPECT_EQ(NULL, Settings::get_settings());
	Settings::Initialize(kSettingsFolder, kSettingsFile);
	Settings* settings = Settings::get_settings();
	ASSERT_NE(nullptr, settings);
	settings->SetString(kCddbHostKey, "first");

	Settings::Initialize("other", "names");
	EXPECT_EQ(settings, Settings::get_settings()) << "no reload";
	EXPECT_STREQ("first", settings->GetString(kCddbHostKey).String());

	Settings::Save();
	EXPECT_EQ(NULL, Settings::get_settings());
	EXPECT_EQ(0600u, Mode(File())) << "saved under the first names";
}


TEST_F(SettingsTest, DefaultsAndTypedValues)
{
	Settings::Initialize(kSettingsFolder, kSettingsFile);
	Settings* settings = Settings::get_settings();
	ASSERT_NE(nullptr, settings);

	EXPECT_FALSE(settings->GetBool(kEnabledKey));
	EXPECT_EQ(0, settings->GetInt16(kFirewallPortKey));
	EXPECT_EQ(0, settings->GetInt32(kFirewallTypeKey));
	EXPECT_STREQ("", settings->GetString(kCddbHostKey).String());
	EXPECT_EQ(BRect(0, 0, 0, 0), settings->GetRect(kConsoleFrameKey));

	// A key holds one value, the last one set.
	settings->SetInt32(kFirewallTypeKey, 1);
	settings->SetInt32(kFirewallTypeKey, 2);
	EXPECT_EQ(2, settings->GetInt32(kFirewallTypeKey));
	type_code type;
	int32 count;
	ASSERT_EQ(B_OK, settings->GetInfo(kFirewallTypeKey, &type, &count));
	EXPECT_EQ(1, count);

	// An empty string is stored, and told apart from a missing key.
	settings->SetString(kFileNameFormatKey, "");
	EXPECT_TRUE(settings->HasString(kFileNameFormatKey));
	EXPECT_FALSE(settings->HasString(kCddbHostKey));

	settings->SetInt16(kFirewallPortKey, (int16)40000);
	EXPECT_EQ(-25536, settings->GetInt16(kFirewallPortKey));

	// Another type under a key: the getter gives its default and the
	// setter changes nothing.
	settings->SetBool(kFirewallTypeKey, true);
	EXPECT_FALSE(settings->GetBool(kFirewallTypeKey));
	EXPECT_EQ(2, settings->GetInt32(kFirewallTypeKey));
}


TEST_F(SettingsTest, SavedFileIsTheFlattenedStoreAndReadsBack)
{
	Settings::Initialize(kSettingsFolder, kSettingsFile);
	Settings* settings = Settings::get_settings();
	settings->SetString(kCddbHostKey, "cddb.example.org");
	settings->SetBool(kEnabledKey, true);
	settings->SetInt32(kFirewallTypeKey, 1);
	settings->SetInt16(kFirewallPortKey, 1080);
	settings->SetRect(kConsoleFrameKey, BRect(10, 20, 310, 220));

	BMessage expected(*settings);
	ssize_t size = expected.FlattenedSize();
	std::string bytes(size, '\0');
	ASSERT_EQ(B_OK, expected.Flatten(&bytes[0], size));

	Settings::Save();
	ASSERT_EQ(NULL, Settings::get_settings());
	EXPECT_EQ(bytes, read_file(File()));
	EXPECT_EQ(0600u, Mode(File()));
	EXPECT_EQ(0755u, Mode(Folder()));
	// No temporary file is left behind.
	EXPECT_EQ(1,
		std::distance(std::filesystem::directory_iterator(Folder()),
			std::filesystem::directory_iterator()));

	Settings::Initialize(kSettingsFolder, kSettingsFile);
	settings = Settings::get_settings();
	ASSERT_NE(nullptr, settings);
	EXPECT_STREQ("cddb.example.org",
		settings->GetString(kCddbHostKey).String());
	EXPECT_TRUE(settings->GetBool(kEnabledKey));
	EXPECT_EQ(1, settings->GetInt32(kFirewallTypeKey));
	EXPECT_EQ(1080, settings->GetInt16(kFirewallPortKey));
	EXPECT_EQ(BRect(10, 20, 310, 220), settings->GetRect(kConsoleFrameKey));
	EXPECT_EQ(5, settings->CountNames(B_ANY_TYPE));
}


TEST_F(SettingsTest, FailingSaveKeepsStoreAndOldFile)
{
	make_folders(Folder());
	write_file(File(), "old content");
	std::filesystem::permissions(File(), std::filesystem::perms(0644));

	Settings::Initialize(kSettingsFolder, kSettingsFile);
	Settings* settings = Settings::get_settings();
	ASSERT_NE(nullptr, settings);
	EXPECT_EQ(0600u, Mode(File())) << "an older, wider file is closed at load";
	EXPECT_EQ(0, settings->CountNames(B_ANY_TYPE)) << "not a message: empty";
	settings->SetString(kCddbHostKey, "kept");

	// The new content cannot be written: the place of the folder it is
	// written in is taken by a file, which stays.
	std::string staging = Folder() + "/.Tracklore2.new-"
		+ std::to_string(getpid());
	write_file(staging, "not ours");
	Settings::Save();
	EXPECT_EQ(settings, Settings::get_settings());
	EXPECT_EQ("old content", read_file(File()));
	EXPECT_EQ("not ours", read_file(staging));
	std::filesystem::remove(staging);

	// Nor when the place of the new file is taken by a folder.
	make_folders(staging + "/Tracklore2/taken");
	Settings::Save();
	EXPECT_EQ(settings, Settings::get_settings());
	EXPECT_EQ("old content", read_file(File()));
	std::filesystem::remove_all(staging);

	// The file cannot be replaced: its place is taken by a folder.
	std::filesystem::remove(File());
	make_folders(File());
	Settings::Save();
	EXPECT_EQ(settings, Settings::get_settings());
	EXPECT_STREQ("kept", settings->GetString(kCddbHostKey).String());
	std::filesystem::remove_all(File());

	// The folder cannot be made: a file is in its place.
	std::filesystem::remove_all(Folder());
	write_file(Folder(), "");
	Settings::Save();
	EXPECT_EQ(settings, Settings::get_settings());
	std::filesystem::remove(Folder());

	Settings::Save();
	EXPECT_EQ(NULL, Settings::get_settings());
	Settings::Initialize(kSettingsFolder, kSettingsFile);
	EXPECT_STREQ("kept",
		Settings::get_settings()->GetString(kCddbHostKey).String());
}


// A file is created with the process's default permissions and narrowed to
// 0600 only afterwards; whoever opens it in between keeps reading what is
// written to it later, the password included. So no file may come into
// being where others can look, only folders that they cannot enter.
TEST_F(SettingsTest, SavedContentNeverPassesThroughAFileOthersCanOpen)
{
	make_folders(Folder());
	Settings::Initialize(kSettingsFolder, kSettingsFile);
	Settings* settings = Settings::get_settings();
	ASSERT_NE(nullptr, settings);
	settings->SetString(kFirewallPasswordKey, "secret");

	CreatedFiles created(Folder());
	ASSERT_TRUE(created.Watching());
	{
		CreationMask openToAll(0);
		Settings::Save();
	}
	ASSERT_EQ(NULL, Settings::get_settings());

	std::vector<std::string> files = created.Names();
	EXPECT_EQ(std::vector<std::string>(), files);
	EXPECT_EQ(0600u, Mode(File()));
	EXPECT_EQ(1,
		std::distance(std::filesystem::directory_iterator(Folder()),
			std::filesystem::directory_iterator()))
		<< "nothing left behind";
}


namespace {

struct Race {
	Settings* settings;
	std::atomic<bool> stop{false};
	int index;
};


int32
hammer(void* data)
{
	Race* race = static_cast<Race*>(data);
	BString key("key");
	key << race->index;
	for (int32 i = 0; i < 3000; i++) {
		race->settings->SetInt32(key.String(), i);
		if (race->settings->GetInt32(key.String()) != i)
			return B_ERROR;
		race->settings->SetString("shared", key.String());
		BString shared = race->settings->GetString("shared");
		if (shared.FindFirst("key") != 0)
			return B_ERROR;
		race->settings->SetRect("frame", BRect(0, 0, i, i));
		race->settings->GetBool(kEnabledKey);
	}
	return B_OK;
}

} // namespace


TEST_F(SettingsTest, GetsAndSetsFromSeveralThreads)
{
	Watchdog watchdog(120);
	Settings::Initialize(kSettingsFolder, kSettingsFile);
	Settings* settings = Settings::get_settings();
	Race races[3];
	thread_id threads[3];
	for (int i = 0; i < 3; i++) {
		races[i].settings = settings;
		races[i].index = i;
		threads[i] = spawn_thread(hammer, "settings user", B_NORMAL_PRIORITY,
			&races[i]);
		// The thread was spawned just now.
		(void)resume_thread(threads[i]);
	}
	for (thread_id thread : threads) {
		status_t result = B_ERROR;
		// Only the thread's end is awaited.
		(void)wait_for_thread(thread, &result);
		EXPECT_EQ(B_OK, result);
	}
	for (int i = 0; i < 3; i++) {
		BString key("key");
		key << i;
		EXPECT_EQ(2999, settings->GetInt32(key.String()));
	}
	EXPECT_EQ(BRect(0, 0, 2999, 2999), settings->GetRect("frame"));
}
