// The Deskbar host as a user's session meets it: one host, reached by the
// user alone, surviving bad clients, keeping its items across a kill, and
// telling what went wrong with an add-on or a damaged items file.

#include <grp.h>
#include <linux/capability.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <Message.h>
#include <gtest/gtest.h>

#include "ChildProcess.h"
#include "DeskbarSession.h"
#include "PrivateXServer.h"
#include "TestEnvironment.h"
#include "deskbar/DeskbarLink.h"
#include "host/GLibThreadSanitizer.h"
#include "host/LocalSockets.h"

namespace {

// Drives the host program from outside and judges it by exit codes, printed output, file modes and
// the files left under the configuration folder. Some tests let a Tracklore run bring the host up;
// others start the program themselves and wait for its first line before asking it anything. A
// second Tracklore run takes the item away again, so the number of runs decides whether the host
// holds it. After a refusal or a bad client, the tests ask for the item once more, which shows
// that the host still answers.
class DeskbarHostTest : public EnvironmentTest {
protected:
	DeskbarHostTest() :
		fSession(fEnvironment)
	{
	}

	bool HasTracklore() { return Status("has Tracklore") == 0; }

	int Status(const std::string& arguments)
	{
		// Starts at -1 so that a command that never reports a status cannot pass for success,
		// which is 0.
		int status = -1;
		fSession.Deskbar(arguments, &status);
		return status;
	}

	std::string ItemsFile()
	{
		return fEnvironment.ConfigHome() + "/deskbar/items";
	}
	std::string Autostart()
	{
		return fEnvironment.ConfigHome()
			+ "/autostart/tracklore-deskbar.desktop";
	}

	// A connection to the host's socket, as any program could make it.
	int Connect()
	{
		int fd = socket(AF_UNIX, SOCK_STREAM, 0);
		sockaddr_un address = {};
		address.sun_family = AF_UNIX;
		std::string path = fSession.Folder() + "/socket";
		// The address was zeroed and one byte less than the array is copied, so the path stays
		// terminated even when it is cut short.
		strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
		// An ASSERT would not compile here, as it returns without a value. After a failed connect
		// the descriptor is still returned, and the caller closes it.
		EXPECT_EQ(0, connect(fd, (sockaddr*)&address, sizeof(address)));
		return fd;
	}

	DeskbarSession fSession;
};


TEST_F(DeskbarHostTest, OneHostInAPrivateFolder)
{
	Watchdog watchdog(60);
	ASSERT_EQ(0, fSession.Tracklore());
	ASSERT_TRUE(fSession.HostRunning());

	EXPECT_EQ(040700, DeskbarSession::ModeOf(fSession.Folder()));
	EXPECT_EQ(0140600, DeskbarSession::ModeOf(fSession.Folder() + "/socket"));

	// A second host does not start beside the first, and says so, also
	// when its output goes to the log (an autostart).
	for (const char* options : {" --foreground", ""}) {
		SCOPED_TRACE(options);
		int status = -1;
		std::string output = run_command(DeskbarSession::DeskbarProgram()
				+ options + " 2>&1 >/dev/null",
			&status);
		EXPECT_EQ(1, status);
		EXPECT_NE(std::string::npos,
			output.find("another host runs in this session already (process "
				+ std::to_string(fSession.HostPid()) + ")"))
			<< output;
	}
	EXPECT_TRUE(HasTracklore());
}


// Hosts started at the same moment by clients that found none: one of
// them serves, the others wait for it, and every client is answered. Here
// the first comes from the test: it holds the host's lock for a while
// without listening, as a host does between the two.
TEST_F(DeskbarHostTest, HostsStartedTogetherServeEveryClient)
{
	Watchdog watchdog(60);
	std::string folder;
	ASSERT_EQ(B_OK, BPrivate::deskbar_folder(&folder));
	for (bool lockHeld : {true, false}) {
		SCOPED_TRACE(lockHeld ? "a host that does not listen yet"
							  : "hosts that start together");
		int lock = -1;
		if (lockHeld) {
			ASSERT_EQ(B_OK,
				host_hold_lock_file(BPrivate::deskbar_lock_path(folder).c_str(),
					&lock));
		}
		const int kClients = 6;
		std::vector<status_t> results(kClients, B_ERROR);
		std::vector<std::thread> clients;
		for (int i = 0; i < kClients; i++) {
			clients.emplace_back([&results, i] {
				BMessage request(BPrivate::kDeskbarCountItems);
				BMessage reply;
				results[i] = BPrivate::deskbar_request(request, &reply, true);
			});
		}
		if (lockHeld) {
			std::this_thread::sleep_for(std::chrono::milliseconds(500));
			host_local_close(lock);
		}
		for (std::thread& client : clients)
			client.join();
		for (int i = 0; i < kClients; i++)
			EXPECT_EQ(B_OK, results[i]) << strerror_status(results[i]);
		fSession.Stop();
		ASSERT_FALSE(fSession.HostRunning());
	}
}


// A client that begins a request and then sends a byte now and then, or
// one that only holds its connection, costs only itself.
TEST_F(DeskbarHostTest, SlowAndIdleClientsCostOnlyThemselves)
{
	Watchdog watchdog(60);
	ASSERT_EQ(0, fSession.Tracklore());

	// As many as the host serves at once, each in the middle of a request
	// of 1000 bytes that it trickles.
	const int kPlaces = 32;
	std::vector<int> trickling;
	for (int i = 0; i < kPlaces; i++) {
		int fd = Connect();
		ASSERT_EQ(4, send(fd, "\xe8\x03\0\0", 4, MSG_NOSIGNAL));
		trickling.push_back(fd);
	}
	auto begun = std::chrono::steady_clock::now();
	std::atomic<bool> stop(false);
	std::thread trickle([&] {
		while (!stop) {
			for (int fd : trickling)
				(void)send(fd, "x", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
			std::this_thread::sleep_for(std::chrono::milliseconds(300));
		}
	});
	// The user's question waits until the host lets them go.
	EXPECT_TRUE(HasTracklore());
	for (int fd : trickling) {
		pollfd ends = {fd, POLLIN, 0};
		auto left = std::chrono::duration_cast<std::chrono::milliseconds>(begun
			+ std::chrono::seconds(10) - std::chrono::steady_clock::now());
		ASSERT_EQ(1, poll(&ends, 1, std::max<int>(0, left.count())))
			<< "a trickling client is still served";
		char byte;
		EXPECT_GE(0, recv(fd, &byte, 1, MSG_DONTWAIT));
	}
	stop = true;
	trickle.join();
	for (int fd : trickling)
		close(fd);

	// A full house of clients that say nothing: the newest of them goes,
	// not the user's next command.
	std::vector<int> idle;
	for (int i = 0; i < kPlaces + 2; i++)
		idle.push_back(Connect());
	EXPECT_TRUE(HasTracklore());
	EXPECT_EQ(0, fSession.Tracklore());
	EXPECT_FALSE(HasTracklore());
	for (int fd : idle)
		close(fd);
	EXPECT_TRUE(fSession.HostRunning());
}


// What a child that became another user met at the host's socket.
enum {
	kChildRefused = 0,
	kChildAnswered = 1,
	// A setup step that fails gets a code of its own, so that the test cannot mistake it for the
	// host's refusal.
	kChildCannotSwitch = 2,
	kChildCannotConnect = 3
};


// Runs in a forked child: becomes `account` but keeps the right to pass
// the user's 0700 folders, so that only the host's own check of the peer
// stands between it and the host, then asks the host a question.
int
ask_as_other_user(const passwd& account, const std::string& socketPath)
{
	// The order matters: the groups must go while the process is still root, because setresuid
	// gives up the right to change them. PR_SET_KEEPCAPS comes first, since leaving user 0 would
	// otherwise clear the permitted capabilities.
	if (prctl(PR_SET_KEEPCAPS, 1) != 0 || setgroups(0, NULL) != 0
		|| setresgid(account.pw_gid, account.pw_gid, account.pw_gid) != 0
		|| setresuid(account.pw_uid, account.pw_uid, account.pw_uid) != 0)
		return kChildCannotSwitch;
	__user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
	// Version 3 takes two 32-bit halves. CAP_DAC_OVERRIDE is number 1, so its bit, 1u << 1 = 2,
	// belongs in the first half.
	__user_cap_data_struct data[2] = {};
	// Leaving user 0 empties the effective set even with the capabilities kept, so the one needed
	// is raised again here; all others are dropped.
	data[0].effective = data[0].permitted = 1u << CAP_DAC_OVERRIDE;
	if (syscall(SYS_capset, &header, data) != 0)
		return kChildCannotSwitch;

	int fd;
	if (host_local_connect(socketPath.c_str(), &fd) != B_OK)
		return kChildCannotConnect;
	BMessage request(BPrivate::kDeskbarHasItem);
	BMessage reply;
	status_t status = request.AddString("name", "Tracklore");
	if (status != B_OK)
		return kChildCannotConnect;
	status = BPrivate::send_deskbar_message(fd, request);
	if (status == B_OK) {
		status = BPrivate::receive_deskbar_message(fd, &reply,
			BPrivate::kMaxReplySize, 10000000, 10000000);
	}
	// A failed send and a failed receive both count as refused, since the host may close the
	// connection before or after the request is written.
	return status == B_OK ? kChildAnswered : kChildRefused;
}


TEST_F(DeskbarHostTest, RefusesAnotherUser)
{
	if (geteuid() != 0)
		GTEST_SKIP() << "only root can become another user to connect";
	passwd* nobody = getpwnam("nobody");
	if (nobody == NULL)
		GTEST_SKIP() << "there is no user \"nobody\" to connect as";
	// getpwnam returns static storage that a later lookup may overwrite. The copy keeps the two
	// numeric ids the child uses; its strings still point into that storage.
	passwd account = *nobody;
	Watchdog watchdog(60);
	ASSERT_EQ(0, fSession.Tracklore());
	std::string socketPath = fSession.Folder() + "/socket";

	// The child leaves through _exit, so it runs none of the exit handlers and flushes none of the
	// buffers it shares with the test process.
	pid_t child = fork();
	ASSERT_GE(child, 0);
	if (child == 0)
		_exit(ask_as_other_user(account, socketPath));
	int status = -1;
	ASSERT_EQ(child, waitpid(child, &status, 0));
	ASSERT_TRUE(WIFEXITED(status));
	EXPECT_EQ(kChildRefused, WEXITSTATUS(status));

	// The user is still served.
	EXPECT_TRUE(HasTracklore());
	EXPECT_TRUE(fSession.HostRunning());
}


// The host's folder is refused when others can reach it or another user
// made it first; whoever started the host reads which folder and why, on
// standard error, and the log keeps it.
TEST_F(DeskbarHostTest, RefusesAFolderThatIsNotPrivate)
{
	Watchdog watchdog(60);
	passwd* nobody = getpwnam("nobody");
	const struct {
		const char* what;
		int mode;
		bool otherOwner;
		std::string says;
	} kFolders[] = {
		{"others can reach it", 0755, false,
			"is not private: other users can reach it (mode 0755)"},
		{"another user made it", 0700, true,
			std::string("is not private: it belongs to user nobody (uid ")
				+ (nobody != NULL ? std::to_string(nobody->pw_uid) : "") + ")"},
	};
	std::string folder = fSession.Folder();
	for (const auto& c : kFolders) {
		SCOPED_TRACE(c.what);
		if (c.otherOwner && (geteuid() != 0 || nobody == NULL)) {
			// Only root can give a folder away.
			continue;
		}
		make_folders(folder);
		ASSERT_EQ(0, chmod(folder.c_str(), c.mode));
		if (c.otherOwner) {
			ASSERT_EQ(0, chown(folder.c_str(), nobody->pw_uid, -1));
		}
		std::string message = "the folder " + folder + " " + c.says;

		const struct {
			const char* how;
			std::string command;
		} kStarts[] = {
			{"in the foreground",
				DeskbarSession::DeskbarProgram() + " --foreground"},
			{"by the autostart", DeskbarSession::DeskbarProgram()},
			{"by Tracklore", DeskbarSession::TrackloreProgram()},
		};
		for (const auto& start : kStarts) {
			SCOPED_TRACE(start.how);
			int status = -1;
			std::string errors = run_command(start.command + " 2>&1 >/dev/null",
				&status);
			EXPECT_NE(0, status);
			EXPECT_NE(std::string::npos, errors.find(message)) << errors;
		}
		EXPECT_NE(std::string::npos, fSession.Log().find(message))
			<< fSession.Log();
		int status = -1;
		std::string errors = fSession.Deskbar("list", &status);
		EXPECT_EQ(1, status);
		EXPECT_EQ(0u, errors.find("deskbar: " + message)) << errors;
		EXPECT_FALSE(fSession.HostRunning());
		ASSERT_EQ(0, rmdir(folder.c_str()));
	}
}


TEST_F(DeskbarHostTest, CommandsSayWhatIsWrong)
{
	Watchdog watchdog(60);
	const struct {
		bool host;
		const char* arguments;
		int status;
		const char* says;
	} kCommands[] = {
		{false, "list", 1, "deskbar: no Deskbar host runs in this session\n"},
		{false, "quit", 1, "deskbar: no Deskbar host runs in this session\n"},
		{false, "remove Tracklore", 1,
			"deskbar: no Deskbar host runs in this session\n"},
		{true, "menu Quit", 1, "deskbar: no menu is open\n"},
		{true, "menu --close", 1, "deskbar: no menu is open\n"},
		{true, "click", 64, "usage: deskbar"},
	};
	for (const auto& c : kCommands) {
		SCOPED_TRACE(c.arguments);
		if (c.host && !fSession.HostRunning()) {
			ASSERT_EQ(0, fSession.Tracklore());
		}
		int status = -1;
		std::string output = fSession.Deskbar(c.arguments, &status);
		EXPECT_EQ(c.status, status);
		EXPECT_EQ(0u, output.find(c.says)) << output;
	}
}


// After a quit (or a crash) the item is in the items file, not on the
// screen: the next launch of the program starts the host, which brings it
// back, and that launch has done what it was for.
TEST_F(DeskbarHostTest, ALaunchThatStartsTheHostFindsItsItemBack)
{
	Watchdog watchdog(60);
	ASSERT_EQ(0, fSession.Tracklore());
	ASSERT_EQ(0, Status("quit"));
	ASSERT_TRUE(
		DeskbarSession::WaitFor([this] { return !fSession.HostRunning(); }));

	EXPECT_EQ(0, fSession.Tracklore());
	EXPECT_EQ("1\n", fSession.Deskbar("list | grep -c '^item .*Tracklore'"));
	// Added again while it is there: that is refused as before.
	int status = -1;
	std::string output = fSession.Deskbar("add "
			+ DeskbarSession::TrackloreProgram(),
		&status);
	EXPECT_EQ(1, status);
	EXPECT_NE(std::string::npos, output.find("Name in use")) << output;
	// The next launch removes it.
	EXPECT_EQ(0, fSession.Tracklore());
	EXPECT_FALSE(HasTracklore());
}


// Every line of the log has its time, what the items print as well; past
// about a megabyte it begins anew and keeps one older file.
TEST_F(DeskbarHostTest, LogLinesAreStampedAndTheLogIsBounded)
{
	Watchdog watchdog(60);
	ASSERT_EQ(0, fSession.Tracklore());
	// What an item's code writes to the host's standard output.
	std::string output = "/proc/" + std::to_string(fSession.HostPid())
		+ "/fd/1";
	FILE* item = fopen(output.c_str(), "a");
	ASSERT_NE(nullptr, item);
	// Unbuffered, so that each write reaches the host's output as it is made.
	setvbuf(item, nullptr, _IONBF, 0);
	auto put = [item](const std::string& text) {
		return fwrite(text.data(), 1, text.size(), item) == text.size();
	};
	ASSERT_TRUE(put("a line of the item's own\n"));
	ASSERT_TRUE(DeskbarSession::WaitFor([this] {
		return fSession.Log().find("a line of the item's own")
			!= std::string::npos;
	}));
	const std::regex kStamped("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d .*");
	std::istringstream lines(fSession.Log());
	std::string line;
	while (std::getline(lines, line))
		EXPECT_TRUE(std::regex_match(line, kStamped)) << line;

	// 1.5 MB of lines, the last one marked.
	std::string block;
	for (int i = 0; i < 1000; i++)
		block += std::string(99, 'x') + "\n";
	for (int i = 0; i < 15; i++)
		ASSERT_TRUE(put(block));
	ASSERT_TRUE(put("the last line\n"));
	fclose(item);
	ASSERT_TRUE(DeskbarSession::WaitFor([this] {
		return fSession.Log().find("the last line") != std::string::npos;
	}));
	std::string older = read_file(
		fEnvironment.Home() + "/.local/state/deskbar/deskbar.log.1");
	EXPECT_GT(older.size(), 500000u);
	EXPECT_LE(older.size(), 1024u * 1024u);
	EXPECT_LE(fSession.Log().size(), 1024u * 1024u);
	EXPECT_TRUE(HasTracklore());
}


TEST_F(DeskbarHostTest, SurvivesBadClients)
{
	Watchdog watchdog(60);
	ASSERT_EQ(0, fSession.Tracklore());

	// The first four bytes are a little-endian length: \x40\0\0\0 announces 64 bytes but only 4
	// follow, and \xff\xff\xff\x7f announces 2147483647. The explicit counts are needed because a
	// plain literal would end at its first zero byte.
	const struct {
		const char* what;
		std::string bytes;
	} kClients[] = {
		{"garbage", std::string("\x10\0\0\0this is no message", 22)},
		{"a size beyond the limit", std::string("\xff\xff\xff\x7f", 4)},
		{"half a message",
			std::string("\x40\0\0\0"
						"1FMB",
				8)},
		{"half a length", std::string("\x40\0", 2)},
		{"nothing at all", std::string()},
	};
	for (const auto& client : kClients) {
		SCOPED_TRACE(client.what);
		int fd = Connect();
		ASSERT_EQ((ssize_t)client.bytes.size(),
			write(fd, client.bytes.data(), client.bytes.size()));
		// Closing at once ends the stream, so the host meets the end of the data where the rest of
		// a cut-off message should be.
		close(fd);
		EXPECT_TRUE(HasTracklore());
	}
	EXPECT_TRUE(fSession.HostRunning());
}


TEST_F(DeskbarHostTest, KilledHostBringsItsItemBack)
{
	Watchdog watchdog(60);
	// Saved once (the click's "enabled"), then killed in the middle of a
	// run: what was saved stays saved.
	ASSERT_EQ(0, fSession.Tracklore());
	ASSERT_EQ(0, Status("click Tracklore"));
	ASSERT_EQ(0, fSession.Tracklore());
	ASSERT_TRUE(DeskbarSession::WaitFor([this] {
		return fSession.Settings().find("enabled = true") != std::string::npos;
	}));
	ASSERT_EQ(0, fSession.Tracklore());
	fSession.Kill();
	EXPECT_NE(std::string::npos, fSession.Settings().find("enabled = true"));
	// The dead host's socket is still there; a new host replaces it.
	ASSERT_NE(-1, DeskbarSession::ModeOf(fSession.Folder() + "/socket"));
	EXPECT_NE(0, Status("has Tracklore"));
	EXPECT_EQ("deskbar: no Deskbar host runs in this session\n",
		fSession.Deskbar("list"));

	ChildProcess host;
	ASSERT_TRUE(host.Start({DeskbarSession::DeskbarProgram(), "--notify-ready"},
		fEnvironment.Path("host.out"), true))
		<< host.Error();
	std::string line;
	ASSERT_TRUE(host.ReadLine(line, 10));
	EXPECT_TRUE(HasTracklore());
	std::string list = fSession.Deskbar("list");
	EXPECT_NE(std::string::npos, list.find("item 1 \"Tracklore\"")) << list;

	EXPECT_EQ(0, Status("quit"));
	EXPECT_TRUE(host.WaitForExit(10));
	EXPECT_EQ(0, host.ExitStatus()) << fSession.Log();
}


TEST_F(DeskbarHostTest, DamagedItemsFileIsKeptAside)
{
	Watchdog watchdog(60);
	make_folders(fEnvironment.ConfigHome() + "/deskbar");
	write_file(ItemsFile(), "this is not a message");

	ChildProcess host;
	ASSERT_TRUE(host.Start({DeskbarSession::DeskbarProgram(), "--notify-ready"},
		fEnvironment.Path("host.out"), true));
	std::string line;
	ASSERT_TRUE(host.ReadLine(line, 10));
	std::string list = fSession.Deskbar("list");
	EXPECT_EQ(std::string::npos, list.find("item ")) << list;
	// The whole old content must survive under the new name, so that a user can still recover
	// something from it.
	EXPECT_EQ("this is not a message", read_file(ItemsFile() + ".damaged"));
	EXPECT_NE(std::string::npos, fSession.Log().find("is damaged"))
		<< fSession.Log();
	EXPECT_EQ(0, Status("quit"));
	EXPECT_TRUE(host.WaitForExit(10));
}


TEST_F(DeskbarHostTest, AddOnsThatCannotMakeAnItem)
{
	Watchdog watchdog(60);
	std::string text = fEnvironment.Path("text");
	write_file(text, "not a shared object");
	// Each path fails at a different stage: a file that is no shared object, a library that loads
	// but lacks the name looked up, and a path with nothing there.
	const struct {
		std::string path;
		const char* message;
	} kAddOns[] = {
		{text, "Bad value"},
		{std::string(TL_BINARY_DIR) + "/kits/libkits.so", "Name not found"},
		{fEnvironment.Path("missing"), "No such file"},
	};
	for (const auto& addOn : kAddOns) {
		SCOPED_TRACE(addOn.path);
		int status = -1;
		std::string output = fSession.Deskbar("add " + addOn.path, &status);
		EXPECT_NE(0, status);
		EXPECT_NE(std::string::npos, output.find(addOn.message)) << output;
	}
	// The pipe runs in the shell, and grep prints 0 when no line matches. It also exits with 1
	// then, so the output is compared and not the status.
	EXPECT_EQ("0\n", fSession.Deskbar("list | grep -c ^item"));
}


TEST_F(DeskbarHostTest, AutostartEntryWhileItemsAreHeld)
{
	Watchdog watchdog(60);
	ASSERT_EQ(0, fSession.Tracklore());
	ASSERT_TRUE(DeskbarSession::WaitFor(
		[this] { return !read_file(Autostart()).empty(); }));
	std::string entry = read_file(Autostart());
	EXPECT_NE(std::string::npos,
		entry.find("\nExec=" + DeskbarSession::DeskbarProgram()))
		<< entry;
	// Nothing starts at login once the host is gone.
	EXPECT_NE(std::string::npos,
		entry.find("\nTryExec=" + DeskbarSession::DeskbarProgram()))
		<< entry;
	int status = -1;
	std::string output = run_command("desktop-file-validate " + Autostart()
			+ " 2>&1",
		&status);
	EXPECT_EQ(0, status) << output;

	ASSERT_EQ(0, fSession.Tracklore());
	EXPECT_TRUE(DeskbarSession::WaitFor(
		[this] { return access(Autostart().c_str(), F_OK) != 0; }));
}


// The X server of a session that ended takes the host with it, items kept
// and views ended as at a quit; the next session's start (its autostart
// entry runs the host) shows them on its own display.
TEST_F(DeskbarHostTest, EndsWhenItsDisplayGoesAway)
{
	Watchdog watchdog(60);
	display_test::PrivateXServer first;
	if (!first.IsRunning())
		GTEST_SKIP() << "Xvfb cannot be started here";
	unsetenv("TL_DISPLAY");
	setenv("DISPLAY", first.Name().c_str(), 1);
	ASSERT_EQ(0, fSession.Tracklore());
	std::string list = fSession.Deskbar("list");
	ASSERT_NE(std::string::npos, list.find("route=window")) << list;
	// Stored by the item's view only when it ends.
	ASSERT_EQ(0, Status("click Tracklore"));

	first.Stop();
	ASSERT_TRUE(DeskbarSession::WaitFor([this] {
		return !fSession.HostRunning();
	})) << fSession.Log();
	EXPECT_NE(std::string::npos,
		fSession.Log().find("the X display went away; the host ends"))
		<< fSession.Log();
	EXPECT_NE(std::string::npos, fSession.Settings().find("enabled = true"))
		<< fSession.Settings();
	EXPECT_NE(std::string::npos, read_file(ItemsFile()).find("Tracklore"));

	display_test::PrivateXServer second;
	ASSERT_TRUE(second.IsRunning());
	setenv("DISPLAY", second.Name().c_str(), 1);
	ChildProcess host;
	ASSERT_TRUE(host.Start({DeskbarSession::DeskbarProgram(), "--notify-ready"},
		fEnvironment.Path("host.out"), true))
		<< host.Error();
	std::string line;
	ASSERT_TRUE(host.ReadLine(line, 10)) << fSession.Log();
	EXPECT_TRUE(HasTracklore());
	list = fSession.Deskbar("list");
	EXPECT_NE(std::string::npos, list.find("item 1 \"Tracklore\" route=window"))
		<< list;
	EXPECT_FALSE(run_command(
		"xdotool search --pid " + std::to_string(host.Pid()) + " 2>/dev/null")
					 .empty());

	EXPECT_EQ(0, Status("quit"));
	EXPECT_TRUE(host.WaitForExit(10));
}

// The item's menu is tracked on the thread of the item's window: whatever
// ends the host or the item while it is open closes it as if it were
// dismissed, so that the window can end and the host with it.
TEST_F(DeskbarHostTest, EndsWithTheItemsMenuOpen)
{
	Watchdog watchdog(120);
	enum End {
		kQuit,
		kTerminate,
		kRemove,
		kLoseDisplay
	};
	const struct {
		const char* what;
		End end;
	} kEnds[] = {
		{"deskbar quit", kQuit},
		{"SIGTERM", kTerminate},
		{"the item removed", kRemove},
		{"the display gone", kLoseDisplay},
	};
	for (const auto& c : kEnds) {
		SCOPED_TRACE(c.what);
		std::unique_ptr<display_test::PrivateXServer> display;
		if (c.end == kLoseDisplay) {
			display.reset(new display_test::PrivateXServer);
			// Without Xvfb there is no display to lose.
			if (!display->IsRunning())
				continue;
			unsetenv("TL_DISPLAY");
			setenv("DISPLAY", display->Name().c_str(), 1);
		}
		ASSERT_EQ(0, fSession.Tracklore());
		ASSERT_TRUE(HasTracklore());
		ASSERT_EQ(0, Status("click Tracklore secondary"));
		ASSERT_TRUE(DeskbarSession::WaitFor([this] {
			return fSession.Deskbar("list").find("\nmenu open:")
				!= std::string::npos;
		})) << fSession.Deskbar("list");

		switch (c.end) {
			case kQuit:
				EXPECT_EQ(0, Status("quit"));
				break;
			case kTerminate:
				EXPECT_EQ(0, kill(fSession.HostPid(), SIGTERM));
				break;
			case kRemove:
				EXPECT_EQ(0, fSession.Tracklore());
				// The item's window goes with its menu; the host stays.
				EXPECT_TRUE(DeskbarSession::WaitFor([this] {
					return fSession.Deskbar("list").find("window #")
						== std::string::npos;
				})) << fSession.Deskbar("list");
				EXPECT_TRUE(fSession.HostRunning());
				EXPECT_EQ(0, Status("quit"));
				break;
			case kLoseDisplay:
				display->Stop();
				break;
		}
		bool ended = DeskbarSession::WaitFor(
			[this] { return !fSession.HostRunning(); });
		EXPECT_TRUE(ended) << fSession.Log();
		if (!ended)
			fSession.Kill();
		setenv("TL_DISPLAY", "offscreen", 1);
	}
}


} // namespace
