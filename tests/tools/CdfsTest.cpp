#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <Directory.h>
#include <Entry.h>
#include <Node.h>
#include <NodeInfo.h>
#include <Path.h>
#include <TextView.h>
#include <TypeConstants.h>
#include <Volume.h>
#include <VolumeRoster.h>

#include "CDDBLooper.h"
#include "CdAttributes.h"
#include "CdfsDaemon.h"
#include "CddbServer.h"
#include "ChildProcess.h"
#include "ConsoleWindow.h"
#include "LookupFolders.h"
#include "Settings.h"
#include "TestEnvironment.h"
#include "host/LocalSockets.h"

namespace {

const char* const kCdfs = TL_BINARY_DIR "/tools/cdfs/cdfs";
// One sector is 1/75 of a second of 16-bit stereo sound at 44100 Hz: 44100 * 4 / 75 = 2352 bytes.
// Lengths and starts counted in sectors or frames below turn into seconds by dividing by 75.
const int32 kSectorBytes = 2352;

// What one run of the tool left behind. Tests index values with [], which inserts an empty string
// for a key the tool did not print, so a missing line fails a comparison instead of crashing.
struct CdfsRun {
	int status;
	std::string output;
	// The "key: value" lines of the output.
	std::map<std::string, std::string> values;
};


// Whether a file system is mounted at path.
bool
mounted(const std::string& path)
{
	// The kernel writes a space in a mount path as the four characters \040, so the path is put
	// into the same form before the search. Tabs, newlines and backslashes get such escapes too
	// but are not converted here, so path must not contain them.
	std::string table = read_file("/proc/self/mountinfo");
	std::string escaped;
	for (char c : path)
		escaped += c == ' ' ? std::string("\\040") : std::string(1, c);
	// The blanks on both sides make the match cover a whole field. Without them "/x/volumes" would
	// also be found inside "/x/volumes2" or "/x/volumes/Audio".
	return table.find(" " + escaped + " ") != std::string::npos;
}


class CdfsTest : public EnvironmentTest {
protected:
	// The variable is set before the daemon starts, so that the daemon, the tool and the storage
	// kit in this process can agree on one folder. If the start fails, the test body is skipped,
	// but TearDown still runs.
	void SetUp() override
	{
		fVolumes = fEnvironment.Path("volumes");
		fEnvironment.Set("BE_VOLUMES_DIR", fVolumes);
		ASSERT_TRUE(fDaemon.Start()) << fDaemon.Error();
	}

	void TearDown() override
	{
		// The daemon ends cleanly and takes its mount along.
		EXPECT_TRUE(fDaemon.Stop()) << fDaemon.Log();
		// Both checks are EXPECT, so a mount left behind is reported even when the stop itself
		// went wrong.
		EXPECT_FALSE(mounted(fVolumes));
	}

	// Runs the tool to its end and parses its output. A run that cannot start adds a failure and
	// comes back with status -1, which the callers' checks for 0, 1 or 2 then reject as well.
	CdfsRun Cdfs(std::vector<std::string> arguments)
	{
		arguments.insert(arguments.begin(), kCdfs);
		// The counter gives each run in a test its own output file, so a later run cannot
		// overwrite what an earlier one printed.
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
			// A last line without a newline still counts: end becomes the size of the output, and
			// start = end + 1 then ends the loop.
			size_t end = run.output.find('\n', start);
			if (end == std::string::npos)
				end = run.output.size();
			std::string line = run.output.substr(start, end - start);
			// Only the first ": " splits a line, so a value may contain more of them. "disc id:
			// 1402a603" becomes the key "disc id" with the value "1402a603"; lines without the
			// separator stay in output alone, and a repeated key keeps its last value.
			size_t colon = line.find(": ");
			if (colon != std::string::npos)
				run.values[line.substr(0, colon)] = line.substr(colon + 2);
			start = end + 1;
		}
		return run;
	}

	std::string ToDoFolder() const
	{
		return fEnvironment.ConfigHome() + "/" + kToDoFolder;
	}

	Watchdog fWatchdog{90, "CdfsTest"};
	CdfsDaemon fDaemon;
	std::string fVolumes;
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
			&& root.ReadAttr(kDiscIdAttribute, B_INT32_TYPE, 0, &id, sizeof(id))
				== sizeof(id)) {
			char name[B_FILE_NAME_LENGTH];
			EXPECT_EQ(B_OK, volume.GetName(name));
			names.push_back(name);
		}
	}
	std::sort(names.begin(), names.end());
	return names;
}


std::set<std::string>
folder_names(const std::string& path)
{
	std::set<std::string> names;
	BDirectory folder(path.c_str());
	BEntry entry;
	while (folder.GetNextEntry(&entry) == B_OK) {
		char name[B_FILE_NAME_LENGTH];
		EXPECT_EQ(B_OK, entry.GetName(name));
		names.insert(name);
	}
	return names;
}


// Writes value at offset in little-endian order, over bytes that must already exist: record has to
// be at least offset + 4 long. 0x1402a603 at 1604 becomes 03 a6 02 14.
void
put(std::string& record, size_t offset, uint32 value)
{
	for (int i = 0; i < 4; i++)
		record[offset + i] = (char)(value >> (8 * i) & 0xff);
}


// Opens the file anew, reads once at offset and returns just the bytes it got: fewer at the end of
// the file, none on failure. error tells an empty answer at the end (0) from a failed open or read
// (its errno).
std::string
read_at(const std::string& path, off_t offset, size_t size,
	int* error = nullptr)
{
	std::string bytes(size, '\0');
	int fd = open(path.c_str(), O_RDONLY);
	ssize_t got = fd < 0 ? -1 : pread(fd, &bytes[0], size, offset);
	// errno is taken before close(), which may change it. When open() failed, pread() was not
	// called and errno is still the one from open().
	if (error != nullptr)
		*error = got < 0 ? errno : 0;
	if (fd >= 0)
		close(fd);
	bytes.resize(got < 0 ? 0 : got);
	return bytes;
}


off_t
file_size(const std::string& path)
{
	// A file that cannot be examined gives -1, which matches no expected size.
	struct stat st;
	return stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}


// The 44 bytes expected in front of a track's samples. Comparing them whole also pins the sizes
// stored in them.
std::string
wav_header(uint32 dataBytes)
{
	std::string header = "RIFF....WAVEfmt ";
	// The size at offset 4 leaves out the first 8 bytes of the file, hence 44 - 8 = 36 plus the
	// data. For 18000 sectors that is 36 + 42336000 = 42336036.
	put(header, 4, 36 + dataBytes);
	// The length of 20 is given because the literal contains zero bytes, at which a plain string
	// would end. In order: a format chunk of 16 bytes, PCM, 2 channels, 0xac44 = 44100 Hz, 0x2b110
	// = 176400 bytes per second, 4 bytes per sample pair, 16 bits.
	header += std::
		string("\x10\0\0\0\x01\0\x02\0\x44\xac\0\0\x10\xb1\x02\0\x04\0\x10\0",
			20);
	header += "data....";
	put(header, 40, dataBytes);
	return header;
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
		// One track from second 2 to second 62: sum 2, 60 seconds (0x3c).
		{{"--frames", "150", "--leadout", "4650"}, "02003c01"},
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
		ASSERT_EQ(B_OK, root.GetAttrInfo(kDiscIdAttribute, &info));
		EXPECT_EQ((type_code)B_INT32_TYPE, info.type);
		EXPECT_EQ(4, info.size);
		uint32 id = 0;
		EXPECT_EQ(4,
			root.ReadAttr(kDiscIdAttribute, B_INT32_TYPE, 0, &id, sizeof(id)));
		EXPECT_EQ(0x1402a603u, id);
	}
	EXPECT_TRUE(found);

	BDirectory tracks((fVolumes + "/Audio CD/cdda").c_str());
	ASSERT_EQ(B_OK, tracks.InitCheck());
	EXPECT_EQ(3, tracks.CountEntries());
	const char* lengths[] = {"3:58", "4:00", "3:20"};
	for (int i = 0; i < 3; i++) {
		std::string name = cd_track_name(i + 1).String();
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
	// Silence of the tracks' lengths: 17850, 18000 and 15040 sectors.
	std::string second = fVolumes + "/Audio CD/cdda/Track 02";
	EXPECT_EQ(44 + 18000 * 2352, file_size(second));
	EXPECT_EQ(wav_header(18000 * 2352), read_at(second, 0, 44));
	EXPECT_EQ(std::string(5000, '\0'),
		read_at(second, 44 + 2352 * 9000 + 7, 5000));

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
	// The constructor copies from offset 1604 to the end and throws if the string is shorter, so
	// the size is asserted first.
	std::string tail(written, 1604);
	// Id and key in little-endian order: 1a2b3c03 is stored as 03 3c 2b 1a and 0000abcd as cd ab
	// 00 00. The count of 8 keeps the zero bytes at the end.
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
					  + fVolumes + "/Other\tsimulated",
				  "1402a603\tAudio CD\t" + fVolumes + "/Audio CD\tsimulated",
				  "1402a603\tAudio CD 2\t" + fVolumes
					  + "/Audio CD 2\tsimulated"}),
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

	// An ejected disc is not to be looked up: its to-do file went with it.
	EXPECT_EQ(std::set<std::string>{third.values["disc id"]},
		folder_names(ToDoFolder()));
}


TEST_F(CdfsTest, TheRosterSeesADiscRenamedByAnotherProgram)
{
	CdfsRun mount = Cdfs({"mount", "--lengths", "1000,2000"});
	ASSERT_EQ(0, mount.status) << mount.output;
	// The roster's names alone, as a pass that opens no root gives them.
	auto names = [] {
		// IsRemovable() stands in for the attribute check of cd_volume_names(), which would have
		// to open the root and so could refresh what this test wants to find out about.
		std::vector<std::string> found;
		BVolumeRoster roster;
		BVolume volume;
		while (roster.GetNextVolume(&volume) == B_OK) {
			char name[B_FILE_NAME_LENGTH];
			if (volume.GetName(name) == B_OK && volume.IsRemovable())
				found.push_back(name);
		}
		return found;
	};
	// Long enough after the mount that the kits trust what they listed.
	// A pause cut short only comes sooner.
	(void)snooze(2500000);
	// This call lets the storage kit remember the old name just before it changes. The next one,
	// right after the rename, must not answer from that memory.
	EXPECT_EQ(std::vector<std::string>{"Audio CD"}, names());
	// A plain rename() goes past BVolume::SetName(), as another program's would, so the storage
	// kit in this process is not told.
	ASSERT_EQ(0,
		rename((fVolumes + "/Audio CD").c_str(),
			(fVolumes + "/Renamed").c_str()));
	EXPECT_EQ(std::vector<std::string>{"Renamed"}, names());
}


TEST_F(CdfsTest, UnmountsADiscWhoseToDoFileCannotBeWritten)
{
	// A file where the to-do folder should be.
	make_folders(fEnvironment.ConfigHome() + "/cdda");
	// With a plain file at that path no folder can be made there and no record written into it.
	// The mount itself has nothing wrong, so the failure comes at the to-do step.
	write_file(ToDoFolder(), "in the way");
	CdfsRun mount = Cdfs({"mount", "--lengths", "1000,2000"});
	EXPECT_EQ(1, mount.status);
	EXPECT_NE(std::string::npos, mount.output.find("to-do file"))
		<< mount.output;
	// A volume that no lookup would hear of is not left behind.
	EXPECT_TRUE(cd_volume_names().empty());
}


TEST_F(CdfsTest, MountsNinetyNineTracks)
{
	std::string lengths = "750";
	for (int i = 1; i < 99; i++)
		lengths += ",750";
	CdfsRun mount = Cdfs({"mount", "--lengths", lengths});
	ASSERT_EQ(0, mount.status) << mount.output;
	EXPECT_EQ("99", mount.values["tracks"]);
	BDirectory tracks((fVolumes + "/Audio CD/cdda").c_str());
	EXPECT_EQ(99, tracks.CountEntries());
	EXPECT_TRUE(tracks.Contains("Track 99"));
	std::string record = read_file(
		ToDoFolder() + "/" + mount.values["disc id"]);
	ASSERT_EQ(1612u, record.size());
	EXPECT_EQ(std::string("\x63\0\0\0", 4), record.substr(0, 4));
	// The last entry: start 150 + 98 * 750 = 73650, length 750; the room
	// for a hundredth stays empty.
	EXPECT_EQ(std::string("\xb2\x1f\x01\x00\xee\x02\x00\x00", 8),
		record.substr(4 + 98 * 16, 8));
	EXPECT_EQ(std::string(16, '\0'), record.substr(4 + 99 * 16, 16));
}


TEST_F(CdfsTest, RefusesBadCommandsAndMountsNothing)
{
	std::string tooMany = "750";
	for (int i = 1; i < 100; i++)
		tooMany += ",750";
	struct Case {
		std::vector<std::string> args;
		int status;
		// What the message says, where it matters.
		std::string says = "";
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
		{{"mount", "--lengths", tooMany}, 2, "more than 99 tracks"},
		// No CD has tables like these.
		{{"mount", "--frames", "150", "--leadout", "2147483647"}, 2,
			"longer than a CD can be"},
		{{"mount", "--frames", "150", "--leadout", "450000"}, 2,
			"longer than a CD can be"},
		{{"mount", "--lengths", "449850"}, 2, "longer than a CD can be"},
		{{"mount", "--frames", "0", "--leadout", "4500"}, 2,
			"inside the lead-in"},
		{{"mount", "--frames", "149,1000", "--leadout", "4500"}, 2,
			"inside the lead-in"},
		{{"mount", "--lengths", "100", "--frames", "150", "--leadout", "300"},
			2},
		{{"mount", "--lengths", "100", "--id", "xyz"}, 2},
		{{"mount", "--lengths", "100", "--id", "123456789"}, 2},
		{{"mount", "--lengths", "100", "--name"}, 2},
		{{"mount", "--lengths", "100", "--name", "A/B"}, 1, "contains a '/'"},
		{{"mount", "--lengths", "100", "--name", ""}, 1,
			"the volume name is empty"},
		{{"mount", "--lengths", "100", "--name", ".."}, 1, "cannot be '..'"},
		{{"mount", "--lengths", "100", "--name", std::string(256, 'n')}, 1,
			"longer than 255 bytes"},
		{{"mount", "--lengths", "100", "--name", "bad \xff"}, 1,
			"not valid UTF-8"},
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
		EXPECT_NE(std::string::npos, run.output.find(test.says)) << run.output;
	}
	EXPECT_TRUE(cd_volume_names().empty());
	EXPECT_FALSE(BEntry(ToDoFolder().c_str()).Exists());
}


TEST_F(CdfsTest, PrintsItsUsageWhenAsked)
{
	for (const char* option : {"--help", "-h"}) {
		SCOPED_TRACE(option);
		CdfsRun run = Cdfs({option});
		EXPECT_EQ(0, run.status);
		EXPECT_EQ(0u, run.output.find("usage: cdfs daemon")) << run.output;
		for (const char* word :
			{"--no-drives", "--ready-fd", "--name", "--frames", "--leadout",
				"--lengths", "--id", "--key", "eject", "list", "Exit status"}) {
			EXPECT_NE(std::string::npos, run.output.find(word)) << word;
		}
	}
}


TEST_F(CdfsTest, TakesVolumeNamesAsLongAsRenamesDo)
{
	// 255 bytes; a second volume's number takes the last characters, and
	// a character cut in two goes whole.
	struct Case {
		std::string name;
		std::string second;
	} cases[] = {
		{std::string(255, 'n'), std::string(253, 'n') + " 2"},
		{std::string(252, 'n') + "\xc3\xa9x", std::string(252, 'n') + " 2"},
	};
	for (const Case& test : cases) {
		CdfsRun first = Cdfs(
			{"mount", "--lengths", "100", "--name", test.name});
		ASSERT_EQ(0, first.status) << first.output;
		EXPECT_EQ(test.name, first.values["volume"]);
		CdfsRun second = Cdfs(
			{"mount", "--lengths", "100", "--name", test.name});
		ASSERT_EQ(0, second.status) << second.output;
		EXPECT_EQ(test.second, second.values["volume"]);
		EXPECT_EQ((std::vector<std::string>{test.second, test.name}),
			cd_volume_names());
		EXPECT_EQ(0, Cdfs({"eject", first.values["disc id"]}).status);
	}
}


TEST_F(CdfsTest, ListsEachDiscOnOneLine)
{
	const std::string name = "a\tb\nc\\d\x01"
							 "e \xc3\xa9";
	CdfsRun mount = Cdfs(
		{"mount", "--lengths", "100", "--id", "0000ab01", "--name", name});
	ASSERT_EQ(0, mount.status);
	const std::string escaped = "a\\tb\\nc\\\\d\\x01e \xc3\xa9";
	// What mount and eject say of the disc is one line a field, too.
	EXPECT_EQ(escaped, mount.values["volume"]);
	EXPECT_EQ(fVolumes + "/" + escaped, mount.values["mount point"]);
	CdfsRun list = Cdfs({"list"});
	ASSERT_EQ(0, list.status);
	EXPECT_EQ("0000ab01\t" + escaped + "\t" + fVolumes + "/" + escaped
			+ "\tsimulated\n",
		list.output);
	CdfsRun eject = Cdfs({"eject", "0000ab01"});
	ASSERT_EQ(0, eject.status);
	EXPECT_EQ("ejected: " + escaped + " (0000ab01)\n", eject.output);
}


TEST_F(CdfsTest, AnEjectedDiscsToDoFileGoesWithIt)
{
	const std::vector<std::string> disc = {"mount", "--lengths", "1000,2000"};
	CdfsRun first = Cdfs(disc);
	ASSERT_EQ(0, first.status) << first.output;
	// The lookup took the first volume's to-do file; a second volume of
	// the disc gets its name, and keeps it when the first leaves.
	ASSERT_EQ(0, unlink(first.values["to-do file"].c_str()));
	CdfsRun second = Cdfs(disc);
	ASSERT_EQ(0, second.status) << second.output;
	EXPECT_EQ(first.values["to-do file"], second.values["to-do file"]);
	ASSERT_EQ(0, Cdfs({"eject", "Audio CD"}).status);
	EXPECT_TRUE(BEntry(second.values["to-do file"].c_str()).Exists());
	ASSERT_EQ(0, Cdfs({"eject", "Audio CD 2"}).status);
	EXPECT_TRUE(folder_names(ToDoFolder()).empty());

	// However often the disc comes and goes, its to-do file has one name.
	for (int round = 0; round < 3; round++) {
		CdfsRun again = Cdfs(disc);
		ASSERT_EQ(0, again.status) << again.output;
		EXPECT_EQ(first.values["to-do file"], again.values["to-do file"]);
		ASSERT_EQ(0, Cdfs({"eject", "Audio CD"}).status);
	}
	EXPECT_TRUE(folder_names(ToDoFolder()).empty());
}


// A connection to the daemon's socket, as a command would make it; -1
// when there is none.
int
connect_to_daemon(const std::string& runtime)
{
	std::string folder = runtime + "/tracklore-cdfs";
	std::string socketPath;
	for (const std::string& name : folder_names(folder)) {
		if (name.size() > 7 && name.substr(name.size() - 7) == ".socket")
			socketPath = folder + "/" + name;
	}
	int fd;
	if (socketPath.empty()
		|| host_local_connect(socketPath.c_str(), &fd) != B_OK) {
		return -1;
	}
	return fd;
}


// What the daemon sends before it closes the connection; "(open)" when it
// keeps it open for that long.
std::string
answer_within(int fd, int seconds)
{
	std::string answer;
	struct pollfd wait = {fd, POLLIN, 0};
	while (poll(&wait, 1, seconds * 1000) > 0) {
		char buffer[256];
		ssize_t got = recv(fd, buffer, sizeof(buffer), 0);
		if (got <= 0)
			return answer;
		answer.append(buffer, got);
	}
	return "(open)";
}


TEST_F(CdfsTest, ASlowCallerHoldsUpNobodyButItself)
{
	std::string runtime = getenv("XDG_RUNTIME_DIR");
	// Eight callers that send nothing, and one that sends a byte now and
	// then and never ends its command.
	std::vector<int> idle;
	for (int i = 0; i < 8; i++) {
		idle.push_back(connect_to_daemon(runtime));
		ASSERT_GE(idle.back(), 0);
	}
	int slow = connect_to_daemon(runtime);
	ASSERT_GE(slow, 0);
	std::atomic<bool> slowDropped(false);
	std::thread dripping([&] {
		for (int i = 0; i < 100 && !slowDropped; i++) {
			if (send(slow, "l", 1, MSG_NOSIGNAL) < 0)
				slowDropped = true;
			usleep(200000);
		}
	});

	CdfsRun list = Cdfs({"list"});
	EXPECT_EQ(0, list.status) << list.output;
	ASSERT_EQ(0, Cdfs({"mount", "--lengths", "100"}).status);

	// The daemon lets go of them once their time to send is up.
	for (int fd : idle)
		EXPECT_EQ("", answer_within(fd, 20));
	EXPECT_EQ("", answer_within(slow, 20));
	slowDropped = true;
	dripping.join();
	for (int fd : idle)
		close(fd);
	close(slow);

	// Too many callers at once: the ones past the bound hear so at once.
	std::vector<int> crowd;
	for (int i = 0; i < 20; i++) {
		crowd.push_back(connect_to_daemon(runtime));
		ASSERT_GE(crowd.back(), 0);
	}
	for (size_t i = 16; i < crowd.size(); i++) {
		EXPECT_NE(std::string::npos, answer_within(crowd[i], 10).find("busy"))
			<< i;
	}
	for (int fd : crowd)
		close(fd);
}


// A signal that ends the daemon is the file system loop's to take: taken by
// a thread of the commands or of the drives, it leaves the loop asleep and
// the daemon running. Every thread but the loop's own blocks them, also
// the thread of a caller that is still sending.
TEST_F(CdfsTest, OnlyTheFileSystemsLoopTakesTheSignalsThatEndIt)
{
	int caller = connect_to_daemon(getenv("XDG_RUNTIME_DIR"));
	ASSERT_GE(caller, 0);
	ASSERT_EQ(0, Cdfs({"list"}).status);
	pid_t daemon = fDaemon.Process().Pid();
	std::string tasks = "/proc/" + std::to_string(daemon) + "/task";
	BDirectory folder(tasks.c_str());
	ASSERT_EQ(B_OK, folder.InitCheck());
	const unsigned long long kEnding = 1ull << (SIGTERM - 1)
		| 1ull << (SIGINT - 1) | 1ull << (SIGHUP - 1);
	int others = 0;
	BEntry entry;
	while (folder.GetNextEntry(&entry) == B_OK) {
		char name[B_FILE_NAME_LENGTH];
		ASSERT_EQ(B_OK, entry.GetName(name));
		if (atoi(name) == daemon)
			continue;
		std::string status = read_file(tasks + "/" + name + "/status");
		size_t field = status.find("SigBlk:");
		ASSERT_NE(std::string::npos, field) << name;
		unsigned long long blocked = strtoull(status.c_str() + field
				+ strlen("SigBlk:"),
			NULL, 16);
		EXPECT_EQ(kEnding, blocked & kEnding)
			<< "thread " << name << " of "
			<< read_file(tasks + "/" + name + "/comm");
		others++;
	}
	// The commands' thread, the caller's, the loop's workers.
	EXPECT_GE(others, 2);
	close(caller);
}


// A disc image written by the test: raw 16-bit stereo tracks of known
// bytes, one after the other in one file.
struct TestDisc {
	std::vector<int32> sectors;
	// Discs of other seeds differ in every sector.
	int seed = 0;

	// The byte at offset i of track (counted from 0): no two sectors or
	// tracks alike, so a read from the wrong place shows.
	char Byte(size_t track, size_t i) const
	{
		return (char)((i * 31 + track * 17 + i / kSectorBytes * 7 + seed * 101)
			& 0xff);
	}

	// The samples in little-endian order, as the WAV file must deliver them whichever byte order
	// the image has.
	std::string Track(size_t track) const
	{
		std::string bytes((size_t)sectors[track] * kSectorBytes, '\0');
		for (size_t i = 0; i < bytes.size(); i++)
			bytes[i] = Byte(track, i);
		return bytes;
	}

	// The pieces follow each other without headers or padding, so track t begins at byte Start(t)
	// * 2352, the place a cue or toc sheet points to.
	std::string Bin(bool bigEndian = false) const
	{
		std::string bin;
		for (size_t t = 0; t < sectors.size(); t++)
			bin += Track(t);
		if (bigEndian) {
			// Swaps the two bytes of each 16-bit sample. Track() stays as it is, so a reader that
			// forgets to swap back gives different bytes.
			for (size_t i = 0; i + 1 < bin.size(); i += 2)
				std::swap(bin[i], bin[i + 1]);
		}
		return bin;
	}

	// Counts from the beginning of the bin. The frames of a table of contents are 150 higher,
	// which the callers add themselves.
	int32 Start(size_t track) const
	{
		int32 start = 0;
		for (size_t t = 0; t < track; t++)
			start += sectors[t];
		return start;
	}

	// Minutes, seconds and frames with 75 frames to a second, as sheets give times: sector 594 is
	// 7 seconds and 69 frames, "00:07:69".
	static std::string Time(int32 sector)
	{
		char text[16];
		snprintf(text, sizeof(text), "%02d:%02d:%02d", (int)(sector / 75 / 60),
			(int)(sector / 75 % 60), (int)(sector % 75));
		return text;
	}

	// A cue sheet gives only where tracks start, so a track's length has to follow from the next
	// start or from the size of the bin. For 300, 375 and 255 sectors the starts are 00:00:00,
	// 00:04:00 and 00:09:00.
	std::string Cue(const std::string& bin) const
	{
		std::string cue = "FILE \"" + bin + "\" BINARY\r\n";
		for (size_t t = 0; t < sectors.size(); t++) {
			char line[64];
			snprintf(line, sizeof(line),
				"  TRACK %02d AUDIO\r\n    INDEX 01 %s\r\n", (int)(t + 1),
				Time(Start(t)).c_str());
			cue += line;
		}
		return cue;
	}

	// Unlike the cue sheet, this one states both the start and the length of a track.
	std::string Toc(const std::string& bin) const
	{
		std::string toc = "CD_DA\n";
		for (size_t t = 0; t < sectors.size(); t++) {
			toc += "TRACK AUDIO\nFILE \"" + bin + "\" " + Time(Start(t)) + " "
				+ Time(sectors[t]) + "\n";
		}
		return toc;
	}
};


// The freedb id that libdiscid computes, as an outside opinion; "" when
// the library is not there.
std::string
libdiscid_freedb_id(int first, int last, const std::vector<int>& offsets)
{
	// Loaded at run time, so the tests build without the library. The function types are written
	// out by hand below and must match its C interface, since the compiler cannot check them.
	void* library = dlopen("libdiscid.so.0", RTLD_NOW);
	if (library == nullptr)
		return "";
	auto create = (void* (*)())dlsym(library, "discid_new");
	auto put = (int (*)(void*, int, int, int*))dlsym(library, "discid_put");
	auto freedb = (char* (*)(void*))dlsym(library, "discid_get_freedb_id");
	auto release = (void (*)(void*))dlsym(library, "discid_free");
	std::string id;
	if (create != nullptr && put != nullptr && freedb != nullptr
		&& release != nullptr) {
		void* disc = create();
		// discid_put() takes a pointer to writable ints, so it gets a copy. The first value is the
		// lead-out, the track starts follow.
		std::vector<int> values = offsets;
		// A result of 0 means the library refused the table, and id stays empty. Otherwise the
		// text is copied into id before release(), because it belongs to the disc object.
		if (put(disc, first, last, values.data()) != 0)
			id = freedb(disc);
		release(disc);
	}
	dlclose(library);
	return id;
}


// Discs with a data track, which is counted but has no file.
struct DataTrackDisc {
	const char* what;
	// The pieces of the bin, in sectors.
	TestDisc disc;
	std::string cue;
	// libdiscid's view: the lead-out, then each track's start frame.
	std::vector<int> offsets;
	// The WAV files: name and the piece of the bin they hold.
	std::vector<std::pair<std::string, size_t>> files;
	std::vector<int32> dataTracks;
};


class CdfsImageTest : public CdfsTest {
protected:
	// Writes the disc as an image: "cue" (a little-endian bin), "motorola"
	// (a cue sheet of a big-endian one) or "toc" (big-endian, as cdrdao
	// keeps it). Answers the image's path.
	std::string WriteImage(const TestDisc& disc, const std::string& kind,
		const std::string& stem = "disc")
	{
		make_folders(fEnvironment.Path("images"));
		bool bigEndian = kind == "motorola" || kind == "toc";
		std::string bin = stem + (bigEndian ? ".be.raw" : ".raw");
		write_file(fEnvironment.Path("images/" + bin), disc.Bin(bigEndian));
		std::string sheet = kind == "toc" ? disc.Toc(bin) : disc.Cue(bin);
		if (kind == "motorola")
			sheet.replace(sheet.find("BINARY"), 6, "MOTOROLA");
		// Some editors start a text with a byte-order mark.
		if (kind == "marked")
			sheet.insert(0, "\xef\xbb\xbf");
		std::string image = fEnvironment.Path(
			"images/" + stem + (kind == "toc" ? ".toc" : ".cue"));
		write_file(image, sheet);
		return image;
	}

	CdfsRun Mount(const DataTrackDisc& disc)
	{
		write_file(fEnvironment.Path("mixed.raw"), disc.disc.Bin());
		std::string cue = fEnvironment.Path("mixed.cue");
		write_file(cue, "FILE \"mixed.raw\" BINARY\n" + disc.cue);
		return Cdfs({"mount", cue});
	}

	// The CDDB record of the disc "Test Pressing / Side One".
	void
	WriteRecord(const std::string& id, const std::vector<std::string>& titles)
	{
		std::string record = "# xmcd\n#\nDISCID=" + id
			+ "\nDTITLE=Test Pressing / Side One\nDYEAR=2024\n";
		for (size_t t = 0; t < titles.size(); t++)
			record += "TTITLE" + std::to_string(t) + "=" + titles[t] + "\n";
		make_folders(fEnvironment.Path("cddb/rock"));
		write_file(fEnvironment.Path("cddb/rock/" + id),
			record + "EXTD=\nPLAYORDER=\n");
	}

	// Looks the disc of the to-do file up with the lookup's looper and a
	// CDDB server serving the records written, format "%n - %t". Answers
	// the console's text once the looper has deleted the to-do file.
	std::string LookUp(const std::string& toDo)
	{
		CddbServer server(fEnvironment.Path("cddb"));
		if (!server.Start()) {
			ADD_FAILURE() << server.Error();
			return "";
		}
		Settings::Initialize("vantrel", "Tracklore2");
		Settings* settings = Settings::get_settings();
		settings->SetString("cddb_host", server.Address().c_str());
		settings->SetString("filename_format", "%n - %t");

		CDDBLooper* looper = new CDDBLooper();
		EXPECT_EQ(B_OK, looper->PostMessage('cRNM'));
		// The lookup takes well under a second; a disc that it cannot
		// finish keeps its to-do file.
		for (int wait = 0; wait < 500 && BEntry(toDo.c_str()).Exists(); wait++)
			usleep(20000);
		std::string console;
		if (looper->Console()->Lock()) {
			console = dynamic_cast<BTextView*>(
				looper->Console()->FindView("str"))
						  ->Text();
			looper->Console()->Unlock();
		}
		if (looper->Lock())
			looper->Quit();
		Settings::Save();
		EXPECT_FALSE(BEntry(toDo.c_str()).Exists()) << console;
		return console;
	}
};


TEST_F(CdfsImageTest, ServesAnImageAsWavTracks)
{
	// Track lengths of 4 s, 5 s and 3.4 s.
	TestDisc disc{{300, 375, 255}};
	for (const char* kind : {"cue", "motorola", "toc", "marked"}) {
		SCOPED_TRACE(kind);
		CdfsRun mount = Cdfs({"mount", WriteImage(disc, kind)});
		ASSERT_EQ(0, mount.status) << mount.output << fDaemon.Log();
		std::string root = fVolumes + "/Audio CD";
		EXPECT_EQ(root, mount.values["mount point"]);

		// The disc id of the table: starts at frames 150, 450, 825 and the
		// lead-out at 1080 (as libdiscid is told them).
		std::string expectedId = libdiscid_freedb_id(1, 3,
			{1080, 150, 450, 825});
		ASSERT_FALSE(expectedId.empty()) << "libdiscid is missing";
		EXPECT_EQ(expectedId, mount.values["disc id"]);
		uint32 id = strtoul(expectedId.c_str(), nullptr, 16);

		BVolumeRoster roster;
		BVolume volume;
		bool found = false;
		while (roster.GetNextVolume(&volume) == B_OK) {
			char name[B_FILE_NAME_LENGTH];
			if (volume.GetName(name) != B_OK || strcmp(name, "Audio CD") != 0)
				continue;
			found = true;
			EXPECT_TRUE(volume.KnowsAttr());
			BDirectory rootFolder;
			ASSERT_EQ(B_OK, volume.GetRootDirectory(&rootFolder));
			uint32 attribute = 0;
			EXPECT_EQ(4,
				rootFolder.ReadAttr(kDiscIdAttribute, B_INT32_TYPE, 0,
					&attribute, 4));
			EXPECT_EQ(id, attribute);
		}
		EXPECT_TRUE(found);

		std::string record(1612, '\0');
		put(record, 0, 3);
		for (int t = 0; t < 3; t++) {
			put(record, 4 + 16 * t, 150 + disc.Start(t));
			put(record, 8 + 16 * t, disc.sectors[t]);
		}
		put(record, 1604, id);
		put(record, 1608,
			strtoul(mount.values["player key"].c_str(), nullptr, 16));
		EXPECT_EQ(record, read_file(mount.values["to-do file"]));

		for (size_t t = 0; t < 3; t++) {
			std::string path = root + "/" + kTrackFolder + "/"
				+ cd_track_name(t + 1).String();
			SCOPED_TRACE(path);
			std::string samples = disc.Track(t);
			EXPECT_EQ((off_t)(44 + samples.size()), file_size(path));
			EXPECT_EQ(wav_header(samples.size()), read_at(path, 0, 44));
			BNode node(path.c_str());
			char type[B_MIME_TYPE_LENGTH];
			ASSERT_EQ(B_OK, BNodeInfo(&node).GetType(type));
			EXPECT_STREQ("audio/x-cdda", type);
			// Within a sector, across sectors, at the end and past it.
			struct {
				off_t offset;
				size_t size;
			} reads[] = {{44, 16}, {40, 10}, {44 + 2352 * 7 + 1001, 3000},
				{1000, 200000}, {44 + (off_t)samples.size() - 5, 5}};
			for (const auto& piece : reads) {
				std::string expected = std::string(
					wav_header(samples.size()) + samples)
										   .substr(piece.offset, piece.size);
				EXPECT_EQ(expected, read_at(path, piece.offset, piece.size))
					<< piece.offset;
			}
			EXPECT_EQ("", read_at(path, 44 + samples.size(), 10));
		}
		EXPECT_EQ(0, Cdfs({"eject", "Audio CD"}).status);
	}
}


TEST_F(CdfsImageTest, NamesLastWhileMountedAndStartOverWhenInsertedAgain)
{
	TestDisc disc{{300, 300}};
	std::string image = WriteImage(disc, "cue");
	CdfsRun mount = Cdfs({"mount", image});
	ASSERT_EQ(0, mount.status) << mount.output;

	BVolumeRoster roster;
	BVolume volume;
	BVolume cd;
	while (roster.GetNextVolume(&volume) == B_OK) {
		char name[B_FILE_NAME_LENGTH];
		if (volume.GetName(name) == B_OK && strcmp(name, "Audio CD") == 0)
			cd = volume;
	}
	ASSERT_EQ(B_OK, cd.InitCheck());
	ASSERT_EQ(B_OK, cd.SetName("Artist - Album"));
	char name[B_FILE_NAME_LENGTH];
	EXPECT_EQ(B_OK, cd.GetName(name));
	EXPECT_STREQ("Artist - Album", name);
	BEntry track((fVolumes + "/Artist - Album/cdda/Track 01").c_str());
	ASSERT_EQ(B_OK, track.Rename("01 - One", false));
	// A rename keeps the data, and the attribute stays with the volume.
	EXPECT_EQ(disc.Track(0).substr(0, 100),
		read_at(fVolumes + "/Artist - Album/cdda/01 - One", 44, 100));
	EXPECT_EQ(B_FILE_EXISTS,
		BEntry((fVolumes + "/Artist - Album/cdda/01 - One").c_str())
			.Rename("Track 02", false));
	EXPECT_EQ(std::vector<std::string>{"Artist - Album"}, cd_volume_names());

	ASSERT_EQ(0, Cdfs({"eject", "Artist - Album"}).status);
	EXPECT_TRUE(cd_volume_names().empty());
	CdfsRun again = Cdfs({"mount", image});
	ASSERT_EQ(0, again.status) << again.output;
	EXPECT_EQ("Audio CD", again.values["volume"]);
	EXPECT_TRUE(
		BEntry((fVolumes + "/Audio CD/cdda/Track 01").c_str()).Exists());
	EXPECT_TRUE(
		BEntry((fVolumes + "/Audio CD/cdda/Track 02").c_str()).Exists());
	// The first to-do file went with its disc; this one takes its name.
	EXPECT_EQ(mount.values["to-do file"], again.values["to-do file"]);
	EXPECT_EQ(1612u, read_file(again.values["to-do file"]).size());
}


TEST_F(CdfsImageTest, RefusesWhatNoFileSystemAllows)
{
	TestDisc disc{{300, 300}};
	ASSERT_EQ(0, Cdfs({"mount", WriteImage(disc, "cue")}).status);
	std::string tracks = fVolumes + "/Audio CD/cdda/";
	// Every rename here must fail, so "Track 01" is still in place for the next case. EXDEV is
	// expected even for a move within the volume: a track may change its name but not its folder.
	struct Case {
		std::string from;
		std::string to;
		int error;
	} cases[] = {
		{tracks + "Track 01", tracks + std::string(256, 'x'), ENAMETOOLONG},
		{tracks + "Track 01", tracks + "bad \xff\xfe name", EILSEQ},
		{tracks + "Track 01", tracks + "Track 02", EEXIST},
		{tracks + "Track 01", fVolumes + "/Audio CD/Track 01", EXDEV},
		{tracks + "Track 01", fEnvironment.Path("outside"), EXDEV},
		{fVolumes + "/Audio CD/cdda", fVolumes + "/Audio CD/music", EPERM},
		{tracks + "Track 09", tracks + "Nine", ENOENT},
	};
	for (const Case& test : cases) {
		// Shows the last 40 bytes of the target, because the distinguishing part of these paths is
		// at the end.
		SCOPED_TRACE(
			test.to.substr(test.to.size() > 40 ? test.to.size() - 40 : 0));
		EXPECT_EQ(-1, rename(test.from.c_str(), test.to.c_str()));
		EXPECT_EQ(test.error, errno);
	}
	// A name of 255 bytes is fine.
	std::string longest = tracks + std::string(255, 'y');
	// Unlike the cases before, this one succeeds, so the path of track 1 is gone afterwards and
	// the rest of the test uses track 2.
	EXPECT_EQ(0, rename((tracks + "Track 01").c_str(), longest.c_str()))
		<< strerror(errno);

	std::string track = tracks + "Track 02";
	EXPECT_EQ(-1, open(track.c_str(), O_WRONLY));
	EXPECT_EQ(EROFS, errno);
	EXPECT_EQ(-1, unlink(track.c_str()));
	EXPECT_EQ(EROFS, errno);
	EXPECT_EQ(-1, mkdir((tracks + "new").c_str(), 0755));
	EXPECT_EQ(EROFS, errno);

	// Attributes: the user's namespace only, the usual answers.
	char value[64];
	EXPECT_EQ(-1, getxattr(track.c_str(), "user.none", value, sizeof(value)));
	EXPECT_EQ(ENODATA, errno);
	EXPECT_EQ(-1, setxattr(track.c_str(), "trusted.x", "1", 1, 0));
	// The kernel may turn the call away itself for a caller without privileges, with EPERM, before
	// the file system is asked. Either answer will do.
	EXPECT_TRUE(errno == ENOTSUP || errno == EPERM) << strerror(errno);
	EXPECT_EQ(0, setxattr(track.c_str(), "user.note", "kept", 4, 0));
	EXPECT_EQ(-1,
		setxattr(track.c_str(), "user.note", "again", 5, XATTR_CREATE));
	EXPECT_EQ(EEXIST, errno);
	// A size of 0 asks only for the length. The answer 4 also shows that the refused "again", of 5
	// bytes, did not replace "kept".
	EXPECT_EQ(4, getxattr(track.c_str(), "user.note", nullptr, 0));
	// The 4-byte value does not fit into 2 bytes, so the call fails instead of cutting it short.
	EXPECT_EQ(-1, getxattr(track.c_str(), "user.note", value, 2));
	EXPECT_EQ(ERANGE, errno);
	EXPECT_EQ(0, removexattr(track.c_str(), "user.note"));
	EXPECT_EQ(-1, removexattr(track.c_str(), "user.note"));
	EXPECT_EQ(ENODATA, errno);
}


TEST_F(CdfsImageTest, RefusesImagesThatLie)
{
	// A good disc first: nothing below may disturb it.
	TestDisc good{{300, 300}};
	ASSERT_EQ(0,
		Cdfs({"mount", WriteImage(good, "cue", "good"), "--name", "Good"})
			.status);

	std::string folder = fEnvironment.Path("images");
	write_file(folder + "/short.raw", std::string(2352 * 600, '\1'));
	write_file(folder + "/noise.cue",
		std::string("\x01\xff\x00FILE\n\"\"\"", 11));
	std::string hundred = "CD_DA\n";
	std::string hundredCue = "FILE \"short.raw\" BINARY\n";
	for (int t = 0; t < 100; t++) {
		hundred += "TRACK AUDIO\nFILE \"short.raw\" " + TestDisc::Time(t * 6)
			+ " 00:00:06\n";
		char track[64];
		snprintf(track, sizeof(track), " TRACK %02d AUDIO\n  INDEX 01 %s\n",
			t + 1, TestDisc::Time(t * 6).c_str());
		hundredCue += track;
	}
	write_file(folder + "/empty.raw", "");
	// Longer than the 99:59:74 a CD can hold (past 2 GiB), without data.
	write_file(folder + "/long.raw", "");
	ASSERT_EQ(0,
		truncate((folder + "/long.raw").c_str(), (off_t)2352 * 1000000));
	make_folders(folder + "/folder.raw");
	ASSERT_EQ(0, mkfifo((folder + "/fifo.raw").c_str(), 0600));
	const std::string oneTrack = " TRACK 01 AUDIO\n  INDEX 01 00:00:00\n";
	struct Case {
		const char* name;
		std::string text;
		const char* says;
	} cases[] = {
		{"missing.cue",
			"FILE \"absent.raw\" BINARY\n TRACK 01 AUDIO\n  INDEX 01 "
			"00:00:00\n",
			"missing"},
		// The bin holds 8 s; the third track starts after it.
		{"short.cue",
			"FILE \"short.raw\" BINARY\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n"
			" TRACK 02 AUDIO\n  INDEX 01 00:04:00\n TRACK 03 AUDIO\n  INDEX 01 "
			"00:20:00\n",
			"the data file is too short for its tracks"},
		{"order.cue",
			"FILE \"short.raw\" BINARY\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n"
			" TRACK 02 AUDIO\n  INDEX 01 00:06:00\n TRACK 03 AUDIO\n  INDEX 01 "
			"00:03:00\n",
			"order"},
		{"two.cue",
			"FILE \"short.raw\" BINARY\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n"
			"FILE \"good.raw\" BINARY\n TRACK 02 AUDIO\n  INDEX 01 00:00:00\n",
			"several"},
		{"wave.cue",
			"FILE \"short.raw\" WAVE\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n",
			"WAVE"},
		{"notracks.cue", "FILE \"short.raw\" BINARY\n", "no tracks"},
		{"zero.toc", "CD_DA\n", "cannot be read"},
		{"hundred.toc", hundred, "99"},
		{"hundred.cue", hundredCue, "more than 99 tracks"},
		{"empty.cue", "FILE \"empty.raw\" BINARY\n" + oneTrack,
			"the data file is too short for its tracks"},
		{"folder.cue", "FILE \"folder.raw\" BINARY\n" + oneTrack,
			"folder.raw' is a folder"},
		{"long.cue", "FILE \"long.raw\" BINARY\n" + oneTrack,
			"longer than a CD can be"},
		// A FIFO would hold up every command until the reader gave up.
		{"fifo.cue", "FILE \"fifo.raw\" BINARY\n" + oneTrack,
			"fifo.raw' is neither a file nor a block device"},
		{"fifo.toc", "CD_DA\nTRACK AUDIO\nFILE \"fifo.raw\" 0 00:04:00\n",
			"fifo.raw' is neither a file nor a block device"},
		{"folder.toc",
			"CD_DA\nTRACK AUDIO\nAUDIOFILE \"folder.raw\" 0 00:04:00\n",
			"folder.raw' is a folder"},
		// Reading a disc of the daemon's own would wait for the daemon.
		{"nested.cue",
			"FILE \"" + fVolumes + "/Good/cdda/Track 01\" BINARY\n" + oneTrack,
			"lies on the volumes folder that cdfs serves"},
		{"noise.cue", "", "no file"},
		{"short.raw", "", "neither"},
		{"absent.cue", "", "No such file"},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.name);
		std::string path = folder + "/" + test.name;
		if (!test.text.empty())
			write_file(path, test.text);
		CdfsRun mount = Cdfs({"mount", path});
		EXPECT_EQ(1, mount.status) << mount.output;
		EXPECT_NE(std::string::npos, mount.output.find(test.says))
			<< mount.output;
	}
	EXPECT_TRUE(fDaemon.Process().Running());
	EXPECT_EQ(std::vector<std::string>{"Good"}, cd_volume_names());
	EXPECT_EQ(good.Track(1).substr(5000, 300),
		read_at(fVolumes + "/Good/cdda/Track 02", 44 + 5000, 300));
	// Only the good disc dropped a to-do file.
	EXPECT_EQ(1, BDirectory(ToDoFolder().c_str()).CountEntries());
}


const std::vector<DataTrackDisc>&
data_track_discs()
{
	static const std::vector<DataTrackDisc> discs = {
		{"audio, data, audio", {{300, 300, 300}},
			" TRACK 01 AUDIO\n  INDEX 01 00:00:00\n TRACK 02 MODE1/2352\n  "
			"INDEX 01 00:04:00\n"
			" TRACK 03 AUDIO\n  INDEX 01 00:08:00\n",
			{1050, 150, 450, 750}, {{"Track 01", 0}, {"Track 03", 2}}, {2}},
		// A mixed-mode CD: the data first.
		{"data, audio, audio", {{300, 300, 300}},
			" TRACK 01 MODE1/2352\n  INDEX 01 00:00:00\n TRACK 02 AUDIO\n  "
			"INDEX 01 00:04:00\n"
			" TRACK 03 AUDIO\n  INDEX 01 00:08:00\n",
			{1050, 150, 450, 750}, {{"Track 02", 1}, {"Track 03", 2}}, {1}},
		// An enhanced CD: its data track in a second session, after the
		// gap of 11400 sectors between the sessions, which is no music.
		{"audio, audio, gap, data", {{300, 300, 11400, 300}},
			" TRACK 01 AUDIO\n  INDEX 01 00:00:00\n TRACK 02 AUDIO\n  INDEX 01 "
			"00:04:00\n"
			" TRACK 03 MODE1/2352\n  INDEX 00 00:08:00\n  INDEX 01 02:40:00\n",
			{12450, 150, 450, 12150}, {{"Track 01", 0}, {"Track 02", 1}}, {3}},
	};
	return discs;
}


TEST_F(CdfsImageTest, ServesNoWavFileForADataTrackButCountsIt)
{
	for (const DataTrackDisc& test : data_track_discs()) {
		SCOPED_TRACE(test.what);
		CdfsRun mount = Mount(test);
		ASSERT_EQ(0, mount.status) << mount.output;
		EXPECT_EQ("3", mount.values["tracks"]);
		std::string expectedId = libdiscid_freedb_id(1, 3, test.offsets);
		ASSERT_FALSE(expectedId.empty()) << "libdiscid is missing";
		EXPECT_EQ(expectedId, mount.values["disc id"]);
		BDirectory tracks((fVolumes + "/Audio CD/cdda").c_str());
		EXPECT_EQ((int32)test.files.size(), tracks.CountEntries());
		for (const auto& file : test.files) {
			std::string path = fVolumes + "/Audio CD/cdda/" + file.first;
			std::string samples = test.disc.Track(file.second);
			EXPECT_EQ((off_t)(44 + samples.size()), file_size(path))
				<< file.first;
			EXPECT_EQ(samples.substr(samples.size() - 3000),
				read_at(path, 44 + samples.size() - 3000, 3000))
				<< file.first;
		}
		// The to-do record counts the data track, as the disc id does.
		EXPECT_EQ(std::string("\x03\0\0\0", 4),
			read_file(mount.values["to-do file"]).substr(0, 4));
		// The disc tells which numbers have no file.
		BDirectory root((fVolumes + "/Audio CD").c_str());
		std::vector<int32> marked(4, -1);
		ssize_t size = root.ReadAttr(kDataTracksAttribute, B_INT32_TYPE, 0,
			marked.data(), marked.size() * sizeof(int32));
		marked.resize(size > 0 ? size / sizeof(int32) : 0);
		EXPECT_EQ(test.dataTracks, marked);
		EXPECT_EQ(0, Cdfs({"eject", "Audio CD"}).status);
	}
}


TEST_F(CdfsImageTest, TheLookupFinishesADiscWithADataTrack)
{
	// The record has a title for every track, the data track's too.
	const char* titles[] = {"Alpha", "Beta", "Gamma"};
	for (const DataTrackDisc& test : data_track_discs()) {
		SCOPED_TRACE(test.what);
		CdfsRun mount = Mount(test);
		ASSERT_EQ(0, mount.status) << mount.output;
		WriteRecord(mount.values["disc id"], {titles[0], titles[1], titles[2]});

		std::string console = LookUp(mount.values["to-do file"]);
		std::string
			expected = "Relabeled disc to 'Test Pressing - Side One'.\n";
		std::set<std::string> names;
		for (const auto& file : test.files) {
			int number = atoi(file.first.c_str() + strlen("Track "));
			std::string name = "0" + std::to_string(number) + " - "
				+ titles[number - 1];
			expected += "Renamed '" + file.first + "' to '" + name + "'.\n";
			names.insert(name);
		}
		EXPECT_NE(std::string::npos, console.find(expected)) << console;
		EXPECT_EQ(std::string::npos, console.find("doesn't exist")) << console;
		EXPECT_EQ(names,
			folder_names(fVolumes + "/Test Pressing - Side One/cdda"));
		EXPECT_EQ(0, Cdfs({"eject", "Test Pressing - Side One"}).status);
	}
}


TEST_F(CdfsImageTest, ServesParallelReadersOfOneDisc)
{
	TestDisc disc{{300, 375, 255}};
	ASSERT_EQ(0, Cdfs({"mount", WriteImage(disc, "cue")}).status);
	std::vector<std::thread> readers;
	std::atomic<int> wrong(0);
	for (int reader = 0; reader < 6; reader++) {
		readers.emplace_back([&, reader] {
			size_t track = reader % 3;
			std::string path = fVolumes + "/Audio CD/cdda/"
				+ cd_track_name(track + 1).String();
			std::string samples = disc.Track(track);
			// Each reader its own steps, so that reads interleave.
			size_t step = 4096 + 1000 * reader;
			for (size_t at = 0; at < samples.size(); at += step) {
				if (read_at(path, 44 + at, step) != samples.substr(at, step))
					wrong++;
			}
		});
	}
	for (std::thread& reader : readers)
		reader.join();
	EXPECT_EQ(0, wrong.load());
}


TEST_F(CdfsImageTest, AFailedReadEndsThatReadNotTheDaemon)
{
	TestDisc disc{{300, 300, 300}};
	std::string image = WriteImage(disc, "cue");
	ASSERT_EQ(0, Cdfs({"mount", image}).status);
	std::string tracks = fVolumes + "/Audio CD/cdda/";

	// The image loses its last track under the daemon's feet.
	ASSERT_EQ(0,
		truncate(fEnvironment.Path("images/disc.raw").c_str(), 2352 * 650));
	int error = 0;
	EXPECT_EQ("", read_at(tracks + "Track 03", 44 + 2352 * 100, 4096, &error));
	EXPECT_EQ(EIO, error);
	EXPECT_EQ(disc.Track(0).substr(0, 4096),
		read_at(tracks + "Track 01", 44, 4096));

	// A disc ejected while a track is open: the next read fails at once,
	// also where the track was read before (and the kernel kept it).
	int fd = open((tracks + "Track 02").c_str(), O_RDONLY);
	ASSERT_GE(fd, 0);
	char buffer[8192];
	ssize_t got;
	size_t total = 0;
	while ((got = read(fd, buffer, sizeof(buffer))) > 0)
		total += got;
	EXPECT_EQ(44 + 300u * 2352, total);
	ASSERT_EQ(0, Cdfs({"eject", "Audio CD"}).status);
	for (off_t offset : {(off_t)0, (off_t)2352 * 200}) {
		SCOPED_TRACE(offset);
		EXPECT_EQ(-1, pread(fd, buffer, sizeof(buffer), offset));
		EXPECT_EQ(EIO, errno);
	}
	close(fd);
	EXPECT_TRUE(fDaemon.Process().Running());
	EXPECT_TRUE(cd_volume_names().empty());
}


TEST_F(CdfsImageTest, ADiscMountedAfterAnotherNeverGetsItsSamples)
{
	// Two discs of the same track sizes under the same volume name: the
	// second one's track has the path and size of the first one's.
	TestDisc first{{300, 300}, 1};
	TestDisc second{{300, 300}, 2};
	std::string images[] = {WriteImage(first, "cue", "first"),
		WriteImage(second, "cue", "second")};
	const TestDisc* discs[] = {&first, &second};
	std::string track = fVolumes + "/Audio CD/cdda/Track 01";
	size_t size = first.Track(0).size();
	// The track read whole, then only its first half, before the eject.
	for (size_t before : {size, size / 2}) {
		SCOPED_TRACE(before);
		for (int disc = 0; disc < 2; disc++) {
			SCOPED_TRACE(disc);
			ASSERT_EQ(0, Cdfs({"mount", images[disc]}).status);
			size_t wanted = disc == 0 ? before : size;
			EXPECT_TRUE(read_at(track, 44, wanted)
				== discs[disc]->Track(0).substr(0, wanted));
			ASSERT_EQ(0, Cdfs({"eject", "Audio CD"}).status);
		}
	}
}


// The process ids whose parent is pid.
std::vector<pid_t>
children_of(pid_t pid)
{
	std::vector<pid_t> children;
	// The kernel lists here the children started by one thread, in this case the main one, whose
	// thread id equals the process id. The ids are separated by spaces.
	std::string list = read_file("/proc/" + std::to_string(pid) + "/task/"
		+ std::to_string(pid) + "/children");
	for (size_t at = 0; at < list.size();) {
		char* end;
		long child = strtol(list.c_str() + at, &end, 10);
		// strtol() not moving on means no number is left, only the space at the end. Without the
		// break the loop would stay at that place forever.
		if (end == list.c_str() + at)
			break;
		children.push_back((pid_t)child);
		at = end - list.c_str();
	}
	return children;
}


// Kills the daemon with its unmount helper (as a cgroup's SIGKILL does),
// which leaves a dead mount behind.
void
kill_with_helper(CdfsDaemon& daemon)
{
	pid_t pid = daemon.Process().Pid();
	for (pid_t child : children_of(pid))
		kill(child, SIGKILL);
	kill(pid, SIGKILL);
	daemon.Process().WaitForExit(10);
}


TEST_F(CdfsImageTest, AnImageOnItsOwnVolumesCannotFreezeTheDaemon)
{
	TestDisc disc{{3000, 300}};
	ASSERT_EQ(0,
		Cdfs({"mount", WriteImage(disc, "cue"), "--name", "R1"}).status);
	// A cue sheet whose data file is a track of that disc.
	std::string cue = fEnvironment.Path("nested.cue");
	write_file(cue,
		"FILE \"" + fVolumes
			+ "/R1/cdda/Track 01\" BINARY\n TRACK 01 AUDIO\n  INDEX 01 "
			  "00:00:00\n");
	CdfsRun nested = Cdfs({"mount", cue, "--name", "Nested"});
	EXPECT_EQ(1, nested.status);
	EXPECT_NE(std::string::npos,
		nested.output.find("lies on the volumes folder that cdfs serves"))
		<< nested.output;

	// Ten readers at once, each of its own part of the nested disc where it
	// was mounted, so that the daemon gets ten reads at once.
	std::string track = fVolumes
		+ (nested.status == 0 ? "/Nested/cdda/Track 01" : "/R1/cdda/Track 01");
	std::atomic<int> finished(0);
	std::vector<std::thread> readers;
	for (int reader = 0; reader < 10; reader++) {
		readers.emplace_back([&, reader] {
			(void)read_at(track, 44 + reader * 300 * 2352, 300 * 2352);
			finished++;
		});
	}
	for (int wait = 0; wait < 1000 && finished < 10; wait++)
		usleep(10000);
	bool frozen = finished < 10;
	EXPECT_FALSE(frozen) << "the readers hang";
	// A frozen daemon ignores SIGTERM; killed, it lets the readers go.
	if (frozen)
		kill_with_helper(fDaemon);
	for (std::thread& reader : readers)
		reader.join();
	if (frozen) {
		ASSERT_TRUE(fDaemon.Start()) << fDaemon.Error();
		return;
	}
	// Every command still answers, and SIGTERM ends the daemon (below).
	EXPECT_EQ(0, Cdfs({"list"}).status);
}


TEST_F(CdfsImageTest, AKilledDaemonLeavesNothingInTheWay)
{
	TestDisc disc{{300, 300}};
	std::string image = WriteImage(disc, "cue");
	CdfsRun ejected = Cdfs({"mount", image, "--name", "Gone"});
	ASSERT_EQ(0, ejected.status);
	ASSERT_EQ(0, Cdfs({"eject", "Gone"}).status);
	// A disc that leaves is not looked up.
	EXPECT_FALSE(BEntry(ejected.values["to-do file"].c_str()).Exists());

	// One daemon per volumes folder.
	CdfsDaemon second;
	EXPECT_FALSE(second.Start());
	EXPECT_NE(std::string::npos, second.Log().find("another cdfs daemon"))
		<< second.Log();

	// However the volumes folder is spelt, the next daemon finds the dead
	// mount and what the killed one left, and the commands find it.
	make_folders(fEnvironment.Path("other"));
	ASSERT_EQ(0, symlink(fVolumes.c_str(), fEnvironment.Path("link").c_str()));
	const std::string spellings[] = {fVolumes, fVolumes + "/", fVolumes + "//",
		fEnvironment.Path("other/../volumes/."), fEnvironment.Path("link"),
		fEnvironment.Path("link/")};
	CdfsDaemon* running = &fDaemon;
	std::unique_ptr<CdfsDaemon> next;
	for (const std::string& spelling : spellings) {
		SCOPED_TRACE(spelling);
		CdfsRun pending = Cdfs({"mount", image});
		ASSERT_EQ(0, pending.status) << pending.output;
		kill_with_helper(*running);
		struct stat st;
		EXPECT_EQ(-1, stat((fVolumes + "/Audio CD").c_str(), &st));
		EXPECT_EQ(ENOTCONN, errno);
		CdfsRun alone = Cdfs({"list"});
		EXPECT_EQ(1, alone.status);
		EXPECT_NE(std::string::npos, alone.output.find("no cdfs daemon serves"))
			<< alone.output;

		fEnvironment.Set("BE_VOLUMES_DIR", spelling);
		next.reset(new CdfsDaemon);
		ASSERT_TRUE(next->Start()) << next->Error();
		running = next.get();
		EXPECT_TRUE(cd_volume_names().empty());
		// The pending disc left with the daemon.
		EXPECT_FALSE(BEntry(pending.values["to-do file"].c_str()).Exists());
		EXPECT_EQ(0, Cdfs({"list"}).status);
	}
	ASSERT_EQ(0, Cdfs({"mount", image}).status);
	EXPECT_EQ(std::vector<std::string>{"Audio CD"}, cd_volume_names());
	EXPECT_TRUE(next->Stop()) << next->Log();
	// A daemon that stops takes its discs' to-do files along.
	EXPECT_EQ(0, BDirectory(ToDoFolder().c_str()).CountEntries());

	// A relative folder would depend on where a command is given.
	fEnvironment.Set("BE_VOLUMES_DIR", "volumes");
	for (const char* verb : {"daemon", "list"}) {
		CdfsRun relative = Cdfs({verb});
		EXPECT_EQ(1, relative.status);
		EXPECT_NE(std::string::npos,
			relative.output.find("BE_VOLUMES_DIR is 'volumes', which is no "
								 "absolute path"))
			<< relative.output;
	}
	fEnvironment.Set("BE_VOLUMES_DIR", fVolumes);
	ASSERT_TRUE(fDaemon.Start()) << fDaemon.Error();
}


TEST_F(CdfsImageTest, TheLookupNamesAnImageAndItsTracksStillPlay)
{
	TestDisc disc{{300, 375, 255}};
	CdfsRun mount = Cdfs({"mount", WriteImage(disc, "cue")});
	ASSERT_EQ(0, mount.status) << mount.output;
	WriteRecord(mount.values["disc id"], {"Alpha", "Beta/Gamma", "Delta"});
	std::string console = LookUp(mount.values["to-do file"]);

	std::string root = fVolumes + "/Test Pressing - Side One";
	EXPECT_EQ(std::vector<std::string>{"Test Pressing - Side One"},
		cd_volume_names())
		<< console;
	const char* names[] = {"01 - Alpha", "02 - Beta.Gamma", "03 - Delta"};
	for (size_t t = 0; t < 3; t++) {
		std::string path = root + "/cdda/" + names[t];
		SCOPED_TRACE(path);
		EXPECT_EQ(disc.Track(t).substr(1000, 2000),
			read_at(path, 44 + 1000, 2000));
		// Read whole by the usual tools, as a player would.
		int status = -1;
		std::string stat = run_command("sox '" + path + "' -n stat 2>&1",
			&status);
		EXPECT_EQ(0, status) << stat;
		char seconds[64];
		snprintf(seconds, sizeof(seconds), "%.6f", disc.sectors[t] / 75.0);
		EXPECT_NE(std::string::npos, stat.find(seconds)) << stat;
		std::string probe = run_command("ffprobe -v error -show_entries "
										"stream=sample_rate,"
										"channels -of csv=p=0 '"
				+ path + "' 2>&1",
			&status);
		EXPECT_EQ(0, status) << probe;
		EXPECT_EQ("44100,2\n", probe);
	}
}


// Needs no daemon, so it uses neither fixture and makes its own environment for the one file it
// writes.
TEST(CdfsUserUnitTest, PassesSystemdsCheck)
{
	TestEnvironment environment;
	std::string unit = read_file(
		TL_SOURCE_DIR "/tools/cdfs/tracklore-cdfs.service");
	// Makes sure there is something to replace. The loop below would otherwise pass over a unit
	// file that lost its placeholder.
	ASSERT_NE(std::string::npos, unit.find("@CDFS@"));
	// Runs until no placeholder is left, and ends because the path put in does not contain one
	// itself.
	for (size_t at; (at = unit.find("@CDFS@")) != std::string::npos;)
		unit.replace(at, 6, kCdfs);
	// The name keeps its .service ending, from which systemd tells the type of the unit.
	std::string path = environment.Path("tracklore-cdfs.service");
	write_file(path, unit);
	int status = -1;
	std::string output = run_command("systemd-analyze verify '" + path
			+ "' 2>&1",
		&status);
	EXPECT_EQ(0, status) << output;
	// The check can print warnings and still end with 0, so the output has to be empty as well.
	EXPECT_EQ("", output);
}

} // namespace
