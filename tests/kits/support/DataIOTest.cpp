/*
 * Drives the two memory-backed streams through writes, seeks and reads, comparing counts,
 * positions and bytes. BMallocIO has to grow, even for a write beyond its end, while BMemoryIO
 * works in a block the test owns, cuts transfers at its edge and refuses to write to a const one.
 */
#include <DataIO.h>

#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>


TEST(DataIOTest, MallocIOGrowsAndReadsBack)
{
	BMallocIO io;
	// 7 divides neither the 100-byte chunk nor the 3000-byte total, so growth is tested with
	// writes that do not line up with the blocks.
	io.SetBlockSize(7);
	char chunk[100];
	for (int i = 0; i < 100; i++)
		chunk[i] = (char)i;
	for (int i = 0; i < 30; i++)
		ASSERT_EQ(100, io.Write(chunk, sizeof(chunk)));
	EXPECT_EQ(3000u, io.BufferLength());
	EXPECT_EQ(3000, io.Position());

	// Writing past the end fills the gap with zeros.
	ASSERT_EQ(1, io.WriteAt(3010, "x", 1));
	EXPECT_EQ(3011u, io.BufferLength());
	const char* data = static_cast<const char*>(io.Buffer());
	EXPECT_EQ(0, data[3005]);
	EXPECT_EQ(99, data[2999]);

	ASSERT_EQ(0, io.Seek(0, SEEK_SET));
	char back[100];
	ASSERT_EQ(100, io.Read(back, sizeof(back)));
	EXPECT_EQ(0, memcmp(chunk, back, sizeof(back)));
	EXPECT_EQ(0, io.ReadAt(5000, back, 10));
	EXPECT_EQ(B_BAD_VALUE, io.Seek(-1, SEEK_SET));

	off_t size;
	ASSERT_EQ(B_OK, io.GetSize(&size));
	EXPECT_EQ(3011, size);
}


TEST(DataIOTest, MemoryIOStaysInsideItsBlock)
{
	char block[8] = {};
	BMemoryIO io(block, sizeof(block));
	EXPECT_EQ(5, io.Write("abcde", 5));
	// Only what fits is written.
	EXPECT_EQ(3, io.Write("fghij", 5));
	EXPECT_EQ(0, io.Write("k", 1));
	EXPECT_EQ(0, memcmp(block, "abcdefgh", 8));

	char out[16];
	EXPECT_EQ(2, io.ReadAt(6, out, 16));
	EXPECT_EQ(0, io.ReadAt(8, out, 1));

	const char text[] = "read only";
	BMemoryIO reader(static_cast<const void*>(text), sizeof(text));
	EXPECT_EQ(B_NOT_ALLOWED, reader.Write("x", 1));
	// The size counts the closing NUL (9 + 1 = 10 bytes), so out is terminated for the string
	// comparison.
	EXPECT_EQ((ssize_t)sizeof(text), reader.Read(out, sizeof(out)));
	EXPECT_STREQ(text, out);
}
