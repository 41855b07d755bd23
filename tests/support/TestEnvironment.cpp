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

namespace {

const char* const kVariables[] = {
	"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR",
	// No test may reach the user's own session bus (and keyring); a test
	// that wants a bus starts a private one.
	"DBUS_SESSION_BUS_ADDRESS"
};
const size_t kVariableCount = sizeof(kVariables) / sizeof(kVariables[0]);

}	// namespace

struct TestEnvironment::Saved {
	std::vector<std::pair<bool, std::string>> values;
};


TestEnvironment::TestEnvironment()
	:
	fSaved(new Saved)
{
	// In $TMPDIR when it names a folder, as temporary files go.
	const char* folder = getenv("TMPDIR");
	std::string pattern = std::string(folder != nullptr && folder[0] == '/'
		? folder : "/tmp") + "/tracklore-test-XXXXXX";
	char* root = mkdtemp(&pattern[0]);
	if (root == nullptr)
		abort();
	fRoot = root;
	fHome = fRoot + "/home";
	fConfig = fHome + "/.config";
	fData = fHome + "/.local/share";
	fRuntime = fRoot + "/run";
	make_folders(fConfig);
	make_folders(fData);
	make_folders(fRuntime);
	chmod(fRuntime.c_str(), 0700);

	const std::string* values[] = {&fHome, &fConfig, &fData, &fRuntime, nullptr};
	for (size_t i = 0; i < kVariableCount; i++) {
		const char* old = getenv(kVariables[i]);
		fSaved->values.emplace_back(old != nullptr, old != nullptr ? old : "");
		if (values[i] != nullptr)
			setenv(kVariables[i], values[i]->c_str(), 1);
		else
			unsetenv(kVariables[i]);
	}
}


TestEnvironment::~TestEnvironment()
{
	for (size_t i = 0; i < kVariableCount; i++) {
		if (fSaved->values[i].first)
			setenv(kVariables[i], fSaved->values[i].second.c_str(), 1);
		else
			unsetenv(kVariables[i]);
	}
	delete fSaved;
	std::error_code ignored;
	std::filesystem::remove_all(fRoot, ignored);
}


std::string
TestEnvironment::Path(const std::string& relative) const
{
	return fRoot + "/" + relative;
}


struct Watchdog::Impl {
	std::mutex lock;
	std::condition_variable done;
	bool finished = false;
	std::thread thread;
};


Watchdog::Watchdog(int seconds, const char* what)
	:
	fImpl(new Impl)
{
	std::string label = what;
	fImpl->thread = std::thread([this, seconds, label] {
		std::unique_lock<std::mutex> guard(fImpl->lock);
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
		std::lock_guard<std::mutex> guard(fImpl->lock);
		fImpl->finished = true;
	}
	fImpl->done.notify_all();
	fImpl->thread.join();
	delete fImpl;
}


void
write_file(const std::string& path, const std::string& bytes)
{
	std::ofstream out(path, std::ios::binary | std::ios::trunc);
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
	if (status != nullptr)
		*status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
	return output;
}
