/*
 * Starts the settings demo through a shared helper and checks two kinds of failure: unusable
 * arguments give status 2 with some message, while an unwritable picture gives status 1 with the
 * system's reason.
 */
#include <string>

#include <gtest/gtest.h>

#include <Errors.h>

#include "TestEnvironment.h"

namespace {

const char* const kTool = TL_BINARY_DIR "/tools/settingsdemo/settingsdemo";


// Runs the demo; answers its exit status, with its standard error in
// `errors`.
int
demo(const std::string& arguments, std::string* errors)
{
	return run_for_errors(kTool, arguments, errors);
}

} // namespace


TEST(SettingsDemoTest, RefusesWhatItCannotUse)
{
	TestEnvironment environment;
	const char* refused[] = {
		"--stay nan",
		"--stay inf",
		"--stay 1e20",
		"--stay -1",
		"--stay 2s",
		"--stay abc",
		"--stay",
		"--png",
		"--frobnicate 1",
	};
	for (const char* arguments : refused) {
		std::string errors;
		EXPECT_EQ(2, demo(arguments, &errors)) << arguments;
		EXPECT_FALSE(errors.empty()) << arguments;
	}
}


TEST(SettingsDemoTest, NamesTheErrorOfAPictureItCannotWrite)
{
	TestEnvironment environment;
	std::string errors;
	EXPECT_EQ(1,
		demo("--png " + environment.Path("missing/shot.png"), &errors));
	// The test makes no folder named missing, so the write fails with B_ENTRY_NOT_FOUND, and the
	// text of that error must appear in the message.
	EXPECT_NE(std::string::npos,
		errors.find(strerror_status(B_ENTRY_NOT_FOUND)))
		<< errors;
	EXPECT_EQ(std::string::npos, errors.find("Unknown error")) << errors;
}
