/*
 * Checks how BPath builds, normalizes, extends, splits, copies and compares paths. A table of
 * cases covers SetTo() with its leaf and normalize arguments, using real folders and a link where
 * the result depends on the disk; the other tests get by with invented paths. Failures differ in
 * what they leave behind: a path whose SetTo() failed has no string, whereas a refused absolute
 * Append() keeps the path as it was.
 */
#include <Path.h>

#include <gtest/gtest.h>

#include <string.h>
#include <unistd.h>

#include "TestEnvironment.h"


class PathTest : public EnvironmentTest { };


TEST_F(PathTest, BuildsPaths)
{
	const std::string root = fEnvironment.Root();
	make_folders(root + "/real/sub");
	ASSERT_EQ(0, symlink((root + "/real").c_str(), (root + "/link").c_str()));

	struct Case {
		std::string path;
		const char* leaf;
		// False does not rule out normalizing: a "." or ".." in the path brings it about as well.
		// So "real/sub/.." becomes "real", and "missing/../x" fails because its folder cannot be
		// resolved.
		bool normalize;
		status_t status;
		std::string expected;
	};
	const Case cases[] = {
		{"/a//b/", NULL, false, B_OK, "/a/b"},
		{"/", NULL, false, B_OK, "/"},
		{"/a", "b/c", false, B_OK, "/a/b/c"},
		// Not normalized: a missing folder is no failure and links stay.
		{root + "/missing", "leaf", false, B_OK, root + "/missing/leaf"},
		{root + "/link", "x", false, B_OK, root + "/link/x"},
		// Normalized: links in folders resolved, the leaf kept.
		{root + "/link", "x", true, B_OK, root + "/real/x"},
		{root + "/link/sub", "x", true, B_OK, root + "/real/sub/x"},
		{root + "/real/sub/..", NULL, false, B_OK, root + "/real"},
		{root + "/real/./sub", NULL, false, B_OK, root + "/real/sub"},
		{root + "/missing/../x", NULL, false, B_ENTRY_NOT_FOUND, ""},
		{root + "/missing", "x", true, B_ENTRY_NOT_FOUND, ""},
		{"/a", "/b", false, B_BAD_VALUE, ""},
		{"", NULL, false, B_BAD_VALUE, ""},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.path + " + " + (test.leaf ? test.leaf : "(none)"));
		BPath path;
		EXPECT_EQ(test.status,
			path.SetTo(test.path.c_str(), test.leaf, test.normalize));
		EXPECT_EQ(test.status, path.InitCheck());
		if (test.status == B_OK)
			EXPECT_STREQ(test.expected.c_str(), path.Path());
		else
			EXPECT_EQ(NULL, path.Path());
	}
}


TEST_F(PathTest, RelativePathsStartAtTheWorkingFolder)
{
	// getcwd() allocates the buffer here, to be freed below. The working folder belongs to the
	// whole process, so it has to be put back before other tests run.
	char* old = getcwd(NULL, 0);
	ASSERT_EQ(0, chdir(fEnvironment.Root().c_str()));
	BPath path("some/file");
	EXPECT_EQ(B_OK, path.InitCheck());
	std::string expected = fEnvironment.Root() + "/some/file";
	EXPECT_STREQ(expected.c_str(), path.Path());
	ASSERT_EQ(0, chdir(old));
	free(old);
}


TEST_F(PathTest, AppendLeafAndParent)
{
	BPath path("/home/user");
	ASSERT_EQ(B_OK, path.Append("vantrel"));
	ASSERT_EQ(B_OK, path.Append("Tracklore2", false));
	EXPECT_STREQ("/home/user/vantrel/Tracklore2", path.Path());
	EXPECT_STREQ("Tracklore2", path.Leaf());
	// Several components can be appended at once, and the leaf is then the last of them.
	ASSERT_EQ(B_OK, path.Append("cdda/TODO"));
	EXPECT_STREQ("TODO", path.Leaf());

	EXPECT_EQ(B_BAD_VALUE, path.Append("/absolute"));
	EXPECT_STREQ("/home/user/vantrel/Tracklore2/cdda/TODO", path.Path());

	BPath parent;
	ASSERT_EQ(B_OK, path.GetParent(&parent));
	EXPECT_STREQ("/home/user/vantrel/Tracklore2/cdda", parent.Path());

	// The root has an empty leaf and no parent, while a path directly below it has "/" as its
	// parent. An unset path is not the same as the root: its leaf is NULL, not "".
	BPath root("/");
	EXPECT_STREQ("", root.Leaf());
	EXPECT_EQ(B_ENTRY_NOT_FOUND, root.GetParent(&parent));
	BPath top("/top");
	ASSERT_EQ(B_OK, top.GetParent(&parent));
	EXPECT_STREQ("/", parent.Path());

	BPath unset;
	EXPECT_EQ(B_BAD_VALUE, unset.Append("x"));
	EXPECT_EQ(NULL, unset.Leaf());
}


TEST_F(PathTest, CopiesAndCompares)
{
	BPath a("/x/y");
	BPath b(a);
	EXPECT_TRUE(a == b);
	EXPECT_TRUE(a == "/x/y");
	// The comparison below shows whether it was appended.
	(void)b.Append("z");
	EXPECT_TRUE(a != b);
	a = b;
	EXPECT_STREQ("/x/y/z", a.Path());
	// Setting a path from its own string.
	// The path it holds is checked next.
	(void)a.SetTo(a.Path(), "w");
	// The result begins with the whole old path, so the argument must have been read before the
	// string it points to was replaced.
	EXPECT_STREQ("/x/y/z/w", a.Path());
}
