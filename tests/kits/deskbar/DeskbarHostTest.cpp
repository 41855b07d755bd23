// The Deskbar host as a user's session meets it: one host, reached by the
// user alone, surviving bad clients, keeping its items across a kill, and
// telling what went wrong with an add-on or a damaged items file.

#include <grp.h>
#include <linux/capability.h>
#include <pwd.h>
#include <signal.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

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

class DeskbarHostTest : public EnvironmentTest {
protected:
	DeskbarHostTest() :
		fSession(fEnvironment)
	{
	}

	bool HasTracklore() { return Status("has Tracklore") == 0; }

	int Status(const std::string& arguments)
	{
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
		strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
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

	// A second host does not start beside the first.
	int status = -1;
	std::string output = run_command(DeskbarSession::DeskbarProgram()
			+ " --foreground 2>&1",
		&status);
	EXPECT_EQ(1, status);
	EXPECT_NE(std::string::npos, output.find("another host runs")) << output;
	EXPECT_TRUE(HasTracklore());
}


// What a child that became another user met at the host's socket.
enum {
	kChildRefused = 0,
	kChildAnswered = 1,
	kChildCannotSwitch = 2,
	kChildCannotConnect = 3
};


// Runs in a forked child: becomes `account` but keeps the right to pass
// the user's 0700 folders, so that only the host's own check of the peer
// stands between it and the host, then asks the host a question.
int
ask_as_other_user(const passwd& account, const std::string& socketPath)
{
	if (prctl(PR_SET_KEEPCAPS, 1) != 0 || setgroups(0, NULL) != 0
		|| setresgid(account.pw_gid, account.pw_gid, account.pw_gid) != 0
		|| setresuid(account.pw_uid, account.pw_uid, account.pw_uid) != 0)
		return kChildCannotSwitch;
	__user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
	__user_cap_data_struct data[2] = {};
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
	return status == B_OK ? kChildAnswered : kChildRefused;
}


TEST_F(DeskbarHostTest, RefusesAnotherUser)
{
	if (geteuid() != 0)
		GTEST_SKIP() << "only root can become another user to connect";
	passwd* nobody = getpwnam("nobody");
	if (nobody == NULL)
		GTEST_SKIP() << "there is no user \"nobody\" to connect as";
	passwd account = *nobody;
	Watchdog watchdog(60);
	ASSERT_EQ(0, fSession.Tracklore());
	std::string socketPath = fSession.Folder() + "/socket";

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


TEST_F(DeskbarHostTest, RefusesAFolderOthersCanReach)
{
	Watchdog watchdog(60);
	std::string folder = fSession.Folder();
	make_folders(folder);
	ASSERT_EQ(0, chmod(folder.c_str(), 0755));
	int status = -1;
	std::string output = run_command(DeskbarSession::DeskbarProgram()
			+ " --foreground 2>&1",
		&status);
	EXPECT_EQ(1, status);
	EXPECT_NE(std::string::npos, output.find("not private")) << output;
	// Tracklore tells the user that it could not add its item.
	EXPECT_NE(0, fSession.Tracklore());
	EXPECT_FALSE(fSession.HostRunning());
}


TEST_F(DeskbarHostTest, SurvivesBadClients)
{
	Watchdog watchdog(60);
	ASSERT_EQ(0, fSession.Tracklore());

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

} // namespace
