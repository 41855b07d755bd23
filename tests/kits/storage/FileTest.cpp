/*
 * Checks BFile on real files: opening, reading and writing, positions, sizes, permissions and its
 * use through BPositionIO. Results are often confirmed past the object, by reading the file back
 * or looking at the path with the test helpers. The failure tests arm host_fail just before the
 * calls concerned; its number says which of the coming calls fails, and the calls after that one
 * work again.
 */
#include <Directory.h>
#include <Entry.h>
#include <File.h>

#include <gtest/gtest.h>

#include <string.h>

#include "HostInspect.h"
#include "TestEnvironment.h"

#include "host/HostFaults.h"


class FileTest : public EnvironmentTest {
protected:
	std::string Path(const char* relative)
	{
		return fEnvironment.Path(relative);
	}
};


TEST_F(FileTest, OpenModes)
{
	struct Case {
		const char* what;
		bool exists;
		uint32 mode;
		status_t status;
		const char* contentAfter; // NULL: no file
	};
	// Rows whose open is refused also state the content afterwards, so an open that reports an
	// error but has already erased or created the file is caught. With access mode 3, for example,
	// "old content" must survive.
	const Case cases[] = {
		{"0x601 creates", false, 0x601, B_OK, ""},
		{"0x601 erases", true, 0x601, B_OK, ""},
		{"read-only keeps", true, B_READ_ONLY, B_OK, "old content"},
		{"read-only of a missing file", false, B_READ_ONLY, B_ENTRY_NOT_FOUND,
			NULL},
		{"write without create", false, B_WRITE_ONLY, B_ENTRY_NOT_FOUND, NULL},
		{"fail if exists", true,
			B_READ_WRITE | B_CREATE_FILE | B_FAIL_IF_EXISTS, B_FILE_EXISTS,
			"old content"},
		{"fail if exists, new", false,
			B_READ_WRITE | B_CREATE_FILE | B_FAIL_IF_EXISTS, B_OK, ""},
		{"bad access mode", true, 3, B_BAD_VALUE, "old content"},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.what);
		std::string path = Path("file");
		// The rows share one path, so what the row before left is removed first. On the first row
		// there is nothing to remove, and the failure does not matter.
		unlink(path.c_str());
		if (test.exists)
			write_file(path, "old content");
		BFile file(path.c_str(), test.mode);
		EXPECT_EQ(test.status, file.InitCheck());
		if (test.contentAfter == NULL)
			EXPECT_FALSE(path_exists(path));
		else
			EXPECT_EQ(test.contentAfter, read_file(path));
	}
}


TEST_F(FileTest, ReadWriteSeekAndSize)
{
	BFile file(Path("data").c_str(), B_READ_WRITE | B_CREATE_FILE);
	ASSERT_EQ(B_OK, file.InitCheck());
	EXPECT_TRUE(file.IsReadable());
	EXPECT_TRUE(file.IsWritable());

	EXPECT_EQ(11, file.Write("hello world", 11));
	EXPECT_EQ(11, file.Position());
	// Puts "WOR" over bytes 6 to 8 of "hello world" and leaves the position at 11, where the plain
	// write ended.
	EXPECT_EQ(3, file.WriteAt(6, "WOR", 3));
	EXPECT_EQ(11, file.Position());

	char buffer[32] = {};
	// The position is at the end of the file, which reads as 0 bytes and not as an error.
	EXPECT_EQ(0, file.Read(buffer, sizeof(buffer)));
	EXPECT_EQ(0, file.Seek(0, SEEK_SET));
	EXPECT_EQ(11, file.Read(buffer, sizeof(buffer)));
	EXPECT_STREQ("hello WORld", buffer);
	EXPECT_EQ(5, file.ReadAt(6, buffer, 5));
	// Only five bytes are compared, because ReadAt adds no terminator: the buffer now holds "WORld
	// WORld", the tail being left from the read before.
	EXPECT_EQ(0, memcmp("WORld", buffer, 5));
	// Two bytes back from the size of 11 gives 9.
	EXPECT_EQ(9, file.Seek(-2, SEEK_END));
	EXPECT_LT(file.Seek(0, 42), 0);

	off_t size;
	ASSERT_EQ(B_OK, file.GetSize(&size));
	EXPECT_EQ(11, size);
	ASSERT_EQ(B_OK, file.SetSize(5));
	ASSERT_EQ(B_OK, file.GetSize(&size));
	EXPECT_EQ(5, size);
	EXPECT_EQ(B_OK, file.Sync());

	// The object is now without a file and refuses to read, while the file itself keeps the
	// "hello" that SetSize left.
	file.Unset();
	EXPECT_EQ(B_NO_INIT, file.InitCheck());
	EXPECT_LT(file.Read(buffer, 1), 0);
	EXPECT_EQ("hello", read_file(Path("data")));
}


TEST_F(FileTest, AccessFollowsTheMode)
{
	write_file(Path("data"), "abc");
	char buffer[4];

	BFile reader(Path("data").c_str(), B_READ_ONLY);
	EXPECT_FALSE(reader.IsWritable());
	EXPECT_LT(reader.Write("x", 1), 0);

	// Write-only without the erase flag keeps the content, so the appender below still finds "abc"
	// and makes it "abcd".
	BFile writer(Path("data").c_str(), B_WRITE_ONLY);
	EXPECT_FALSE(writer.IsReadable());
	EXPECT_LT(writer.Read(buffer, 1), 0);

	BFile appender(Path("data").c_str(), B_WRITE_ONLY | B_OPEN_AT_END);
	EXPECT_EQ(1, appender.Write("d", 1));
	EXPECT_EQ("abcd", read_file(Path("data")));

	make_folders(Path("folder"));
	BFile folder(Path("folder").c_str(), B_READ_ONLY);
	EXPECT_EQ(B_IS_A_DIRECTORY, folder.InitCheck());
}


TEST_F(FileTest, NewFilesTakeTheUmaskAndPermissionsCanNarrow)
{
	// The mask is fixed so that the result does not depend on the user's own: 0666 without the
	// bits of 022 is 0644. The old one is put back before the first ASSERT, which could leave the
	// test early.
	mode_t oldMask = set_creation_mask(022);
	BFile file(Path("secret").c_str(), 0x601);
	set_creation_mask(oldMask);
	ASSERT_EQ(B_OK, file.InitCheck());
	mode_t permissions;
	ASSERT_EQ(B_OK, file.GetPermissions(&permissions));
	EXPECT_EQ(0644, (int)permissions);

	ASSERT_EQ(B_OK, file.SetPermissions(0600));
	EXPECT_EQ(0600, path_mode(Path("secret")));
}


TEST_F(FileTest, WorksAsAPositionIO)
{
	BFile file(Path("stream").c_str(), B_READ_WRITE | B_CREATE_FILE);
	// The calls go through the base class, so they reach the file only as virtual methods.
	BPositionIO* io = &file;
	EXPECT_EQ(4, io->Write("abcd", 4));
	off_t size;
	ASSERT_EQ(B_OK, io->GetSize(&size));
	EXPECT_EQ(4, size);
	EXPECT_EQ(0, io->Seek(0, SEEK_SET));
	char buffer[4];
	EXPECT_EQ(4, io->Read(buffer, 4));
}


TEST_F(FileTest, ForcedWriteAndSyncFailuresAreReported)
{
	BFile file(Path("data").c_str(), 0x601);
	// "a" is written, "b" is refused and "c" is written. The file ends as "ac", so the refused
	// write left neither a byte nor a gap.
	host_fail(kHostFileWrite, 2, B_DEVICE_FULL);
	EXPECT_EQ(1, file.Write("a", 1));
	EXPECT_EQ(B_DEVICE_FULL, file.Write("b", 1));
	EXPECT_EQ(1, file.Write("c", 1));
	host_fail(kHostFileSync, 1, B_IO_ERROR);
	EXPECT_EQ(B_IO_ERROR, file.Sync());
	EXPECT_EQ(B_OK, file.Sync());
	EXPECT_EQ("ac", read_file(Path("data")));
}


TEST_F(FileTest, ForcedOpenAndRenameFailuresTouchNothing)
{
	host_fail(kHostFileOpen, 1, B_PERMISSION_DENIED);
	BFile refused(Path("made").c_str(), B_READ_WRITE | B_CREATE_FILE);
	EXPECT_EQ(B_PERMISSION_DENIED, refused.InitCheck());
	EXPECT_FALSE(path_exists(Path("made")));
	// The same open works now, which shows that the forced failure was used up by the first one.
	BFile made(Path("made").c_str(), B_READ_WRITE | B_CREATE_FILE);
	ASSERT_EQ(B_OK, made.InitCheck());

	BEntry entry(Path("made").c_str());
	host_fail(kHostFileRename, 1, B_IO_ERROR);
	EXPECT_EQ(B_IO_ERROR, entry.Rename("renamed"));
	EXPECT_TRUE(path_exists(Path("made")));
	EXPECT_FALSE(path_exists(Path("renamed")));
	// Works only if the failed rename left the entry naming "made".
	EXPECT_EQ(B_OK, entry.Rename("renamed"));
	EXPECT_TRUE(path_exists(Path("renamed")));
}


TEST_F(FileTest, OpensRelativeToAFolder)
{
	make_folders(Path("folder"));
	BDirectory dir(Path("folder").c_str());
	// The name is looked up from the given folder and not from the working folder.
	BFile file(&dir, "inner", 0x601);
	ASSERT_EQ(B_OK, file.InitCheck());
	EXPECT_EQ(2, file.Write("in", 2));
	EXPECT_EQ("in", read_file(Path("folder/inner")));
}
