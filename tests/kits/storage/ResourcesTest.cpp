// Resources built into a program file and read back, and files whose
// resource table is missing or damaged.

#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <File.h>
#include <Mime.h>
#include <Resources.h>

#include "TestEnvironment.h"
#include "storage/ResourceTable.h"

using BPrivate::ResourceEntry;

namespace {

// Points into the build directory, so the program has to be built before these tests run.
const std::string kProgram = std::string(TL_BINARY_DIR)
	+ "/tracklore/Tracklore";


TEST(ResourcesTest, ProgramFileHoldsItsResources)
{
	BFile file(kProgram.c_str(), B_READ_ONLY);
	ASSERT_EQ(B_OK, file.InitCheck());
	BResources resources(&file);
	ASSERT_EQ(B_OK, resources.InitCheck());

	// Icon sizes are one byte per pixel: 16 * 16 = 256 for 'MICN' and 32 * 32 = 1024 for 'ICON'.
	// The string sizes come from sizeof and so include the terminating zero. A resource without a
	// name is expected to report "", not NULL.
	const struct {
		type_code type;
		int32 id;
		const char* name;
		size_t size;
	} kExpected[] = {
		{'MICN', 3, "BEOS:M:STD_ICON", 256},
		{'MICN', 4, "", 256},
		{'ICON', 3, "BEOS:L:STD_ICON", 1024},
		{'ICON', 4, "", 1024},
		{B_MIME_STRING_TYPE, 1, "BEOS:APP_SIG",
			sizeof("application/x-vnd.vantrel-Tracklore")},
		{B_MIME_STRING_TYPE, 2, "BEOS:TYPE",
			sizeof("application/x-vnd.Be-elfexecutable")},
	};
	for (const auto& expected : kExpected) {
		SCOPED_TRACE(expected.id);
		size_t size = 0;
		const void* data = resources.LoadResource(expected.type, expected.id,
			&size);
		ASSERT_NE(nullptr, data);
		EXPECT_EQ(expected.size, size);
		const char* name = NULL;
		ASSERT_TRUE(resources.GetResourceInfo(expected.type, expected.id, &name,
			&size));
		EXPECT_STREQ(expected.name, name);
	}
	size_t size;
	// This looks the resource up by name instead of id. Comparing it as a C string relies on the
	// terminator being part of the stored data.
	EXPECT_STREQ("application/x-vnd.vantrel-Tracklore",
		(const char*)resources.LoadResource(B_MIME_STRING_TYPE, "BEOS:APP_SIG",
			&size));
	EXPECT_EQ(nullptr, resources.LoadResource('MICN', 5, &size));

	// Both icons have transparent pixels (the corners) and opaque ones.
	const uint8* icon = (const uint8*)resources.LoadResource('MICN', 3, &size);
	// 0xff is the transparent value in this 8-bit color space. The second index is row 8, column 2
	// of a 16 pixel wide icon, byte 130.
	EXPECT_EQ(0xff, icon[0]);
	EXPECT_NE(0xff, icon[8 * 16 + 2]);
}


class ResourceFileTest : public EnvironmentTest {
protected:
	// Reports how loading a file with these contents ends. The BFile is closed on return, so the
	// callers look at the status and load nothing through fResources afterwards.
	status_t Open(const std::string& bytes)
	{
		std::string path = fEnvironment.Path("file");
		write_file(path, bytes);
		BFile file(path.c_str(), B_READ_ONLY);
		return fResources.SetTo(&file);
	}

	BResources fResources;
};


TEST_F(ResourceFileTest, FilesWithoutResources)
{
	// Contents that are not ELF count as bad data, the empty file included. That is kept apart
	// from a sound ELF file that merely has no resources, which gives B_ENTRY_NOT_FOUND.
	EXPECT_EQ(B_BAD_DATA, Open("not an ELF file at all, but long enough"));
	EXPECT_EQ(B_BAD_DATA, Open(""));
	// An ELF file without the section: the kits' own library.
	BFile library((std::string(TL_BINARY_DIR) + "/kits/libkits.so").c_str(),
		B_READ_ONLY);
	EXPECT_EQ(B_ENTRY_NOT_FOUND, fResources.SetTo(&library));
	size_t size;
	EXPECT_EQ(nullptr, fResources.LoadResource('MICN', 3, &size));

	BFile program(kProgram.c_str(), B_READ_ONLY);
	// The same file loads in the test above with the second argument left at its default; passing
	// true is what is unsupported.
	EXPECT_EQ(B_UNSUPPORTED, fResources.SetTo(&program, true));
	EXPECT_EQ(B_BAD_VALUE, fResources.SetTo(NULL));
}


TEST(ResourceTableTest, DamagedTablesAreRefused)
{
	std::vector<ResourceEntry> entries(1);
	entries[0].type = 'MICN';
	entries[0].id = 3;
	entries[0].name = "BEOS:M:STD_ICON";
	entries[0].data = std::string(256, '\x2a');
	std::string table = BPrivate::build_resource_table(entries);

	// An undamaged table has to parse first. Otherwise the refusals below could come from a table
	// that was never valid, and not from the damage.
	std::vector<ResourceEntry> parsed;
	ASSERT_EQ(B_OK,
		BPrivate::parse_resource_table(table.data(), table.size(), parsed));
	ASSERT_EQ(1u, parsed.size());
	EXPECT_EQ(entries[0].name, parsed[0].name);
	EXPECT_EQ(entries[0].data, parsed[0].data);

	// One case overwrites the byte at offset with value and hands over just the first length
	// bytes, so it can corrupt a field or shorten the table.
	struct Damage {
		const char* what;
		size_t offset;
		char value;
		size_t length;
	};
	// The header takes 12 bytes and the first entry follows, so 12 + 8 + 1 is the second byte of
	// the field at 8 in that entry. With 0x7f there, a little-endian number becomes at least
	// 0x7f00, or 32512, far beyond a table with 256 bytes of data. A length of 11 ends inside the
	// header.
	const Damage kDamage[] = {
		{"magic", 0, 'X', table.size()},
		{"version", 4, 9, table.size()},
		{"count beyond the table", 8, 100, table.size()},
		{"name beyond the table", 12 + 8 + 1, 0x7f, table.size()},
		{"data beyond the table", 12 + 20 + 1, 0x7f, table.size()},
		{"cut short", 0, 'T', table.size() - 1},
		{"only a header", 0, 'T', 11},
	};
	for (const Damage& damage : kDamage) {
		SCOPED_TRACE(damage.what);
		// A fresh copy for each case keeps one damage from adding to the next.
		std::string damaged = table;
		damaged[damage.offset] = damage.value;
		EXPECT_EQ(B_BAD_DATA,
			BPrivate::parse_resource_table(damaged.data(), damage.length,
				parsed));
		// The good parse above left one entry in parsed, so the first case also shows that a
		// failure clears old results.
		EXPECT_TRUE(parsed.empty());
	}
}

} // namespace
