/*
 * Checks attributes, file types, locks and node identity through BNode, BFile, BDirectory and
 * BNodeInfo. The fixture first writes a file and opens it as fNode; the tests then work on that
 * node, on further nodes opened on the same path, or on a folder or link made beside it. What goes
 * in through the kit is read back through it, and in one test also straight from the host's
 * extended attributes, so that the stored layout is pinned down and not just a matching write and
 * read.
 */
#include <Directory.h>
#include <File.h>
#include <Node.h>
#include <NodeInfo.h>
#include <TypeConstants.h>

#include <gtest/gtest.h>

#include <string.h>
#include <unistd.h>

#include <set>
#include <string>

#include "HostInspect.h"
#include "TestEnvironment.h"


class NodeTest : public EnvironmentTest {
protected:
	void SetUp() override
	{
		fPath = fEnvironment.Path("node");
		write_file(fPath, "content");
		// InitCheck() is checked next.
		(void)fNode.SetTo(fPath.c_str());
		// A fatal failure in SetUp() keeps the test body from running, so the tests can use fNode
		// without checking it again.
		ASSERT_EQ(B_OK, fNode.InitCheck());
	}

	// Reads by path on the host, past fNode, so the name must carry the "user." prefix that the
	// kit's own names leave out.
	std::string RawValue(const char* name)
	{
		return raw_attribute(fPath, name);
	}

	std::string fPath;
	BNode fNode;
};


TEST_F(NodeTest, AttributesKeepTheirTypes)
{
	int32 key = 42;
	struct Case {
		const char* name;
		type_code type;
		std::string data;
	};
	// Sizes count no terminator, so the string value is 23 bytes long. "raw" gives its length of 4
	// because a std::string made from the literal alone would stop at the first zero and hold just
	// "a".
	const Case cases[] = {
		{"CD:key", B_INT32_TYPE, std::string((const char*)&key, 4)},
		{"CD:tracks", B_STRING_TYPE, "Artist / Album\nOne\nTwo\n"},
		{"raw", B_RAW_TYPE, std::string("a\0b\0", 4)},
		{"empty", B_STRING_TYPE, ""},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.name);
		// The result counts data bytes without the stored type code, so writing the empty value
		// succeeds with 0.
		EXPECT_EQ((ssize_t)test.data.size(),
			fNode.WriteAttr(test.name, test.type, 0, test.data.data(),
				test.data.size()));

		attr_info info;
		ASSERT_EQ(B_OK, fNode.GetAttrInfo(test.name, &info));
		EXPECT_EQ(test.type, info.type);
		EXPECT_EQ((off_t)test.data.size(), info.size);

		char buffer[64];
		// The type asked for on reading is not checked.
		ssize_t read = fNode.ReadAttr(test.name, B_ANY_TYPE, 0, buffer,
			sizeof(buffer));
		// This has to stop the test on failure: a negative result would become a huge length in
		// the string built next.
		ASSERT_EQ((ssize_t)test.data.size(), read);
		EXPECT_EQ(test.data, std::string(buffer, read));

		// On the host: the type code as four little-endian bytes, then the
		// data, under "user.".
		std::string raw = RawValue((std::string("user.") + test.name).c_str());
		// "CD:key" takes 8 bytes here though GetAttrInfo() reports 4, and "empty" still takes 4.
		ASSERT_EQ(test.data.size() + 4, raw.size());
		EXPECT_EQ((char)(test.type & 0xff), raw[0]);
		EXPECT_EQ((char)(test.type >> 24), raw[3]);
		EXPECT_EQ(test.data, raw.substr(4));
	}
}


TEST_F(NodeTest, PartialReadsAndWritesAtOffsets)
{
	const char text[] = "0123456789";
	ASSERT_EQ(10, fNode.WriteAttr("a", B_STRING_TYPE, 0, text, 10));

	char buffer[16];
	EXPECT_EQ(4, fNode.ReadAttr("a", B_STRING_TYPE, 0, buffer, 4));
	EXPECT_EQ(0, memcmp("0123", buffer, 4));
	// At offset 7 just 10 - 7 = 3 bytes remain, so a longer request comes back short. Offset 20 is
	// past the end and gives 0 rather than an error, while a negative offset is refused.
	EXPECT_EQ(3, fNode.ReadAttr("a", B_STRING_TYPE, 7, buffer, 16));
	EXPECT_EQ(0, memcmp("789", buffer, 3));
	EXPECT_EQ(0, fNode.ReadAttr("a", B_STRING_TYPE, 20, buffer, 16));
	EXPECT_EQ(B_BAD_VALUE, fNode.ReadAttr("a", B_STRING_TYPE, -1, buffer, 1));

	// At offset 0 a write replaces the whole value, however short.
	ASSERT_EQ(2, fNode.WriteAttr("a", B_STRING_TYPE, 0, "ab", 2));
	attr_info info;
	ASSERT_EQ(B_OK, fNode.GetAttrInfo("a", &info));
	EXPECT_EQ(2, info.size);

	// Further on it keeps what is before and fills a gap with zeros.
	ASSERT_EQ(2, fNode.WriteAttr("a", B_STRING_TYPE, 4, "yz", 2));
	// The value was "ab", so writing 2 bytes at offset 4 makes it 4 + 2 = 6 long, with bytes 2 and
	// 3 zero. Those zeros are why the expected string needs an explicit length.
	ASSERT_EQ(6, fNode.ReadAttr("a", B_STRING_TYPE, 0, buffer, 16));
	EXPECT_EQ(std::string("ab\0\0yz", 6), std::string(buffer, 6));
}


TEST_F(NodeTest, MissingAttributes)
{
	char buffer[4];
	attr_info info;
	EXPECT_EQ(B_ENTRY_NOT_FOUND,
		fNode.ReadAttr("CD:cddbid", B_INT32_TYPE, 0, buffer, 4));
	EXPECT_EQ(B_ENTRY_NOT_FOUND, fNode.GetAttrInfo("CD:cddbid", &info));
	EXPECT_EQ(B_ENTRY_NOT_FOUND, fNode.RemoveAttr("CD:cddbid"));

	ASSERT_EQ(1, fNode.WriteAttr("x", B_RAW_TYPE, 0, "1", 1));
	EXPECT_EQ(B_OK, fNode.RemoveAttr("x"));
	EXPECT_EQ(B_ENTRY_NOT_FOUND, fNode.GetAttrInfo("x", &info));

	EXPECT_EQ(B_BAD_VALUE, fNode.ReadAttr(NULL, B_RAW_TYPE, 0, buffer, 4));
	// A node that was never set must fail too; the test asks for a negative status and leaves open
	// which one.
	BNode unset;
	EXPECT_LT(unset.ReadAttr("x", B_RAW_TYPE, 0, buffer, 4), 0);
}


TEST_F(NodeTest, ListsAndRenamesAttributes)
{
	// One written by another program is listed with its bare name.
	ASSERT_TRUE(
		write_raw_attribute(fPath, "user.one", std::string("\0\0\0\0", 4)));
	fNode.WriteAttr("two", B_RAW_TYPE, 0, "2", 1);

	// A set leaves the order of listing open. The comparison still fails if a name keeps its
	// "user." prefix or an unexpected attribute shows up.
	std::set<std::string> names;
	char name[B_ATTR_NAME_LENGTH];
	while (fNode.GetNextAttrName(name) == B_OK)
		names.insert(name);
	EXPECT_EQ((std::set<std::string>{"one", "two"}), names);
	// The position belongs to fNode: the loop has used it up, so another call still reports the
	// end until RewindAttrs() starts over.
	EXPECT_EQ(B_ENTRY_NOT_FOUND, fNode.GetNextAttrName(name));
	ASSERT_EQ(B_OK, fNode.RewindAttrs());
	EXPECT_EQ(B_OK, fNode.GetNextAttrName(name));

	ASSERT_EQ(B_OK, fNode.RenameAttr("two", "three"));
	attr_info info;
	EXPECT_EQ(B_ENTRY_NOT_FOUND, fNode.GetAttrInfo("two", &info));
	ASSERT_EQ(B_OK, fNode.GetAttrInfo("three", &info));
	EXPECT_EQ((uint32)B_RAW_TYPE, info.type);
}


TEST_F(NodeTest, FoldersCarryAttributesToo)
{
	std::string root = fEnvironment.Path("volume");
	make_folders(root);
	BDirectory dir(root.c_str());
	uint32 id = 0x1a2b3c03;
	ASSERT_EQ(4, dir.WriteAttr("CD:cddbid", B_INT32_TYPE, 0, &id, 4));
	// A second node on the same path shows that the value reached the folder itself and not just
	// the state of dir.
	BNode node(root.c_str());
	uint32 back = 0;
	EXPECT_EQ(4, node.ReadAttr("CD:cddbid", B_INT32_TYPE, 0, &back, 4));
	EXPECT_EQ(id, back);
}


TEST_F(NodeTest, NodeInfoKeepsTheTypeAsThePlatformDoes)
{
	BFile file(fPath.c_str(), B_READ_WRITE);
	BNodeInfo info(&file);
	ASSERT_EQ(B_OK, info.InitCheck());
	ASSERT_EQ(B_OK, info.SetType("text/x-cd_tracks"));

	attr_info attr;
	ASSERT_EQ(B_OK, file.GetAttrInfo("BEOS:TYPE", &attr));
	EXPECT_EQ((uint32)B_MIME_STRING_TYPE, attr.type);
	// sizeof counts the terminating zero, so the stored type takes 16 + 1 = 17 bytes.
	EXPECT_EQ((off_t)sizeof("text/x-cd_tracks"), attr.size);

	char type[B_MIME_TYPE_LENGTH];
	ASSERT_EQ(B_OK, info.GetType(type));
	EXPECT_STREQ("text/x-cd_tracks", type);

	// NULL removes the attribute, hence the missing entry on the next read. An empty string is no
	// substitute for it and is refused.
	ASSERT_EQ(B_OK, info.SetType(NULL));
	EXPECT_EQ(B_ENTRY_NOT_FOUND, info.GetType(type));
	EXPECT_EQ(B_BAD_VALUE, info.SetType(""));

	// The text has the form of a MIME type and its 4 bytes include the terminator; GetType()
	// refuses it for the attribute's type code alone.
	file.WriteAttr("BEOS:TYPE", B_STRING_TYPE, 0, "a/b", 4);
	EXPECT_EQ(B_BAD_TYPE, info.GetType(type));

	BNode unset;
	BNodeInfo none(&unset);
	EXPECT_NE(B_OK, none.InitCheck());
}


TEST_F(NodeTest, LockIsExclusiveAndLinksAreNodes)
{
	BNode other(fPath.c_str());
	ASSERT_EQ(B_OK, fNode.Lock());
	// The lock belongs to the node object, so a second node on the same file is turned away even
	// within one process.
	EXPECT_EQ(B_BUSY, other.Lock());
	ASSERT_EQ(B_OK, fNode.Unlock());
	EXPECT_EQ(B_OK, other.Lock());
	// The lock is now held by other, and fNode cannot release what it does not hold.
	EXPECT_EQ(B_BAD_VALUE, fNode.Unlock());

	std::string link = fEnvironment.Path("link");
	ASSERT_EQ(0, symlink(fPath.c_str(), link.c_str()));
	// BNode opens the link itself while BFile follows it to the target. Equality goes by the node
	// reached and not by the path used, so followed equals fNode although the two were opened
	// under different names.
	BNode linkNode(link.c_str());
	ASSERT_EQ(B_OK, linkNode.InitCheck());
	EXPECT_TRUE(linkNode.IsSymLink());
	BFile followed(link.c_str(), B_READ_ONLY);
	EXPECT_TRUE(followed.IsFile());
	EXPECT_TRUE(followed == fNode);
	EXPECT_TRUE(linkNode != fNode);
}
