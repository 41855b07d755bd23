/*
 * Gives a test a private home and runtime folder, a time limit and small helpers for files and
 * commands. TestEnvironment records a variable's first value in fSaved before changing it and
 * restores it in its destructor. Watchdog runs a thread that sleeps until it is told to finish or
 * its time is up.
 */
#include "TestEnvironment.h"

#include <condition_variable>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <filesystem>


// fFolder is declared before the path members and so is ready when they are built from it. It is
// also destroyed after the destructor's body, so the variables are restored before the tree goes.
TestEnvironment::TestEnvironment() :
	fFolder("test"),
	fHome(fFolder.Path("home")),
	fConfig(fHome + "/.config"),
	fRuntime(fFolder.Path("run")),
	fData(fHome + "/.local/share")
{
	make_folders(fConfig);
	make_folders(fData);
	make_folders(fRuntime);
	// The XDG convention wants the runtime folder accessible to its owner alone.
	chmod(fRuntime.c_str(), 0700);

	Set("HOME", fHome);
	Set("XDG_CONFIG_HOME", fConfig);
	Set("XDG_DATA_HOME", fData);
	Set("XDG_RUNTIME_DIR", fRuntime);
	// No test may reach the user's own session bus (and keyring); a test
	// that wants a bus starts a private one.
	Unset("DBUS_SESSION_BUS_ADDRESS");
}


TestEnvironment::~TestEnvironment()
{
	for (auto saved = fSaved.rbegin(); saved != fSaved.rend(); saved++) {
		if (saved->set)
			setenv(saved->name.c_str(), saved->value.c_str(), 1);
		else
			unsetenv(saved->name.c_str());
	}
}


void
TestEnvironment::Set(const char* name, const std::string& value)
{
	_Save(name);
	setenv(name, value.c_str(), 1);
}


void
TestEnvironment::Unset(const char* name)
{
	_Save(name);
	unsetenv(name);
}


void
TestEnvironment::_Save(const char* name)
{
	// The value from before the environment is what comes back.
	for (const Saved& saved : fSaved) {
		if (saved.name == name)
			return;
	}
	const char* old = getenv(name);
	// The flag tells an unset variable from one set to an empty string.
	fSaved.push_back({name, old != nullptr, old != nullptr ? old : ""});
}


std::string
TestEnvironment::Path(const std::string& relative) const
{
	return fFolder.Path(relative);
}


struct Watchdog::Impl {
	std::mutex lock;
	std::condition_variable done;
	bool finished = false;
	std::thread thread;
};


Watchdog::Watchdog(int seconds, const char* what) :
	fImpl(new Impl)
{
	// The thread gets its own copy, as the caller's text need not live as long.
	std::string label = what;
	fImpl->thread = std::thread([this, seconds, label] {
		std::unique_lock<std::mutex> guard(fImpl->lock);
		// The predicate covers a finish that comes before the wait starts, as well as spurious
		// wakeups.
		if (!fImpl->done.wait_for(guard, std::chrono::seconds(seconds),
				[this] { return fImpl->finished; })) {
			fprintf(stderr, "watchdog: %s still running after %d s, aborting\n",
				label.c_str(), seconds);
			fflush(stderr);
			abort();
		}
	});
}


Watchdog::~Watchdog()
{
	{
		// Changing the flag under the lock keeps the notification from falling between the
		// thread's check and its sleep.
		std::lock_guard<std::mutex> guard(fImpl->lock);
		fImpl->finished = true;
	}
	fImpl->done.notify_all();
	// The thread uses fImpl until it ends, so the join must precede the delete.
	fImpl->thread.join();
	delete fImpl;
}


void
write_file(const std::string& path, const std::string& bytes)
{
	std::ofstream out(path, std::ios::binary | std::ios::trunc);
	// A failed ASSERT returns from this function only; the caller carries on with the test marked
	// as failed.
	ASSERT_TRUE(out.good()) << "cannot create " << path;
	out.write(bytes.data(), bytes.size());
	ASSERT_TRUE(out.good()) << "cannot write " << path;
}


std::string
read_file(const std::string& path)
{
	std::ifstream in(path, std::ios::binary);
	std::ostringstream content;
	content << in.rdbuf();
	return content.str();
}


void
make_folders(const std::string& path)
{
	std::error_code ignored;
	std::filesystem::create_directories(path, ignored);
}


std::string
run_command(const std::string& command, int* status)
{
	std::string output;
	FILE* pipe = popen(command.c_str(), "r");
	if (pipe == nullptr) {
		if (status != nullptr)
			*status = -1;
		return output;
	}
	char buffer[4096];
	size_t count;
	while ((count = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
		output.append(buffer, count);
	int result = pclose(pipe);
	// popen runs the command through a shell, so a program that is not found shows up as status
	// 127, not -1.
	if (status != nullptr)
		*status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
	return output;
}
