/*
 * Checks which paths find_directory answers for the user's folders and how create_directory builds
 * nested ones. The settings folder depends on XDG_CONFIG_HOME, so the tests set or unset that
 * variable through fEnvironment before they ask. Lookups are tried through a BPath and through a
 * plain character buffer, and the folders made are examined with the test helpers.
 */
#include <FindDirectory.h>
#include <Path.h>

#include <gtest/gtest.h>

#include <stdlib.h>

#include "HostInspect.h"
#include "TestEnvironment.h"

class FindDirectoryTest : public EnvironmentTest { };


TEST_F(FindDirectoryTest, AnswersTheUserFolders)
{
	struct Case {
		const char* what;
		const char* configHome; // NULL: unset
		directory_which which;
		std::string expected;
	};
	const std::string home = fEnvironment.Home();
	const Case cases[] = {
		{"home", "", B_USER_DIRECTORY, home},
		{"settings from XDG", "/elsewhere/conf", B_USER_SETTINGS_DIRECTORY,
			"/elsewhere/conf"},
		{"settings without XDG", NULL, B_USER_SETTINGS_DIRECTORY,
			home + "/.config"},
		{"relative XDG is ignored", "conf", B_USER_SETTINGS_DIRECTORY,
			home + "/.config"},
	};
	// The variable carries over from row to row; this is harmless, as each settings row sets or
	// unsets it itself.
	for (const Case& test : cases) {
		SCOPED_TRACE(test.what);
		// There are three cases: NULL unsets the variable, a text sets it, and an empty text
		// leaves it as it is.
		if (test.configHome == NULL)
			fEnvironment.Unset("XDG_CONFIG_HOME");
		else if (test.configHome[0] != '\0')
			fEnvironment.Set("XDG_CONFIG_HOME", test.configHome);
		BPath path;
		ASSERT_EQ(B_OK, find_directory(test.which, &path));
		EXPECT_EQ(test.expected, path.Path());

		char buffer[B_PATH_NAME_LENGTH];
		// The buffer form has to agree with the BPath form; its false asks for no folder to be
		// made.
		ASSERT_EQ(B_OK,
			find_directory(test.which, -1, false, buffer, sizeof(buffer)));
		EXPECT_EQ(test.expected, buffer);
	}
}


TEST_F(FindDirectoryTest, CreatesOnlyWhenAsked)
{
	// More than one level is missing, so creating this folder means making its parents too.
	std::string settings = fEnvironment.Path("deep/er/config");
	fEnvironment.Set("XDG_CONFIG_HOME", settings);

	BPath path;
	ASSERT_EQ(B_OK, find_directory(B_USER_SETTINGS_DIRECTORY, &path, false));
	EXPECT_EQ(settings, path.Path());
	EXPECT_FALSE(path_is_folder(settings));

	ASSERT_EQ(B_OK, find_directory(B_USER_SETTINGS_DIRECTORY, &path, true));
	EXPECT_EQ(settings, path.Path());
	EXPECT_TRUE(path_is_folder(settings));
}


TEST_F(FindDirectoryTest, RefusesUnknownFoldersAndShortBuffers)
{
	BPath path;
	EXPECT_EQ(B_BAD_VALUE, find_directory(B_BEOS_FONTS_DIRECTORY, &path));
	// After a failed lookup the path is unset, so a caller cannot go on with an old answer.
	EXPECT_EQ(B_NO_INIT, path.InitCheck());
	EXPECT_EQ(B_BAD_VALUE, find_directory(B_USER_DIRECTORY, NULL));

	// Room for three characters and the terminator. The home path does not fit, and the call must
	// fail, not hand back a path cut short.
	char small[4];
	EXPECT_LT(find_directory(B_USER_DIRECTORY, -1, false, small, sizeof(small)),
		0);
}


TEST_F(FindDirectoryTest, CreateDirectoryMakesParentsAndToleratesExisting)
{
	std::string folder = fEnvironment.Path("a/b/c");
	// With 022 set, the asked 0750 passes unchanged, whatever mask the user runs with.
	mode_t oldMask = set_creation_mask(022);
	ASSERT_EQ(B_OK, create_directory(folder.c_str(), 0750));
	set_creation_mask(oldMask);
	EXPECT_TRUE(path_is_folder(folder));
	// The parents made on the way get the asked mode as well, not only the last folder.
	for (const char* made : {"a", "a/b", "a/b/c"})
		EXPECT_EQ(0750, path_mode(fEnvironment.Path(made))) << made;

	// A folder that is already there counts as success, also when the path ends in slashes.
	EXPECT_EQ(B_OK, create_directory(folder.c_str(), 0755));
	EXPECT_EQ(B_OK, create_directory((folder + "//").c_str(), 0755));

	write_file(fEnvironment.Path("a/file"), "x");
	EXPECT_EQ(B_NOT_A_DIRECTORY,
		create_directory(fEnvironment.Path("a/file/d").c_str(), 0755));
	EXPECT_EQ(B_BAD_VALUE, create_directory("", 0755));
}
