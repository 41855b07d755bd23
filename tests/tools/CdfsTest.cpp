#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <Directory.h>
#include <Entry.h>
#include <Node.h>
#include <NodeInfo.h>
#include <TypeConstants.h>
#include <Volume.h>
#include <VolumeRoster.h>

#include "ChildProcess.h"
#include "TestEnvironment.h"

namespace {

const char* const kCdfs = TL_BINARY_DIR "/tools/cdfs/cdfs";

struct CdfsRun {
	int status;
	std::string output;
	// The "key: value" lines of the output.
	std::map<std::string, std::string> values;
};


class CdfsTest : public EnvironmentTest {
protected:
	void SetUp() override
	{
		const char* old = getenv("BE_VOLUMES_DIR");
		fOldVolumes = old != nullptr ? old : "";
		fHadVolumes = old != nullptr;
		fVolumes = fEnvironment.Path("volumes");
		setenv("BE_VOLUMES_DIR", fVolumes.c_str(), 1);
	}

	void TearDown() override
	{
		if (fHadVolumes)
			setenv("BE_VOLUMES_DIR", fOldVolumes.c_str(), 1);
		else
			unsetenv("BE_VOLUMES_DIR");
	}

	CdfsRun Cdfs(std::vector<std::string> arguments)
	{
		arguments.insert(arguments.begin(), kCdfs);
		std::string outputPath = fEnvironment.Path(
			"cdfs-output-" + std::to_string(fRuns++));
		ChildProcess process;
		CdfsRun run = {-1, "", {}};
		if (!process.Start(arguments, outputPath, false)) {
			ADD_FAILURE() << process.Error();
			return run;
		}
		EXPECT_TRUE(process.WaitForExit(30)) << "cdfs did not end";
		run.status = process.ExitStatus();
		run.output = read_file(outputPath);
		size_t start = 0;
		while (start < run.output.size()) {
			size_t end = run.output.find('\n', start);
			if (end == std::string::npos)
				end = run.output.size();
			std::string line = run.output.substr(start, end - start);
			size_t colon = line.find(": ");
			if (colon != std::string::npos)
				run.values[line.substr(0, colon)] = line.substr(colon + 2);
			start = end + 1;
		}
		return run;
	}

	std::string ToDoFolder() const
	{
		return fEnvironment.ConfigHome() + "/cdda/TODO";
	}

	Watchdog fWatchdog{90, "CdfsTest"};
	std::string fVolumes;
	std::string fOldVolumes;
	bool fHadVolumes = false;
	int fRuns = 0;
};


// The names of the mounted CD volumes, through the storage kit, sorted:
// the roster's order follows node numbers, not the order of mounting.
std::vector<std::string>
cd_volume_names()
{
	std::vector<std::string> names;
	BVolumeRoster roster;
	BVolume volume;
	while (roster.GetNextVolume(&volume) == B_OK) {
		BDirectory root;
		uint32 id;
		if (volume.GetRootDirectory(&root) == B_OK
			&& root.ReadAttr("CD:cddbid", B_INT32_TYPE, 0, &id, sizeof(id))
				== sizeof(id)) {
			char name[B_FILE_NAME_LENGTH];
			EXPECT_EQ(B_OK, volume.GetName(name));
			names.push_back(name);
		}
	}
	std::sort(names.begin(), names.end());
	return names;
}


void
put(std::string& record, size_t offset, uint32 value)
{
	for (int i = 0; i < 4; i++)
		record[offset + i] = (char)(value >> (8 * i) & 0xff);
}


TEST_F(CdfsTest, ComputesTheDiscIdOfATableOfContents)
{
	struct Case {
		std::vector<std::string> toc;
		const char* discId;
	} cases[] = {
		// Starts at seconds 2, 240 and 480: digit sums 2 + 6 + 12 = 20 (0x14);
		// 680 - 2 = 678 seconds (0x2a6); 3 tracks.
		{{"--frames", "150,18000,36000", "--leadout", "51040"}, "1402a603"},
		// The same disc given by its lengths, from frame 150 on.
		{{"--lengths", "17850,18000,15040"}, "1402a603"},
		// One track from second 0 to second 60: sum 0, 60 seconds (0x3c).
		{{"--frames", "0", "--leadout", "4500"}, "00003c01"},
		// Seconds 2 and 266 (digit sums 2 + 14 = 16), lead-out at 533.
		{{"--frames", "150,20000", "--leadout", "40000"}, "10021302"},
		// 99 tracks of 2000 frames: the digit sums add up to 1401, and
		// 1401 % 255 = 126 (0x7e); 2642 - 2 = 2640 seconds (0xa50).
		{{"--lengths",
			 [] {
				 std::string list = "2000";
				 for (int i = 1; i < 99; i++)
					 list += ",2000";
				 return list;
			 }()},
			"7e0a5063"},
	};
	for (Case& test : cases) {
		SCOPED_TRACE(test.discId);
		CdfsRun mount = Cdfs([&] {
			std::vector<std::string> args = {"mount"};
			args.insert(args.end(), test.toc.begin(), test.toc.end());
			return args;
		}());
		ASSERT_EQ(0, mount.status) << mount.output;
		EXPECT_EQ(test.discId, mount.values["disc id"]);
		CdfsRun eject = Cdfs({"eject", test.discId});
		EXPECT_EQ(0, eject.status) << eject.output;
	}
}


TEST_F(CdfsTest, MountsTheVolumeAndDropsTheToDoFile)
{
	CdfsRun mount = Cdfs(
		{"mount", "--frames", "150,18000,36000", "--leadout", "51040"});
	ASSERT_EQ(0, mount.status) << mount.output;
	EXPECT_EQ("Audio CD", mount.values["volume"]);
	EXPECT_EQ(fVolumes + "/Audio CD", mount.values["mount point"]);
	EXPECT_EQ(ToDoFolder() + "/1402a603", mount.values["to-do file"]);
	EXPECT_EQ("3", mount.values["tracks"]);

	// The volume, as the lookup finds it.
	BVolumeRoster roster;
	BVolume volume;
	bool found = false;
	while (roster.GetNextVolume(&volume) == B_OK) {
		char name[B_FILE_NAME_LENGTH];
		if (volume.GetName(name) != B_OK || std::string(name) != "Audio CD")
			continue;
		found = true;
		EXPECT_TRUE(volume.KnowsAttr());
		BDirectory root;
		ASSERT_EQ(B_OK, volume.GetRootDirectory(&root));
		attr_info info;
		ASSERT_EQ(B_OK, root.GetAttrInfo("CD:cddbid", &info));
		EXPECT_EQ((type_code)B_INT32_TYPE, info.type);
		EXPECT_EQ(4, info.size);
		uint32 id = 0;
		EXPECT_EQ(4,
			root.ReadAttr("CD:cddbid", B_INT32_TYPE, 0, &id, sizeof(id)));
		EXPECT_EQ(0x1402a603u, id);
	}
	EXPECT_TRUE(found);

	BDirectory tracks((fVolumes + "/Audio CD/cdda").c_str());
	ASSERT_EQ(B_OK, tracks.InitCheck());
	EXPECT_EQ(3, tracks.CountEntries());
	const char* lengths[] = {"3:58", "4:00", "3:20"};
	for (int i = 0; i < 3; i++) {
		std::string name = "Track 0" + std::to_string(i + 1);
		SCOPED_TRACE(name);
		BEntry entry;
		ASSERT_EQ(B_OK, tracks.FindEntry(name.c_str(), &entry, false));
		BNode node(&entry);
		BNodeInfo info(&node);
		char type[B_MIME_TYPE_LENGTH];
		ASSERT_EQ(B_OK, info.GetType(type));
		EXPECT_STREQ("audio/x-cdda", type);
		int32 number = 0;
		EXPECT_EQ(4,
			node.ReadAttr("Audio:Track", B_INT32_TYPE, 0, &number,
				sizeof(number)));
		EXPECT_EQ(i + 1, number);
		char length[16] = {};
		EXPECT_GT(node.ReadAttr("Audio:Length", B_STRING_TYPE, 0, length,
					  sizeof(length) - 1),
			0);
		EXPECT_STREQ(lengths[i], length);
	}

	// The to-do record, little-endian: count, then start and length of each
	// track in 16-byte entries, the disc id at 1604, the key at 1608.
	std::string record(1612, '\0');
	put(record, 0, 3);
	put(record, 4, 150);
	put(record, 8, 17850);
	put(record, 20, 18000);
	put(record, 24, 18000);
	put(record, 36, 36000);
	put(record, 40, 15040);
	put(record, 1604, 0x1402a603);
	put(record, 1608, strtoul(mount.values["player key"].c_str(), nullptr, 16));
	std::string written = read_file(ToDoFolder() + "/1402a603");
	ASSERT_EQ(1612u, written.size());
	EXPECT_EQ(record, written);
	EXPECT_EQ(8u, mount.values["player key"].size());

	// The key comes from the table of contents alone.
	CdfsRun again = Cdfs(
		{"mount", "--lengths", "17850,18000,15040", "--name", "Other"});
	ASSERT_EQ(0, again.status) << again.output;
	EXPECT_EQ(mount.values["player key"], again.values["player key"]);
	CdfsRun other = Cdfs(
		{"mount", "--lengths", "17850,18000,15041", "--name", "Third"});
	ASSERT_EQ(0, other.status) << other.output;
	EXPECT_NE(mount.values["player key"], other.values["player key"]);
}


TEST_F(CdfsTest, TakesAGivenNameIdAndKey)
{
	CdfsRun mount = Cdfs({"mount", "--lengths", "17850,18000,15040", "--id",
		"1a2b3c03", "--key", "0000abcd", "--name", "Example"});
	ASSERT_EQ(0, mount.status) << mount.output;
	EXPECT_EQ("1a2b3c03", mount.values["disc id"]);
	EXPECT_EQ("0000abcd", mount.values["player key"]);
	std::string written = read_file(ToDoFolder() + "/1a2b3c03");
	ASSERT_EQ(1612u, written.size());
	std::string tail(written, 1604);
	EXPECT_EQ(std::string("\x03\x3c\x2b\x1a\xcd\xab\x00\x00", 8), tail);
	EXPECT_EQ(std::vector<std::string>{"Example"}, cd_volume_names());
}


TEST_F(CdfsTest, MountsTheSameDiscTwiceAndEjectsByNameOrId)
{
	const std::vector<std::string> disc = {"mount", "--frames",
		"150,18000,36000", "--leadout", "51040"};
	CdfsRun first = Cdfs(disc);
	CdfsRun second = Cdfs(disc);
	CdfsRun third = Cdfs(
		{"mount", "--lengths", "1000,2000", "--name", "Other"});
	ASSERT_EQ(0, first.status) << first.output;
	ASSERT_EQ(0, second.status) << second.output;
	ASSERT_EQ(0, third.status) << third.output;
	EXPECT_EQ("Audio CD 2", second.values["volume"]);
	EXPECT_EQ(ToDoFolder() + "/1402a603-2", second.values["to-do file"]);
	EXPECT_EQ((std::vector<std::string>{"Audio CD", "Audio CD 2", "Other"}),
		cd_volume_names());

	CdfsRun list = Cdfs({"list"});
	EXPECT_EQ(0, list.status);
	std::vector<std::string> lines;
	for (size_t start = 0, end;
		 (end = list.output.find('\n', start)) != std::string::npos;
		 start = end + 1) {
		lines.push_back(list.output.substr(start, end - start));
	}
	std::sort(lines.begin(), lines.end());
	EXPECT_EQ((std::vector<std::string>{third.values["disc id"] + "\tOther\t"
					  + fVolumes + "/Other",
				  "1402a603\tAudio CD\t" + fVolumes + "/Audio CD",
				  "1402a603\tAudio CD 2\t" + fVolumes + "/Audio CD 2"}),
		lines);

	CdfsRun byName = Cdfs({"eject", "Audio CD 2"});
	EXPECT_EQ(0, byName.status) << byName.output;
	EXPECT_EQ((std::vector<std::string>{"Audio CD", "Other"}),
		cd_volume_names());

	// An id ejects every volume of that disc.
	CdfsRun second2 = Cdfs(disc);
	ASSERT_EQ(0, second2.status);
	CdfsRun byId = Cdfs({"eject", "1402a603"});
	EXPECT_EQ(0, byId.status) << byId.output;
	EXPECT_EQ(std::vector<std::string>{"Other"}, cd_volume_names());
	EXPECT_FALSE(BEntry((fVolumes + "/Audio CD").c_str()).Exists());

	CdfsRun missing = Cdfs({"eject", "1402a603"});
	EXPECT_EQ(1, missing.status);
	EXPECT_NE(std::string::npos, missing.output.find("cdfs: "))
		<< missing.output;

	// Ejecting leaves the to-do files to the lookup.
	BDirectory toDo(ToDoFolder().c_str());
	EXPECT_EQ(4, toDo.CountEntries());
	// Nothing is left of the folders the volumes were built and ejected in.
	BDirectory parent(fEnvironment.Root().c_str());
	BEntry entry;
	while (parent.GetNextEntry(&entry) == B_OK) {
		char name[B_FILE_NAME_LENGTH] = "";
		// An entry that has no name leaves the name empty, which the check
		// below shows.
		(void)entry.GetName(name);
		EXPECT_NE(0, strncmp(name, ".cdfs-", 6)) << name;
	}
}


TEST_F(CdfsTest, MountsAHundredTracks)
{
	std::string lengths = "750";
	for (int i = 1; i < 100; i++)
		lengths += ",750";
	CdfsRun mount = Cdfs({"mount", "--lengths", lengths});
	ASSERT_EQ(0, mount.status) << mount.output;
	EXPECT_EQ("100", mount.values["tracks"]);
	BDirectory tracks((fVolumes + "/Audio CD/cdda").c_str());
	EXPECT_EQ(100, tracks.CountEntries());
	EXPECT_TRUE(tracks.Contains("Track 99"));
	EXPECT_TRUE(tracks.Contains("Track 100"));
	std::string record = read_file(
		ToDoFolder() + "/" + mount.values["disc id"]);
	ASSERT_EQ(1612u, record.size());
	EXPECT_EQ(std::string("\x64\0\0\0", 4), record.substr(0, 4));
	// The last entry: start 150 + 99 * 750 = 74400, length 750.
	EXPECT_EQ(std::string("\xa0\x22\x01\x00\xee\x02\x00\x00", 8),
		record.substr(4 + 99 * 16, 8));
}


TEST_F(CdfsTest, RefusesBadCommandsAndMountsNothing)
{
	std::string tooMany = "750";
	for (int i = 1; i < 101; i++)
		tooMany += ",750";
	struct Case {
		std::vector<std::string> args;
		int status;
	} cases[] = {
		{{}, 2},
		{{"spin"}, 2},
		{{"mount"}, 2},
		{{"mount", "--frames", "150,18000"}, 2},
		{{"mount", "--frames", "150,18000", "--leadout", "18000"}, 2},
		{{"mount", "--frames", "150,150", "--leadout", "18000"}, 2},
		{{"mount", "--frames", "-1", "--leadout", "18000"}, 2},
		{{"mount", "--frames", "150,x", "--leadout", "18000"}, 2},
		{{"mount", "--frames", "150,", "--leadout", "18000"}, 2},
		{{"mount", "--lengths", "100,0"}, 2},
		{{"mount", "--lengths", "2147483000,2000"}, 2},
		{{"mount", "--lengths", tooMany}, 2},
		{{"mount", "--lengths", "100", "--frames", "150", "--leadout", "300"},
			2},
		{{"mount", "--lengths", "100", "--id", "xyz"}, 2},
		{{"mount", "--lengths", "100", "--id", "123456789"}, 2},
		{{"mount", "--lengths", "100", "--name"}, 2},
		{{"mount", "--lengths", "100", "--name", "A/B"}, 1},
		{{"mount", "--lengths", "100", "--name", ""}, 1},
		{{"mount", "--lengths", "100", "--name", ".."}, 1},
		{{"mount", "--lengths", "100", "--colour", "red"}, 2},
		{{"eject"}, 2},
		{{"eject", "Audio CD"}, 1},
		{{"list", "all"}, 2},
	};
	for (const Case& test : cases) {
		std::string trace;
		for (const std::string& arg : test.args)
			trace += "'" + arg.substr(0, 40) + "' ";
		SCOPED_TRACE(trace);
		CdfsRun run = Cdfs(test.args);
		EXPECT_EQ(test.status, run.status) << run.output;
	}
	EXPECT_TRUE(cd_volume_names().empty());
	EXPECT_FALSE(BEntry(ToDoFolder().c_str()).Exists());
}

} // namespace
