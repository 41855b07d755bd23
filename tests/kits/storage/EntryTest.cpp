#include <Directory.h>
#include <Entry.h>
#include <File.h>
#include <Path.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include "HostInspect.h"
#include "TestEnvironment.h"
#include "host/EntryResolver.h"


class EntryTest : public EnvironmentTest {
protected:
	std::string Path(const char* relative)
	{
		return fEnvironment.Path(relative);
	}
};


TEST_F(EntryTest, ExistsAndRemove)
{
	make_folders(Path("folder"));
	write_file(Path("folder/file"), "data");

	BEntry file(Path("folder/file").c_str());
	ASSERT_EQ(B_OK, file.InitCheck());
	EXPECT_TRUE(file.Exists());
	EXPECT_TRUE(file.IsFile());
	char name[B_FILE_NAME_LENGTH];
	ASSERT_EQ(B_OK, file.GetName(name));
	EXPECT_STREQ("file", name);

	// An entry may name nothing yet, but its folder must exist.
	BEntry absent(Path("folder/absent").c_str());
	EXPECT_EQ(B_OK, absent.InitCheck());
	EXPECT_FALSE(absent.Exists());
	EXPECT_EQ(B_ENTRY_NOT_FOUND, absent.Remove());
	BEntry orphan(Path("nowhere/file").c_str());
	EXPECT_EQ(B_ENTRY_NOT_FOUND, orphan.InitCheck());

	EXPECT_EQ(B_OK, file.Remove());
	EXPECT_FALSE(file.Exists());

	BEntry folder(Path("folder").c_str());
	EXPECT_EQ(B_OK, folder.Remove());
	EXPECT_FALSE(folder.Exists());
}


TEST_F(EntryTest, TraverseFollowsLinks)
{
	write_file(Path("target"), "t");
	ASSERT_EQ(0, symlink("target", Path("link").c_str()));

	BEntry link(Path("link").c_str(), false);
	EXPECT_TRUE(link.IsSymLink());
	BEntry followed(Path("link").c_str(), true);
	EXPECT_TRUE(followed.IsFile());
	BPath path;
	ASSERT_EQ(B_OK, followed.GetPath(&path));
	EXPECT_EQ(Path("target"), path.Path());

	// The ref of a link names the link; traversing it finds the target.
	entry_ref ref;
	ASSERT_EQ(B_OK, link.GetRef(&ref));
	EXPECT_STREQ("link", ref.name);
	BEntry fromRef(&ref, true);
	ASSERT_EQ(B_OK, fromRef.GetPath(&path));
	EXPECT_EQ(Path("target"), path.Path());
}


TEST_F(EntryTest, RefsComeBackToTheirEntries)
{
	make_folders(Path("cdda/TODO"));
	write_file(Path("cdda/TODO/disc"), "toc");

	entry_ref ref;
	ASSERT_EQ(B_OK, get_ref_for_path(Path("cdda/TODO/disc").c_str(), &ref));
	EXPECT_STREQ("disc", ref.name);
	ino_t folder = path_node(Path("cdda/TODO"));
	ASSERT_NE(0u, folder);
	EXPECT_EQ(folder, ref.directory);

	// A ref rebuilt from its parts, as a node monitor message carries them.
	entry_ref copy(ref.device, ref.directory, NULL);
	ASSERT_EQ(B_OK, copy.set_name("disc"));
	EXPECT_TRUE(copy == ref);
	BEntry entry(&copy, false);
	ASSERT_EQ(B_OK, entry.InitCheck());
	BPath path(&entry);
	EXPECT_EQ(Path("cdda/TODO/disc"), path.Path());
	BFile file(&copy, B_READ_ONLY);
	ASSERT_EQ(B_OK, file.InitCheck());
	char buffer[8];
	EXPECT_EQ(3, file.Read(buffer, sizeof(buffer)));

	BEntry back;
	ASSERT_EQ(B_OK, entry.GetParent(&back));
	entry_ref parent;
	ASSERT_EQ(B_OK, back.GetRef(&parent));
	EXPECT_STREQ("TODO", parent.name);
}


TEST_F(EntryTest, RefsThatCannotBeTrustedAreRefused)
{
	make_folders(Path("one"));
	write_file(Path("one/file"), "x");
	write_file(Path("secret"), "s");
	entry_ref ref;
	ASSERT_EQ(B_OK, get_ref_for_path(Path("one/file").c_str(), &ref));

	struct Case {
		const char* what;
		entry_ref ref;
		status_t status;
	};
	Case cases[] = {
		{"a folder never seen", entry_ref(ref.device, 987654321, "file"),
			B_ENTRY_NOT_FOUND},
		{"another volume",
			entry_ref(ref.device ^ 0x1000, ref.directory, "file"),
			B_ENTRY_NOT_FOUND},
		{"a path in the name",
			entry_ref(ref.device, ref.directory, "../secret"), B_BAD_VALUE},
		{"no name", entry_ref(ref.device, ref.directory, NULL), B_BAD_VALUE},
	};
	for (Case& test : cases) {
		SCOPED_TRACE(test.what);
		BEntry entry(&test.ref);
		EXPECT_EQ(test.status, entry.InitCheck());
		BFile file(&test.ref, B_READ_ONLY);
		EXPECT_EQ(test.status, file.InitCheck());
	}

	// The folder goes and another takes its path: the old ref must not
	// lead into the new folder.
	ASSERT_EQ(0, unlink(Path("one/file").c_str()));
	ASSERT_EQ(0, rename(Path("one").c_str(), Path("gone").c_str()));
	make_folders(Path("one"));
	write_file(Path("one/file"), "other");
	BEntry stale(&ref);
	EXPECT_EQ(B_ENTRY_NOT_FOUND, stale.InitCheck());
}


TEST_F(EntryTest, RenameWithoutClobberKeepsTheTarget)
{
	write_file(Path("Track 01"), "one");
	write_file(Path("Track 02"), "two");

	BEntry first(Path("Track 01").c_str());
	EXPECT_EQ(B_FILE_EXISTS, first.Rename("Track 02", false));
	EXPECT_EQ("one", read_file(Path("Track 01")));
	EXPECT_EQ("two", read_file(Path("Track 02")));

	// A relative name stays in the entry's folder, whatever the working
	// folder is; the entry follows the file.
	ASSERT_EQ(B_OK, first.Rename("01 - One"));
	EXPECT_EQ("one", read_file(Path("01 - One")));
	EXPECT_FALSE(BEntry(Path("Track 01").c_str()).Exists());
	char name[B_FILE_NAME_LENGTH] = "";
	// An entry that has no name leaves the name empty, which the check below
	// shows.
	(void)first.GetName(name);
	EXPECT_STREQ("01 - One", name);

	BEntry second(Path("Track 02").c_str());
	ASSERT_EQ(B_OK, second.Rename(Path("01 - One").c_str(), true));
	EXPECT_EQ("two", read_file(Path("01 - One")));

	BEntry missing(Path("Track 09").c_str());
	EXPECT_EQ(B_ENTRY_NOT_FOUND, missing.Rename("x"));
	EXPECT_EQ(B_ENTRY_NOT_FOUND, first.Rename("sub/x"));
	EXPECT_EQ(B_BAD_VALUE, first.Rename(""));
}


TEST_F(EntryTest, MoveToAnotherFolder)
{
	make_folders(Path("from"));
	make_folders(Path("to"));
	write_file(Path("from/file"), "f");
	write_file(Path("to/file"), "kept");

	BEntry entry(Path("from/file").c_str());
	BDirectory to(Path("to").c_str());
	EXPECT_EQ(B_FILE_EXISTS, entry.MoveTo(&to));
	ASSERT_EQ(B_OK, entry.MoveTo(&to, "renamed"));
	EXPECT_EQ("f", read_file(Path("to/renamed")));
	EXPECT_EQ("kept", read_file(Path("to/file")));
}


// The kits keep a bounded table of the nodes they have seen. Opening far
// more files than it holds must not make a ref's folder unknown, whether the
// folder was used lately or long ago; a ref whose folder the kits never saw
// is refused clearly.
TEST_F(EntryTest, RefsResolveAfterTheNodeTableOverflows)
{
	host_entry_set_capacity(16);
	make_folders(Path("todo"));
	make_folders(Path("many"));
	write_file(Path("todo/disc"), "toc");
	entry_ref ref;
	ASSERT_EQ(B_OK, BEntry(Path("todo/disc").c_str()).GetRef(&ref));
	for (int i = 0; i < 200; i++) {
		std::string file = Path("many/") + std::to_string(i);
		write_file(file, "x");
		BFile opened(file.c_str(), B_READ_ONLY);
		ASSERT_EQ(B_OK, opened.InitCheck());
	}

	BEntry entry(&ref);
	EXPECT_EQ(B_OK, entry.InitCheck());
	EXPECT_EQ(B_OK, entry.Remove());
	host_entry_set_capacity(8192);

	entry_ref unknown(ref.device, 999999999, "disc");
	EXPECT_EQ(B_ENTRY_NOT_FOUND, BEntry(&unknown).InitCheck());
}
