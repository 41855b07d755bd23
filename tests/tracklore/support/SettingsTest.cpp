#include "Settings.h"

#include <Node.h>
#include <OS.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "FileCreation.h"
#include "SettingsFile.h"
#include "SettingsKeys.h"
#include "TestEnvironment.h"
#include "host/HostFaults.h"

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

	// Another type under a key: the getter gives its default.
	settings->SetInt32(kCddbHostKey, 7);
	EXPECT_STREQ("", settings->GetString(kCddbHostKey).String());
}


// A set stores its value even where the key held another type (a file
// written by hand or by another version): the value set is the value read.
TEST_F(SettingsTest, SetReplacesAFieldOfAnotherType)
{
	Settings::Initialize(kSettingsFolder, kSettingsFile);
	Settings* settings = Settings::get_settings();
	ASSERT_NE(nullptr, settings);

	struct Case {
		const char* key;
		void (*plant)(Settings*, const char*);
		void (*set)(Settings*, const char*);
		bool (*holds)(Settings*, const char*);
		type_code type;
	};
	const Case cases[] = {
		{kCddbHostKey, [](Settings* s, const char* k) { s->SetInt32(k, 42); },
			[](Settings* s, const char* k) {
				s->SetString(k, "cddb.example.org");
			},
			[](Settings* s, const char* k) {
				return s->GetString(k) == "cddb.example.org";
			},
			B_STRING_TYPE},
		{kEnabledKey,
			[](Settings* s, const char* k) { s->SetString(k, "yes"); },
			[](Settings* s, const char* k) { s->SetBool(k, true); },
			[](Settings* s, const char* k) { return s->GetBool(k); },
			B_BOOL_TYPE},
		{kFirewallTypeKey,
			[](Settings* s, const char* k) { s->SetInt16(k, 1); },
			[](Settings* s, const char* k) { s->SetInt32(k, 2); },
			[](Settings* s, const char* k) { return s->GetInt32(k) == 2; },
			B_INT32_TYPE},
		{kFirewallPortKey,
			[](Settings* s, const char* k) { s->SetInt32(k, 1080); },
			[](Settings* s, const char* k) { s->SetInt16(k, 3128); },
			[](Settings* s, const char* k) { return s->GetInt16(k) == 3128; },
			B_INT16_TYPE},
		{kConsoleFrameKey,
			[](Settings* s, const char* k) { s->SetBool(k, true); },
			[](Settings* s, const char* k) {
				s->SetRect(k, BRect(1, 2, 3, 4));
			},
			[](Settings* s, const char* k) {
				return s->GetRect(k) == BRect(1, 2, 3, 4);
			},
			B_RECT_TYPE},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.key);
		c.plant(settings, c.key);
		c.set(settings, c.key);
		EXPECT_TRUE(c.holds(settings, c.key));
		type_code type;
		int32 count;
		ASSERT_EQ(B_OK, settings->GetInfo(c.key, &type, &count));
		EXPECT_EQ(c.type, type);
		EXPECT_EQ(1, count);
	}
	EXPECT_STREQ("", Settings::TakeReport().String());

	// A key no field can be named by is not stored, and says so.
	std::string longKey(300, 'k');
	settings->SetString(longKey.c_str(), "value");
	EXPECT_FALSE(settings->HasString(longKey.c_str()));
	EXPECT_NE(std::string::npos,
		std::string(Settings::TakeReport().String())
			.find("could not be stored"));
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
	BMessage old;
	// A message of the test's own takes every field.
	(void)old.AddString(kCddbHostKey, "old.example.org");
	ssize_t size = old.FlattenedSize();
	std::string oldBytes(size, '\0');
	ASSERT_EQ(B_OK, old.Flatten(&oldBytes[0], size));
	make_folders(Folder());
	write_file(File(), oldBytes);
	std::filesystem::permissions(File(), std::filesystem::perms(0644));

	Settings::Initialize(kSettingsFolder, kSettingsFile);
	Settings* settings = Settings::get_settings();
	ASSERT_NE(nullptr, settings);
	EXPECT_EQ(0600u, Mode(File())) << "an older, wider file is closed at load";
	EXPECT_STREQ("old.example.org", settings->GetString(kCddbHostKey).String());
	EXPECT_STREQ("", Settings::TakeReport().String());
	settings->SetString(kCddbHostKey, "kept");

	// The new content cannot be written: the place of the folder it is
	// written in is taken by a file, which stays.
	std::string staging = Folder() + "/.Tracklore2.new-"
		+ std::to_string(getpid());
	write_file(staging, "not ours");
	Settings::Save();
	EXPECT_EQ(settings, Settings::get_settings());
	EXPECT_EQ(oldBytes, read_file(File()));
	EXPECT_EQ("not ours", read_file(staging));
	EXPECT_NE(std::string::npos,
		std::string(Settings::TakeReport().String())
			.find("Settings not saved"));
	std::filesystem::remove(staging);

	// Nor when the place of the new file is taken by a folder.
	make_folders(staging + "/Tracklore2/taken");
	Settings::Save();
	EXPECT_EQ(settings, Settings::get_settings());
	EXPECT_EQ(oldBytes, read_file(File()));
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

	Settings::TakeReport();
	Settings::Save();
	EXPECT_EQ(NULL, Settings::get_settings());
	EXPECT_STREQ("", Settings::TakeReport().String());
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
		if (!race->settings->HasString("shared"))
			return B_ERROR;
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


namespace {

std::string
flattened(const BMessage& message)
{
	std::string bytes(message.FlattenedSize(), '\0');
	EXPECT_EQ(B_OK, message.Flatten(&bytes[0], bytes.size()));
	return bytes;
}


// What a user has after setting up a firewall: the values that a damaged
// file must not take with it.
BMessage
configured()
{
	BMessage message;
	// A message of the test's own takes every field.
	(void)message.AddString(kCddbHostKey, "cddb.example.org");
	(void)message.AddBool(kUseFirewallKey, true);
	(void)message.AddString(kFirewallHostKey, "socks.example.org");
	(void)message.AddInt16(kFirewallPortKey, 1080);
	(void)message.AddString(kFirewallPasswordKey, "hunter2");
	(void)message.AddRect(kConsoleFrameKey, BRect(10, 20, 310, 220));
	return message;
}

} // namespace


// A file that does not read whole keeps what can be read, is kept aside
// for the user, is said to be damaged, and is never saved over.
TEST_F(SettingsTest, DamagedFileIsMovedAsideWithWhatCouldBeRead)
{
	const std::string whole = flattened(configured());
	// Where the fourth field (the firewall port) begins.
	BMessage three;
	// A message of the test's own takes every field.
	(void)three.AddString(kCddbHostKey, "cddb.example.org");
	(void)three.AddBool(kUseFirewallKey, true);
	(void)three.AddString(kFirewallHostKey, "socks.example.org");
	const size_t fourth = flattened(three).size() - 1;

	std::string flipped = whole;
	flipped[fourth + 6] = (char)0xff; // the port's name length
	std::string random(200, '\0');
	for (size_t i = 0; i < random.size(); i++)
		random[i] = (char)(i * 37 + 11);

	const struct {
		const char* what;
		std::string bytes;
		int32 recovered;
	} cases[] = {
		{"cut in half", whole.substr(0, whole.size() / 2), 2},
		{"cut inside the fourth field", whole.substr(0, fourth + 7), 3},
		{"a field damaged", flipped, 3},
		{"without its final byte", whole.substr(0, whole.size() - 1), 6},
		{"random bytes", random, 0},
		{"empty", "", 0},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.what);
		make_folders(Folder());
		write_file(File(), c.bytes);
		Settings::Initialize(kSettingsFolder, kSettingsFile);
		Settings* settings = Settings::get_settings();
		ASSERT_NE(nullptr, settings);
		EXPECT_EQ(c.recovered, settings->CountNames(B_ANY_TYPE));
		if (c.recovered >= 2) {
			EXPECT_STREQ("cddb.example.org",
				settings->GetString(kCddbHostKey).String());
			EXPECT_TRUE(settings->GetBool(kUseFirewallKey));
		}
		if (c.recovered >= 3) {
			EXPECT_STREQ("socks.example.org",
				settings->GetString(kFirewallHostKey).String());
		}

		std::string report = Settings::TakeReport().String();
		EXPECT_NE(std::string::npos, report.find("is damaged")) << report;
		EXPECT_NE(std::string::npos, report.find("Tracklore2.damaged"));
		EXPECT_STREQ("", Settings::TakeReport().String()) << "said once";
		EXPECT_EQ(c.bytes, read_file(File() + ".damaged"));
		// What was read is written at once, for a run that never saves.
		BMessage rewritten;
		std::string bytes = read_file(File());
		ASSERT_EQ(B_OK, rewritten.Unflatten(bytes.data()));
		EXPECT_EQ(c.recovered, rewritten.CountNames(B_ANY_TYPE));
		EXPECT_EQ(0600u, Mode(File()));

		// The next save writes a new file with what was read and set; the
		// damaged one stays as it was.
		settings->SetInt16(kFirewallPortKey, 3128);
		Settings::Save();
		ASSERT_EQ(NULL, Settings::get_settings());
		EXPECT_EQ(c.bytes, read_file(File() + ".damaged"));
		Settings::Initialize(kSettingsFolder, kSettingsFile);
		settings = Settings::get_settings();
		EXPECT_EQ(3128, settings->GetInt16(kFirewallPortKey));
		EXPECT_EQ(c.recovered >= 2 ? "cddb.example.org" : "",
			std::string(settings->GetString(kCddbHostKey).String()));
		EXPECT_STREQ("", Settings::TakeReport().String());
		Settings::Save();
		std::filesystem::remove_all(Folder());
	}
}


TEST_F(SettingsTest, DamagedFileTakesTheNextFreeNameAside)
{
	make_folders(Folder());
	write_file(File() + ".damaged", "first");
	write_file(File() + ".damaged.2", "second");
	write_file(File(), "third");
	Settings::Initialize(kSettingsFolder, kSettingsFile);
	ASSERT_NE(nullptr, Settings::get_settings());
	EXPECT_NE(std::string::npos,
		std::string(Settings::TakeReport().String())
			.find("'Tracklore2.damaged.3'"));
	EXPECT_EQ("first", read_file(File() + ".damaged"));
	EXPECT_EQ("second", read_file(File() + ".damaged.2"));
	EXPECT_EQ("third", read_file(File() + ".damaged.3"));
}


// The settings file as a link (to a file outside the folder, or dangling):
// the link's target is neither read, nor narrowed, nor written; the link
// stays a link, and the user is told why nothing is saved.
TEST_F(SettingsTest, LinkInThePlaceOfTheFileIsNeitherFollowedNorReplaced)
{
	const std::string outside = fEnvironment.Path("elsewhere");
	const std::string bytes = flattened(configured());
	const struct {
		const char* what;
		bool target;
	} cases[] = {
		{"to a settings file elsewhere", true},
		{"dangling", false},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.what);
		make_folders(Folder());
		if (c.target) {
			write_file(outside, bytes);
			std::filesystem::permissions(outside, std::filesystem::perms(0644));
		}
		std::filesystem::create_symlink(outside, File());

		Settings::Initialize(kSettingsFolder, kSettingsFile);
		Settings* settings = Settings::get_settings();
		ASSERT_NE(nullptr, settings);
		EXPECT_EQ(0, settings->CountNames(B_ANY_TYPE));
		std::string report = Settings::TakeReport().String();
		EXPECT_NE(std::string::npos, report.find("is a link")) << report;

		settings->SetString(kCddbHostKey, "new.example.org");
		Settings::Save();
		EXPECT_EQ(settings, Settings::get_settings()) << "not saved";
		report = Settings::TakeReport().String();
		EXPECT_NE(std::string::npos, report.find("Settings not saved"))
			<< report;
		EXPECT_TRUE(std::filesystem::is_symlink(File()));
		if (c.target) {
			EXPECT_EQ(0644u, Mode(outside));
			EXPECT_EQ(bytes, read_file(outside));
		} else {
			EXPECT_FALSE(std::filesystem::exists(outside));
		}

		// Once the user has removed the link, a save makes the file.
		std::filesystem::remove(File());
		Settings::Save();
		EXPECT_EQ(NULL, Settings::get_settings());
		EXPECT_TRUE(std::filesystem::is_regular_file(File()));
		if (c.target) {
			EXPECT_EQ(bytes, read_file(outside));
		}
		std::filesystem::remove_all(Folder());
		std::filesystem::remove(outside);
	}
}


// Staged copies of the file hold the password: whatever a save that never
// finished left is gone after the next start, unless a save in another
// process is still writing it.
TEST_F(SettingsTest, StartRemovesWhatUnfinishedSavesLeft)
{
	make_folders(Folder());
	write_file(File(), flattened(configured()));
	const std::string stale = Folder() + "/.Tracklore2.new-999999";
	make_folders(stale);
	write_file(stale + "/Tracklore2", flattened(configured()));
	const std::string empty = Folder() + "/.Tracklore2.new-999998";
	make_folders(empty);
	const std::string running = Folder() + "/.Tracklore2.new-999997";
	make_folders(running);
	write_file(running + "/Tracklore2", "being written");
	BNode saving(running.c_str());
	ASSERT_EQ(B_OK, saving.Lock());
	const std::string other = Folder() + "/.Tracklore2.new-notes";
	write_file(other, "a file of the user's");

	Settings::Initialize(kSettingsFolder, kSettingsFile);
	ASSERT_NE(nullptr, Settings::get_settings());
	EXPECT_FALSE(std::filesystem::exists(stale));
	EXPECT_FALSE(std::filesystem::exists(empty));
	EXPECT_EQ("being written", read_file(running + "/Tracklore2"));
	EXPECT_EQ("a file of the user's", read_file(other));
	EXPECT_STREQ("hunter2",
		Settings::get_settings()->GetString(kFirewallPasswordKey).String());
	// The lock was taken above.
	(void)saving.Unlock();
}


namespace {

const char* const kNewHost = "new.example.org";
const char* const kNewPassword = "new-secret";


// A save in a child process that the host ends, as a kill would, at the
// nth call of the operation. True when it was killed; false when the save
// ran to its end before that call came.
bool
save_killed_at(host_operation operation, int32 nth)
{
	pid_t child = fork();
	if (child == 0) {
		Settings::Initialize(kSettingsFolder, kSettingsFile);
		Settings* settings = Settings::get_settings();
		settings->SetString(kCddbHostKey, kNewHost);
		settings->SetString(kFirewallPasswordKey, kNewPassword);
		host_die(operation, nth);
		Settings::Save();
		_exit(Settings::get_settings() == NULL ? 0 : 1);
	}
	int status = 0;
	EXPECT_EQ(child, waitpid(child, &status, 0));
	if (WIFSIGNALED(status))
		return WTERMSIG(status) == SIGKILL;
	EXPECT_EQ(0, WEXITSTATUS(status)) << "the save failed without a kill";
	return false;
}


// The files below the folder that hold the text.
std::vector<std::string>
files_holding(const std::string& folder, const std::string& text)
{
	std::vector<std::string> found;
	std::error_code error;
	for (const auto& entry :
		std::filesystem::recursive_directory_iterator(folder, error)) {
		if (entry.is_regular_file()
			&& read_file(entry.path().string()).find(text) != std::string::npos)
			found.push_back(entry.path().string());
	}
	return found;
}

} // namespace


// A save killed before any one of its steps leaves the old file or the new
// one, whole; the next start leaves no copy of either password but the one
// in the settings file.
TEST_F(SettingsTest, SaveKilledAtAnyStepLeavesOneWholeFileAndNoStrayCopy)
{
	Watchdog watchdog(120);
	const std::string oldBytes = flattened(configured());
	const struct {
		const char* what;
		host_operation operation;
	} steps[] = {
		{"making a folder", kHostFileMakeFolder},
		{"opening", kHostFileOpen},
		{"writing", kHostFileWrite},
		{"syncing", kHostFileSync},
		{"renaming", kHostFileRename},
		{"removing", kHostFileRemove},
	};
	for (const auto& step : steps) {
		int32 kills = 0;
		for (int32 nth = 1; nth < 50; nth++) {
			SCOPED_TRACE(std::string(step.what) + " #" + std::to_string(nth));
			make_folders(Folder());
			write_file(File(), oldBytes);
			std::filesystem::permissions(File(), std::filesystem::perms(0600));
			bool killed = save_killed_at(step.operation, nth);
			if (killed)
				kills++;

			BMessage left;
			std::string bytes = read_file(File());
			ASSERT_EQ(B_OK, left.Unflatten(bytes.data())) << "a whole file";
			BString host;
			// A file without the host leaves it empty, which the check below
			// shows.
			(void)left.FindString(kCddbHostKey, &host);
			bool isNew = host == kNewHost;
			EXPECT_TRUE(isNew || bytes == oldBytes) << host.String();
			if (!killed) {
				EXPECT_TRUE(isNew) << "a finished save leaves the new file";
			}

			// The next start.
			Settings::Initialize(kSettingsFolder, kSettingsFile);
			ASSERT_NE(nullptr, Settings::get_settings());
			EXPECT_STREQ("", Settings::TakeReport().String());
			EXPECT_EQ(std::vector<std::string>{File()},
				files_holding(Folder(), isNew ? kNewPassword : "hunter2"));
			EXPECT_EQ(std::vector<std::string>(),
				files_holding(Folder(), isNew ? "hunter2" : kNewPassword));
			EXPECT_EQ(1,
				std::distance(std::filesystem::directory_iterator(Folder()),
					std::filesystem::directory_iterator()))
				<< "nothing staged left";
			Settings::Save();
			ASSERT_EQ(NULL, Settings::get_settings());
			std::filesystem::remove_all(Folder());
			if (!killed)
				break;
		}
		EXPECT_GT(kills, 0) << step.what;
	}
}


namespace {

// Stores a setting as another process does while this one holds the store.
void
set_from_outside(const std::string& arguments)
{
	std::string command = std::string(TL_BINARY_DIR)
		+ "/tools/settings/tlsettings set " + arguments + " 2>&1";
	int status = -1;
	std::string output = run_command(command, &status);
	EXPECT_EQ(0, status) << arguments << ": " << output;
}


// What another process stores below, over the firewall host that this
// process sets to "mine.example.org".
void
store_theirs()
{
	set_from_outside("cddb_host string theirs.example.org");
	set_from_outside("firewall_host string theirs-proxy.example.org");
	set_from_outside("notify bool false");
}


// What both together leave.
void
expect_theirs_and_mine(Settings* settings)
{
	EXPECT_STREQ("theirs.example.org",
		settings->GetString(kCddbHostKey).String());
	EXPECT_STREQ("mine.example.org",
		settings->GetString(kFirewallHostKey).String());
	EXPECT_FALSE(settings->GetBool(kNotifyKey));
}

} // namespace


// A save writes what this process changed over what the file holds then:
// what another process stored since the load stays, unless this process
// changed the same key itself. Setting a key to the value it holds is no
// change.
TEST_F(SettingsTest, SaveKeepsWhatAnotherProcessStoredSinceTheLoad)
{
	set_from_outside("cddb_host string old.example.org");
	set_from_outside("firewall_host string old-proxy.example.org");
	Settings::Initialize(kSettingsFolder, kSettingsFile);
	Settings* settings = Settings::get_settings();
	ASSERT_NE(nullptr, settings);
	settings->SetString(kFirewallHostKey, "mine.example.org");
	settings->SetBool(kEnabledKey, true);
	settings->SetString(kCddbHostKey, "old.example.org");

	store_theirs();
	Settings::Save();
	ASSERT_EQ(NULL, Settings::get_settings());
	EXPECT_STREQ("", Settings::TakeReport().String());

	Settings::Initialize(kSettingsFolder, kSettingsFile);
	settings = Settings::get_settings();
	ASSERT_NE(nullptr, settings);
	expect_theirs_and_mine(settings);
	EXPECT_TRUE(settings->GetBool(kEnabledKey));
	EXPECT_EQ(4, settings->CountNames(B_ANY_TYPE));
}


// The running store takes in what another process stored, except where it
// changed a key itself, and saves it back as it was stored.
TEST_F(SettingsTest, UpdateTakesInWhatAnotherProcessStored)
{
	Settings::Initialize(kSettingsFolder, kSettingsFile);
	Settings* settings = Settings::get_settings();
	ASSERT_NE(nullptr, settings);
	settings->SetString(kFirewallHostKey, "mine.example.org");
	Settings::Update();
	EXPECT_STREQ("mine.example.org",
		settings->GetString(kFirewallHostKey).String())
		<< "no file yet";

	store_theirs();
	EXPECT_TRUE(settings->GetBool(kNotifyKey)) << "not before the update";
	Settings::Update();
	expect_theirs_and_mine(settings);

	// A damaged file changes nothing until the next save deals with it.
	write_file(File(), "damaged");
	Settings::Update();
	EXPECT_STREQ("theirs.example.org",
		settings->GetString(kCddbHostKey).String());

	Settings::Save();
	ASSERT_EQ(NULL, Settings::get_settings());
	EXPECT_NE(std::string::npos,
		std::string(Settings::TakeReport().String())
			.find("was damaged since it was read"));
	EXPECT_EQ("damaged", read_file(File() + ".damaged"));
	Settings::Initialize(kSettingsFolder, kSettingsFile);
	settings = Settings::get_settings();
	ASSERT_NE(nullptr, settings);
	expect_theirs_and_mine(settings);
}
