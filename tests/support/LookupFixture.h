#ifndef LOOKUP_FIXTURE_H
#define LOOKUP_FIXTURE_H

// What the lookup tests share: a temporary user with the settings store
// loaded, the to-do folder, a CDDB server on a database of the test's own,
// the lookup looper, its console's text, to-do files and CD volumes.

#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include <Directory.h>
#include <Entry.h>
#include <File.h>
#include <FindDirectory.h>
#include <Node.h>
#include <Path.h>
#include <TextView.h>
#include <TypeConstants.h>
#include <Window.h>

#include "CDDBLooper.h"
#include "CdAttributes.h"
#include "CddbServer.h"
#include "CddbTimeout.h"
#include "ConsoleWindow.h"
#include "LookupFolders.h"
#include "MessageCodes.h"
#include "Settings.h"
#include "SettingsFile.h"
#include "SettingsKeys.h"
#include "TestEnvironment.h"
#include "ViewNames.h"


// The xmcd record of a disc with the given titles, lines ended by CR LF.
inline std::string
xmcd_record(const std::string& discId, const std::string& discTitle,
	const std::vector<std::string>& tracks)
{
	std::string record = "# xmcd\r\n#\r\nDISCID=" + discId
		+ "\r\nDTITLE=" + discTitle + "\r\nDYEAR=2001\r\n";
	for (size_t i = 0; i < tracks.size(); i++)
		record += "TTITLE" + std::to_string(i) + "=" + tracks[i] + "\r\n";
	record += "EXTD=\r\nPLAYORDER=\r\n";
	return record;
}


inline CDFS_TOC
make_toc(uint32 discId, const std::vector<int32>& starts,
	const std::vector<int32>& lengths, int32 playerKey = 42)
{
	CDFS_TOC toc = {};
	toc.track_count = (int32)starts.size();
	for (size_t i = 0; i < starts.size() && i < 100; i++) {
		toc.tracks[i].start = starts[i];
		toc.tracks[i].length = i < lengths.size() ? lengths[i] : 0;
	}
	toc.disc_id = discId;
	toc.player_key = playerKey;
	return toc;
}


// The example disc: three tracks, 678 seconds.
inline CDFS_TOC
example_toc()
{
	return make_toc(0x1a2b3c03, {150, 18000, 36000}, {17850, 18000, 15040});
}


class LookupTest : public EnvironmentTest {
protected:
	void SetUp() override
	{
		Settings::Initialize(kSettingsFolder, kSettingsFile);
		fSettings = Settings::get_settings();
		ASSERT_NE(fSettings, nullptr);
		make_folders(TodoFolder());
		make_folders(Database());
	}

	void TearDown() override
	{
		EndLooper();
		set_cddb_timeout(kCddbTimeout);
		fServer.reset();
		// Saving ends the store, so the next test loads its own.
		Settings::Save();
	}

	std::string TodoFolder() const
	{
		return fEnvironment.ConfigHome() + "/" + kToDoFolder;
	}

	std::string RecordFolder() const
	{
		return fEnvironment.ConfigHome() + "/" + kRecordFolder;
	}

	std::string Database() const { return fEnvironment.Path("cddb"); }

	void AddRecord(const std::string& category, const std::string& discId,
		const std::string& record)
	{
		make_folders(Database() + "/" + category);
		write_file(Database() + "/" + category + "/" + discId, record);
	}

	// Starts the CDDB server on the test's database and names it in the
	// settings.
	void StartServer(const std::string& mode = "normal")
	{
		fServer.reset(new CddbServer(Database()));
		ASSERT_TRUE(fServer->Start(mode)) << fServer->Error();
		fSettings->SetString(kCddbHostKey, fServer->Address().c_str());
	}

	CddbServer& Server() { return *fServer; }

	CDDBLooper* Looper()
	{
		if (fLooper == nullptr)
			fLooper = new CDDBLooper();
		return fLooper;
	}

	// Ends the looper as its owner does: Quit() from another thread, which
	// returns once the looper's thread has ended.
	void EndLooper()
	{
		if (fLooper == nullptr)
			return;
		if (fLooper->Lock())
			fLooper->Quit();
		fLooper = nullptr;
	}

	std::string ConsoleText()
	{
		ConsoleWindow* console = Looper()->Console();
		std::string text;
		if (console->Lock()) {
			BTextView* view = dynamic_cast<BTextView*>(
				console->FindView(kConsoleTextView));
			if (view != nullptr)
				text = view->Text();
			console->Unlock();
		}
		return text;
	}

	// Waits until the console shows a text; a Watchdog ends a test that
	// waits for ever.
	void WaitForConsole(const std::string& text)
	{
		while (ConsoleText().find(text) == std::string::npos)
			usleep(10000);
	}

	std::string WriteTodo(const std::string& name, const CDFS_TOC& toc)
	{
		std::string path = TodoFolder() + "/" + name;
		write_file(path, std::string((const char*)&toc, sizeof(toc)));
		return path;
	}

	entry_ref RefFor(const std::string& path)
	{
		BEntry entry(path.c_str());
		entry_ref ref;
		EXPECT_EQ(entry.GetRef(&ref), B_OK) << path;
		return ref;
	}

	bool Exists(const std::string& path)
	{
		return access(path.c_str(), F_OK) == 0;
	}

	Settings* fSettings = nullptr;
	std::unique_ptr<CddbServer> fServer;
	CDDBLooper* fLooper = nullptr;
};


inline bool
folder_is_empty(const std::string& path)
{
	BDirectory folder(path.c_str());
	return folder.InitCheck() == B_OK && folder.CountEntries() == 0;
}


// A CD volume as the CD audio file system mounts it: a folder in the
// volumes folder whose root carries "CD:cddbid" and whose cdda folder holds
// the track files. Built next to the volumes folder and moved in, so that
// it appears whole.
inline std::string
mount_volume(const TestEnvironment& environment, const std::string& name,
	uint32 discId, int tracks)
{
	std::string volumes = environment.DataHome() + "/volumes";
	std::string staging = environment.DataHome() + "/staging-" + name;
	make_folders(volumes);
	make_folders(staging + "/" + kTrackFolder);
	for (int i = 1; i <= tracks; i++) {
		char track[32];
		snprintf(track, sizeof(track), "/Track %02d", i);
		write_file(staging + "/" + kTrackFolder + track, "audio");
	}
	BNode root(staging.c_str());
	EXPECT_EQ(root.WriteAttr(kDiscIdAttribute, B_INT32_TYPE, 0, &discId,
				  sizeof(discId)),
		(ssize_t)sizeof(discId));
	root.Unset();
	std::string mountPoint = volumes + "/" + name;
	EXPECT_EQ(rename(staging.c_str(), mountPoint.c_str()), 0);
	return mountPoint;
}

#endif
