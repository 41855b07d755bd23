#ifndef TEST_ENVIRONMENT_H
#define TEST_ENVIRONMENT_H

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TemporaryFolder.h"

// Points HOME, XDG_CONFIG_HOME, XDG_DATA_HOME and XDG_RUNTIME_DIR at
// folders of a fresh temporary tree (in $TMPDIR, else /tmp) for the life of
// the object, and unsets
// DBUS_SESSION_BUS_ADDRESS, so that nothing a test does touches the real
// user's files or session. The old values come back when it goes, with
// those of any variable changed through Set or Unset. The tests and the
// lookup benchmark run in one.
class TestEnvironment {
public:
	TestEnvironment();
	~TestEnvironment();

	TestEnvironment(const TestEnvironment&) = delete;
	TestEnvironment& operator=(const TestEnvironment&) = delete;

	// Sets or unsets an environment variable until the environment goes.
	void Set(const char* name, const std::string& value);
	void Unset(const char* name);

	const std::string& Root() const { return fFolder.Path(); }
	const std::string& Home() const { return fHome; }
	const std::string& ConfigHome() const { return fConfig; }
	const std::string& RuntimeDir() const { return fRuntime; }
	const std::string& DataHome() const { return fData; }

	// A path below the temporary root.
	std::string Path(const std::string& relative) const;

private:
	struct Saved {
		std::string name;
		bool set;
		std::string value;
	};

	void _Save(const char* name);

	TemporaryFolder fFolder;
	std::string fHome;
	std::string fConfig;
	std::string fRuntime;
	std::string fData;
	std::vector<Saved> fSaved;
};

// A gtest fixture holding a TestEnvironment.
class EnvironmentTest : public ::testing::Test {
protected:
	TestEnvironment fEnvironment;
};

// Aborts the process with a message when a test runs longer than its
// budget, so that a deadlock fails the test instead of hanging the run.
class Watchdog {
public:
	explicit Watchdog(int seconds, const char* what = "test");
	~Watchdog();

private:
	struct Impl;
	Impl* fImpl;
};

// Writes bytes to a file, creating it; fails the test on error.
void write_file(const std::string& path, const std::string& bytes);
// Reads a whole file; an empty string when it cannot be read.
std::string read_file(const std::string& path);
// Creates a folder and its parents.
void make_folders(const std::string& path);
// Runs a shell command and answers its standard output; its exit status
// (or -1 when it did not exit) goes to `status` when asked for.
std::string run_command(const std::string& command, int* status = nullptr);

#endif
