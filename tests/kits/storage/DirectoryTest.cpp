/*
 * Checks BDirectory on a small folder that SetUp builds for each test: two files, a subfolder and
 * a symbolic link. The tests list it, look entries up, create new ones and reopen it from a
 * node_ref. The expected count of 4 and the set of names follow from SetUp, so a change there must
 * be carried into the listing test.
 */
#include <Directory.h>
#include <Entry.h>
#include <File.h>
#include <Path.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <unistd.h>

#include "TestEnvironment.h"


class DirectoryTest : public EnvironmentTest {
protected:
	void SetUp() override
	{
		fFolder = fEnvironment.Path("todo");
		make_folders(fFolder + "/sub");
		write_file(fFolder + "/a", "A");
		write_file(fFolder + "/b", "BB");
		// The target is relative, so the link leads to the "a" beside it.
		ASSERT_EQ(0, symlink("a", (fFolder + "/link").c_str()));
	}

	std::string fFolder;
};


TEST_F(DirectoryTest, ListsEveryEntryOnceAsRefsThatOpen)
{
	BDirectory dir(fFolder.c_str());
	ASSERT_EQ(B_OK, dir.InitCheck());
	EXPECT_EQ(4, dir.CountEntries());

	std::set<std::string> names;
	entry_ref ref;
	while (dir.GetNextRef(&ref) == B_OK) {
		// The insert reports false for a name already in the set, which catches an entry listed
		// twice.
		EXPECT_TRUE(names.insert(ref.name).second) << ref.name;
		// Not traversing makes this look at the link itself and not at its target.
		BEntry entry(&ref, false);
		EXPECT_TRUE(entry.Exists()) << ref.name;
	}
	EXPECT_EQ((std::set<std::string>{"a", "b", "link", "sub"}), names);
	EXPECT_EQ(B_ENTRY_NOT_FOUND, dir.GetNextRef(&ref));

	// The first loop left the directory at its end; without the rewind the second loop would find
	// nothing.
	ASSERT_EQ(B_OK, dir.Rewind());
	int count = 0;
	BEntry entry;
	while (dir.GetNextEntry(&entry) == B_OK) {
		count++;
		EXPECT_EQ(B_OK, entry.InitCheck());
	}
	EXPECT_EQ(4, count);
	// The call that ended the loop also cleared the entry, so the last one found does not linger
	// in it.
	EXPECT_EQ(B_NO_INIT, entry.InitCheck());
}


TEST_F(DirectoryTest, FindEntry)
{
	BDirectory dir(fFolder.c_str());
	BEntry entry;
	ASSERT_EQ(B_OK, dir.FindEntry("b", &entry));
	EXPECT_TRUE(entry.Exists());
	BPath path(&entry);
	EXPECT_EQ(fFolder + "/b", path.Path());

	EXPECT_EQ(B_ENTRY_NOT_FOUND, dir.FindEntry("Track 01", &entry));
	// The entry still held "b" before the failed search, so this shows that a failure resets it.
	EXPECT_EQ(B_NO_INIT, entry.InitCheck());

	ASSERT_EQ(B_OK, dir.FindEntry("link", &entry, false));
	EXPECT_TRUE(entry.IsSymLink());
	ASSERT_EQ(B_OK, dir.FindEntry("link", &entry, true));
	EXPECT_TRUE(entry.IsFile());

	// An absolute path is taken as it stands, not appended to the folder.
	ASSERT_EQ(B_OK, dir.FindEntry((fFolder + "/sub").c_str(), &entry));
	EXPECT_TRUE(entry.IsDirectory());
}


TEST_F(DirectoryTest, ContainsAndCreates)
{
	BDirectory dir(fFolder.c_str());
	EXPECT_TRUE(dir.Contains("a"));
	EXPECT_TRUE(dir.Contains("sub", B_DIRECTORY_NODE));
	EXPECT_FALSE(dir.Contains("sub", B_FILE_NODE));
	EXPECT_FALSE(dir.Contains("missing"));
	EXPECT_FALSE(dir.Contains(fEnvironment.Home().c_str()));

	BFile file;
	ASSERT_EQ(B_OK, dir.CreateFile("new", &file));
	EXPECT_EQ(1, file.Write("n", 1));
	// The last argument asks for a failure if the file exists. Without it, as in the next call, an
	// existing file is opened and emptied: "a" goes from "A" to no content.
	EXPECT_EQ(B_FILE_EXISTS, dir.CreateFile("new", &file, true));
	ASSERT_EQ(B_OK, dir.CreateFile("a", NULL));
	EXPECT_EQ("", read_file(fFolder + "/a"));

	BDirectory created;
	ASSERT_EQ(B_OK, dir.CreateDirectory("made", &created));
	EXPECT_EQ(B_OK, created.InitCheck());
	EXPECT_EQ(B_FILE_EXISTS, dir.CreateDirectory("made", NULL));
}


TEST_F(DirectoryTest, OpensByNodeRefAndRefusesFiles)
{
	// The first directory object is gone before the second is made, so the node_ref alone has to
	// lead back to the folder.
	node_ref nref;
	{
		BDirectory dir(fFolder.c_str());
		ASSERT_EQ(B_OK, dir.GetNodeRef(&nref));
	}
	BDirectory again(&nref);
	ASSERT_EQ(B_OK, again.InitCheck());
	BEntry entry;
	ASSERT_EQ(B_OK, again.GetEntry(&entry));
	BPath path(&entry);
	EXPECT_EQ(fFolder, path.Path());

	BDirectory file((fFolder + "/a").c_str());
	EXPECT_EQ(B_NOT_A_DIRECTORY, file.InitCheck());
	BDirectory missing((fFolder + "/missing").c_str());
	EXPECT_EQ(B_ENTRY_NOT_FOUND, missing.InitCheck());
	// A directory that did not open answers with an error even when there is nowhere to put the
	// ref.
	EXPECT_LT(missing.GetNextRef(NULL), 0);
}
