/*
 * Runs the console demo as a separate process and checks how it fails: arguments it cannot use end
 * it with status 2, a picture it cannot write with status 1, and both leave text on standard
 * error.
 */
#include <string>

#include <gtest/gtest.h>

#include <Errors.h>

#include "TestEnvironment.h"

namespace {

const char* const kTool = TL_BINARY_DIR "/tools/consoledemo/consoledemo";


// Runs the demo; answers its exit status, with its standard error in
// `errors`.
int
demo(const std::string& arguments, std::string* errors)
{
	// The shell applies redirections left to right, so standard error takes the captured output's
	// place before standard output goes to /dev/null; swapped, both would be discarded.
	int status;
	*errors = run_command(std::string(kTool) + " " + arguments
			+ " 2>&1 >/dev/null",
		&status);
	return status;
}

} // namespace


TEST(ConsoleDemoTest, RefusesNumbersItCannotUse)
{
	const char* refused[] = {
		"--lines -5",
		"--lines abc",
		"--lines 5x",
		"--lines 99999999999",
		"--stay nan",
		"--stay inf",
		"--stay 1e20",
		"--stay -1",
		"--stay 2s",
		"--lines",
		"--frobnicate 1",
	};
	for (const char* arguments : refused) {
		std::string errors;
		EXPECT_EQ(2, demo(arguments, &errors)) << arguments;
		EXPECT_FALSE(errors.empty()) << arguments;
	}
}


TEST(ConsoleDemoTest, NamesTheErrorOfAPictureItCannotWrite)
{
	if (getenv("DISPLAY") == NULL)
		GTEST_SKIP() << "no display";
	TestEnvironment environment;
	std::string errors;
	EXPECT_EQ(1,
		demo("--lines 3 --png " + environment.Path("missing/shot.png"),
			&errors));
	EXPECT_NE(std::string::npos,
		errors.find(strerror_status(B_ENTRY_NOT_FOUND)))
		<< errors;
	EXPECT_EQ(std::string::npos, errors.find("Unknown error")) << errors;
}
