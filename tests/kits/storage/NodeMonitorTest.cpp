/*
 * Makes real changes to files and folders and checks the notices that watch_node brings. A
 * MonitorLooper receives the messages on its own thread, turns each into a Notice and adds it to a
 * Notices list, while the test's thread makes changes and blocks in WaitFor. The list is never
 * emptied, so counts and indexes run from its start: WaitFor(3) includes the first two. Tests
 * usually wait between steps, because a notice can depend on what is still there when it is made.
 */
#include <NodeMonitor.h>

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <stdio.h>
#include <unistd.h>

#include <Directory.h>
#include <Entry.h>
#include <File.h>
#include <Looper.h>
#include <Message.h>
#include <Volume.h>

#include "HostInspect.h"
#include "TestEnvironment.h"

namespace {

// The starting values stand for a field that was missing. For folders and nodes that is -2,
// because -1 is a real answer: it marks the unwatched side of a move.
struct Notice {
	int32 opcode = 0;
	int32 device = -1;
	int64 directory = -2;
	int64 from = -2;
	int64 to = -2;
	int64 node = -2;
	int32 newDevice = -1;
	std::string name;
};


// What a looper heard, for the test's thread to wait on.
class Notices {
public:
	// Called on the looper's thread, while the test's thread may be waiting or reading.
	void Add(const Notice& notice)
	{
		std::lock_guard<std::mutex> guard(fLock);
		fNotices.push_back(notice);
		fChanged.notify_all();
	}

	// Waits until there are count notices; answers them.
	std::vector<Notice> WaitFor(size_t count)
	{
		std::unique_lock<std::mutex> guard(fLock);
		// The size is checked before sleeping and after each wake-up, so a notice that came early
		// is not missed. There is no time limit here: a notice that never comes keeps the caller
		// waiting.
		fChanged.wait(guard, [&] { return fNotices.size() >= count; });
		// Hands out a copy made under the lock, so the caller can read it while more notices
		// arrive. It may hold more than count, which is why some tests also check the size.
		return fNotices;
	}

private:
	std::mutex fLock;
	std::condition_variable fChanged;
	std::vector<Notice> fNotices;
};


class MonitorLooper : public BLooper {
public:
	MonitorLooper(Notices& notices) :
		BLooper("monitor"),
		fNotices(notices)
	{
	}

	void MessageReceived(BMessage* message) override
	{
		// Messages of other kinds are left to the base class.
		if (message->what != B_NODE_MONITOR) {
			BLooper::MessageReceived(message);
			return;
		}
		Notice notice;
		// A missing field leaves the value it started with.
		(void)message->FindInt32("opcode", &notice.opcode);
		(void)message->FindInt32("device", &notice.device);
		(void)message->FindInt64("directory", &notice.directory);
		(void)message->FindInt64("from directory", &notice.from);
		(void)message->FindInt64("to directory", &notice.to);
		(void)message->FindInt64("node", &notice.node);
		(void)message->FindInt32("new device", &notice.newDevice);
		const char* name;
		// The pointer leads into the message, so the text is copied into the notice before the
		// message goes away.
		if (message->FindString("name", &name) == B_OK)
			notice.name = name;
		fNotices.Add(notice);
	}

private:
	Notices& fNotices;
};


ino_t
node_of(const std::string& path)
{
	ino_t node = path_node(path);
	// Zero means that there is no such node. A failed ASSERT returns without a value, which a
	// function with a result cannot do, so the failure is only recorded here and the test goes on.
	EXPECT_NE(0u, node) << path;
	return node;
}


node_ref
folder_ref(const std::string& path)
{
	// The directory object ends with this function; a watch set up later works from the ref alone.
	BDirectory dir(path.c_str());
	node_ref ref;
	EXPECT_EQ(B_OK, dir.GetNodeRef(&ref)) << path;
	return ref;
}

} // namespace


class NodeMonitorTest : public EnvironmentTest {
protected:
	void SetUp() override
	{
		// The folder has to exist before a test can take its node_ref.
		fTodo = fEnvironment.ConfigHome() + "/cdda/TODO";
		make_folders(fTodo);
		fLooper = Start(fNotices);
	}

	void TearDown() override
	{
		for (MonitorLooper* looper : fLoopers) {
			// Ending watches where none are left is no failure.
			(void)stop_watching(looper, NULL);
			// A BLooper must be locked when it is told to quit, and quitting also deletes it, so
			// there is no delete here.
			looper->Lock();
			looper->Quit();
		}
	}

	MonitorLooper* Start(Notices& notices)
	{
		MonitorLooper* looper = new MonitorLooper(notices);
		looper->Run();
		// Kept so that TearDown can end every looper a test has not ended itself.
		fLoopers.push_back(looper);
		return looper;
	}

	// Ends one looper early. Its watches are left in place, unlike in TearDown, because a looper
	// that quits while still watching is what the test needs.
	void Quit(MonitorLooper* looper)
	{
		// Taken off the list first, since TearDown would otherwise use a looper that has been
		// deleted.
		for (size_t i = 0; i < fLoopers.size(); i++) {
			if (fLoopers[i] == looper)
				fLoopers.erase(fLoopers.begin() + i);
		}
		looper->Lock();
		looper->Quit();
	}

	Watchdog fWatchdog{60, "node monitor test"};
	std::string fTodo;
	Notices fNotices;
	MonitorLooper* fLooper;
	std::vector<MonitorLooper*> fLoopers;
};


TEST_F(NodeMonitorTest, ReportsEntriesOfAWatchedFolder)
{
	node_ref todo = folder_ref(fTodo);
	ASSERT_EQ(B_OK, watch_node(&todo, B_WATCH_DIRECTORY, fLooper, NULL));

	// One step at a time: an entry gone before its notice is made has no
	// node to report.
	write_file(fTodo + "/disc", "toc");
	// Taken while the file exists: after the rename and the removal, the same number must still
	// appear in the notices.
	ino_t node = node_of(fTodo + "/disc");
	fNotices.WaitFor(1);
	ASSERT_EQ(0,
		rename((fTodo + "/disc").c_str(), (fTodo + "/renamed").c_str()));
	fNotices.WaitFor(2);
	ASSERT_EQ(0, unlink((fTodo + "/renamed").c_str()));

	std::vector<Notice> notices = fNotices.WaitFor(3);
	// The exact count shows that writing the content of the new file brought no notice of its own.
	ASSERT_EQ(3u, notices.size());

	const Notice& created = notices[0];
	EXPECT_EQ(B_ENTRY_CREATED, created.opcode);
	EXPECT_EQ((int32)todo.device, created.device);
	EXPECT_EQ((int64)todo.node, created.directory);
	EXPECT_EQ((int64)node, created.node);
	EXPECT_EQ("disc", created.name);

	const Notice& moved = notices[1];
	EXPECT_EQ(B_ENTRY_MOVED, moved.opcode);
	// A rename within one folder names that folder on both sides.
	EXPECT_EQ((int64)todo.node, moved.from);
	EXPECT_EQ((int64)todo.node, moved.to);
	EXPECT_EQ((int64)node, moved.node);
	EXPECT_EQ("renamed", moved.name);

	const Notice& removed = notices[2];
	EXPECT_EQ(B_ENTRY_REMOVED, removed.opcode);
	EXPECT_EQ((int64)todo.node, removed.directory);
	EXPECT_EQ((int64)node, removed.node);
	EXPECT_EQ("renamed", removed.name);
}


// Entries that come and go faster than the notices are made: whatever is
// reported names a real node, and an entry reported as come is reported as
// gone.
TEST_F(NodeMonitorTest, EntriesGoneBeforeTheyAreSeenNameNoNode)
{
	node_ref todo = folder_ref(fTodo);
	ASSERT_EQ(B_OK, watch_node(&todo, B_WATCH_DIRECTORY, fLooper, NULL));
	for (int i = 0; i < 200; i++) {
		std::string path = fTodo + "/brief" + std::to_string(i);
		write_file(path, "x");
		ASSERT_EQ(0, unlink(path.c_str()));
	}
	// The last change made. Notices keep the order of the changes, so once this one has arrived no
	// earlier one is outstanding.
	write_file(fTodo + "/marker", "");

	std::vector<Notice> notices;
	// How many notices will come is not known beforehand, so this waits for one more each time
	// until the marker is the newest.
	for (size_t count = 1;; count++) {
		notices = fNotices.WaitFor(count);
		if (notices.back().name == "marker")
			break;
	}
	// Adds one for each arrival and takes one off for each removal. A file reported both ways ends
	// at 0, one that was never seen has no row, and one reported only as come would stay at 1.
	std::map<std::string, int> balance;
	for (const Notice& notice : notices) {
		EXPECT_GT(notice.node, 0) << notice.name;
		if (notice.opcode == B_ENTRY_CREATED)
			balance[notice.name]++;
		else if (notice.opcode == B_ENTRY_REMOVED)
			balance[notice.name]--;
	}
	// The marker is still there, so its balance of 1 is right and is left out.
	balance.erase("marker");
	for (const auto& name : balance)
		EXPECT_EQ(0, name.second) << name.first;
}


TEST_F(NodeMonitorTest, RefsFromNoticesOpenTheFiles)
{
	// The way the lookup looper uses a notice: rebuild the ref and read.
	node_ref todo = folder_ref(fTodo);
	ASSERT_EQ(B_OK, watch_node(&todo, B_WATCH_DIRECTORY, fLooper, NULL));
	write_file(fTodo + "/disc", "toc");

	Notice created = fNotices.WaitFor(1)[0];
	// Made without a name, which is then set separately so that the result of storing it can be
	// checked.
	entry_ref ref(created.device, created.directory, NULL);
	ASSERT_EQ(B_OK, ref.set_name(created.name.c_str()));
	BFile file(&ref, B_READ_ONLY);
	ASSERT_EQ(B_OK, file.InitCheck());
	char buffer[8];
	EXPECT_EQ(3, file.Read(buffer, sizeof(buffer)));
	BEntry entry(&ref, false);
	// The same ref serves for removing the file as well as for reading it.
	EXPECT_EQ(B_OK, entry.Remove());
}


TEST_F(NodeMonitorTest, MovesBetweenWatchedAndUnwatchedFolders)
{
	std::string other = fEnvironment.Path("other");
	std::string outside = fEnvironment.Path("outside");
	make_folders(other);
	make_folders(outside);
	node_ref todo = folder_ref(fTodo);
	// Taken now but not watched until later, so the first two moves each have one unwatched side.
	node_ref otherRef = folder_ref(other);
	ASSERT_EQ(B_OK, watch_node(&todo, B_WATCH_DIRECTORY, fLooper, NULL));

	write_file(outside + "/in", "x");
	// A rename keeps the node, so this number identifies the file through all three moves.
	ino_t node = node_of(outside + "/in");
	// In from a folder nobody watches, then out to one. The new name of an
	// entry moved out is not known here: the notice keeps the old one.
	ASSERT_EQ(0, rename((outside + "/in").c_str(), (fTodo + "/in").c_str()));
	// The file must not move on before the first notice has been made.
	fNotices.WaitFor(1);
	ASSERT_EQ(0, rename((fTodo + "/in").c_str(), (other + "/out").c_str()));
	std::vector<Notice> notices = fNotices.WaitFor(2);
	EXPECT_EQ(B_ENTRY_MOVED, notices[0].opcode);
	// The unwatched side is reported as -1; a missing field would have left -2.
	EXPECT_EQ(-1, notices[0].from);
	EXPECT_EQ((int64)todo.node, notices[0].to);
	EXPECT_EQ((int64)node, notices[0].node);
	EXPECT_EQ(B_ENTRY_MOVED, notices[1].opcode);
	EXPECT_EQ((int64)todo.node, notices[1].from);
	EXPECT_EQ(-1, notices[1].to);
	EXPECT_EQ((int64)node, notices[1].node);
	EXPECT_EQ("in", notices[1].name);

	// Both folders watched: one notice naming both.
	ASSERT_EQ(B_OK, watch_node(&otherRef, B_WATCH_DIRECTORY, fLooper, NULL));
	ASSERT_EQ(0, rename((other + "/out").c_str(), (fTodo + "/back").c_str()));
	// Guards against a move reported twice: a second notice for it would take index 3, where the
	// marker is expected.
	write_file(fTodo + "/marker", "");
	notices = fNotices.WaitFor(4);
	ASSERT_EQ(4u, notices.size());
	EXPECT_EQ(B_ENTRY_MOVED, notices[2].opcode);
	EXPECT_EQ((int64)otherRef.node, notices[2].from);
	EXPECT_EQ((int64)todo.node, notices[2].to);
	EXPECT_EQ((int64)node, notices[2].node);
	EXPECT_EQ("back", notices[2].name);
	EXPECT_EQ(B_ENTRY_CREATED, notices[3].opcode);
	EXPECT_EQ("marker", notices[3].name);
}


TEST_F(NodeMonitorTest, StopWatchingEndsEveryWatchOfTheTarget)
{
	std::string second = fEnvironment.Path("second");
	make_folders(second);
	node_ref todo = folder_ref(fTodo);
	node_ref secondRef = folder_ref(second);
	ASSERT_EQ(B_OK, watch_node(&todo, B_WATCH_DIRECTORY, fLooper, NULL));
	ASSERT_EQ(B_OK, stop_watching(fLooper, NULL));
	// The call before ended the only watch, so there is nothing left to stop.
	EXPECT_EQ(B_BAD_VALUE, stop_watching(fLooper, NULL));

	// Notices are sent in the order of the changes: when the one for the
	// second folder arrives, one for the first would have come before it.
	ASSERT_EQ(B_OK, watch_node(&secondRef, B_WATCH_DIRECTORY, fLooper, NULL));
	write_file(fTodo + "/unheard", "");
	write_file(second + "/heard", "");
	std::vector<Notice> notices = fNotices.WaitFor(1);
	EXPECT_EQ("heard", notices[0].name);

	// Asking for no flags ends one watch.
	ASSERT_EQ(B_OK, watch_node(&todo, B_WATCH_DIRECTORY, fLooper, NULL));
	ASSERT_EQ(B_OK, watch_node(&secondRef, B_STOP_WATCHING, fLooper, NULL));
	write_file(second + "/unheard", "");
	write_file(fTodo + "/heard", "");
	notices = fNotices.WaitFor(2);
	// A notice for the second folder's file would have come first and taken the place at index 1.
	EXPECT_EQ(2u, notices.size());
	EXPECT_EQ("heard", notices[1].name);
	// Both rounds use the name "heard", so the folder tells this notice from the earlier one.
	EXPECT_EQ((int64)todo.node, notices[1].directory);
}


TEST_F(NodeMonitorTest, ALooperThatQuitIsNoLongerSentTo)
{
	Notices otherNotices;
	// Both loopers watch the same folder, so ending one must not cost the other its notices.
	MonitorLooper* other = Start(otherNotices);
	node_ref todo = folder_ref(fTodo);
	ASSERT_EQ(B_OK, watch_node(&todo, B_WATCH_DIRECTORY, fLooper, NULL));
	ASSERT_EQ(B_OK, watch_node(&todo, B_WATCH_DIRECTORY, other, NULL));

	// Quits without stopping its watch, so the changes below are made while a watch for a deleted
	// looper may still be on record.
	Quit(fLooper);
	write_file(fTodo + "/first", "");
	write_file(fTodo + "/second", "");
	std::vector<Notice> notices = otherNotices.WaitFor(2);
	EXPECT_EQ("first", notices[0].name);
	EXPECT_EQ("second", notices[1].name);
}


TEST_F(NodeMonitorTest, NoticesFromACDVolumeCarryItsDevice)
{
	std::string root = fEnvironment.DataHome() + "/volumes/Audio CD";
	make_folders(root + "/cdda");
	node_ref tracks = folder_ref(root + "/cdda");
	// A folder below "volumes" counts as a volume of its own, and the refs of what lies in it
	// carry its device.
	BVolume volume(tracks.device);
	ASSERT_EQ(B_OK, volume.InitCheck());
	ASSERT_EQ(B_OK, watch_node(&tracks, B_WATCH_DIRECTORY, fLooper, NULL));

	// Relabelling the volume does not disturb the watch.
	ASSERT_EQ(B_OK, volume.SetName("Artist - Album"));
	// The folder now goes by the new label, so the old root path no longer leads to it. The watch
	// belongs to the node and goes on.
	write_file(fEnvironment.DataHome()
			+ "/volumes/Artist - Album/cdda/Track 01",
		"");
	Notice created = fNotices.WaitFor(1)[0];
	EXPECT_EQ(B_ENTRY_CREATED, created.opcode);
	EXPECT_EQ((int32)volume.Device(), created.device);
	entry_ref ref(created.device, created.directory, "Track 01");
	// The ref holds no volume name, only device, folder node and entry name, so it resolves after
	// the relabelling too.
	BEntry entry(&ref);
	EXPECT_TRUE(entry.Exists());
}


TEST_F(NodeMonitorTest, TellsStatFromAttributeChanges)
{
	std::string path = fTodo + "/file";
	write_file(path, "data");
	BNode node(path.c_str());
	node_ref ref;
	ASSERT_EQ(B_OK, node.GetNodeRef(&ref));
	ASSERT_EQ(B_OK,
		watch_node(&ref, B_WATCH_STAT | B_WATCH_ATTR, fLooper, NULL));

	int32 key = 42;
	ASSERT_EQ(4, node.WriteAttr("CD:key", B_INT32_TYPE, 0, &key, 4));
	// The attribute's notice has to be made before the mode changes, or looking at the file would
	// show both changes at once.
	fNotices.WaitFor(1);
	// The host names both kinds of change alike; which one happened is
	// told by looking.
	ASSERT_TRUE(set_path_mode(path, 0600));
	std::vector<Notice> notices = fNotices.WaitFor(2);
	ASSERT_EQ(2u, notices.size());
	EXPECT_EQ(B_ATTR_CHANGED, notices[0].opcode);
	EXPECT_EQ((int64)ref.node, notices[0].node);
	EXPECT_EQ((int32)ref.device, notices[0].device);
	EXPECT_EQ(B_STAT_CHANGED, notices[1].opcode);

	BFile file(path.c_str(), B_WRITE_ONLY | B_OPEN_AT_END);
	// Appending changes the size from 4 to 5 bytes, which counts as a change of the stat data.
	EXPECT_EQ(1, file.Write("x", 1));
	notices = fNotices.WaitFor(3);
	EXPECT_EQ(B_STAT_CHANGED, notices[2].opcode);
}


TEST_F(NodeMonitorTest, WatchesANodesName)
{
	std::string path = fTodo + "/file";
	write_file(path, "data");
	BNode node(path.c_str());
	node_ref ref;
	ASSERT_EQ(B_OK, node.GetNodeRef(&ref));
	// Lets go of the file, so that the watch rests on the ref alone.
	node.Unset();
	// Watches the file and neither folder. Unlike a folder watch, it can name both sides of a move
	// and the new name, although nobody watches the folder the file goes to.
	ASSERT_EQ(B_OK, watch_node(&ref, B_WATCH_NAME, fLooper, NULL));

	std::string other = fEnvironment.Path("other");
	make_folders(other);
	ASSERT_EQ(0, rename(path.c_str(), (other + "/moved").c_str()));
	fNotices.WaitFor(1);
	ASSERT_EQ(0, unlink((other + "/moved").c_str()));
	std::vector<Notice> notices = fNotices.WaitFor(2);
	EXPECT_EQ(B_ENTRY_MOVED, notices[0].opcode);
	EXPECT_EQ((int64)node_of(fTodo), notices[0].from);
	EXPECT_EQ((int64)node_of(other), notices[0].to);
	EXPECT_EQ((int64)ref.node, notices[0].node);
	EXPECT_EQ("moved", notices[0].name);
	EXPECT_EQ(B_ENTRY_REMOVED, notices[1].opcode);
	EXPECT_EQ((int64)node_of(other), notices[1].directory);
	EXPECT_EQ((int64)ref.node, notices[1].node);
}


TEST_F(NodeMonitorTest, ReportsMountsAndUnmounts)
{
	std::string volumes = fEnvironment.DataHome() + "/volumes";
	// Mounts belong to no single node, so NULL is accepted here, while a folder watch needs a
	// node.
	ASSERT_EQ(B_OK, watch_node(NULL, B_WATCH_MOUNT, fLooper, NULL));

	// Mount as the stand-in does: build elsewhere, move in.
	std::string built = fEnvironment.Path("built");
	make_folders(built + "/cdda");
	ino_t root = node_of(built);
	// Moving the finished folder makes the volume appear in one step with its content in place.
	// The rename keeps the node, so the number taken before must match the root of the mounted
	// volume.
	ASSERT_EQ(0, rename(built.c_str(), (volumes + "/Audio CD").c_str()));
	Notice mounted = fNotices.WaitFor(1)[0];
	EXPECT_EQ(B_DEVICE_MOUNTED, mounted.opcode);
	BVolume volume(mounted.newDevice);
	ASSERT_EQ(B_OK, volume.InitCheck());
	node_ref rootRef = folder_ref(volumes + "/Audio CD");
	EXPECT_EQ(rootRef.device, volume.Device());
	EXPECT_EQ(root, rootRef.node);

	// A rename is no unmount; removing the volume is.
	ASSERT_EQ(B_OK, volume.SetName("Renamed"));
	// rmdir takes empty folders only, so the inner one goes first.
	ASSERT_EQ(0, rmdir((volumes + "/Renamed/cdda").c_str()));
	ASSERT_EQ(0, rmdir((volumes + "/Renamed").c_str()));
	std::vector<Notice> notices = fNotices.WaitFor(2);
	// Exactly two: the change of name brought no notice.
	ASSERT_EQ(2u, notices.size());
	EXPECT_EQ(B_DEVICE_UNMOUNTED, notices[1].opcode);
	EXPECT_EQ((int32)volume.Device(), notices[1].device);
}


TEST_F(NodeMonitorTest, RefusesWhatItCannotWatch)
{
	node_ref todo = folder_ref(fTodo);
	// The device is real but the node number is made up, so the refusal comes from the node alone.
	node_ref unknown(todo.device, 987654321);
	EXPECT_EQ(B_ENTRY_NOT_FOUND,
		watch_node(&unknown, B_WATCH_DIRECTORY, fLooper, NULL));
	EXPECT_EQ(B_BAD_VALUE, watch_node(NULL, B_WATCH_DIRECTORY, fLooper, NULL));
	// An empty messenger has no target to send notices to.
	EXPECT_EQ(B_BAD_VALUE, watch_node(&todo, B_WATCH_DIRECTORY, BMessenger()));
	// None of the calls above set up a watch, so asking to end one is an error here, as it is with
	// stop_watching.
	EXPECT_EQ(B_BAD_VALUE, watch_node(&todo, B_STOP_WATCHING, fLooper, NULL));
}
