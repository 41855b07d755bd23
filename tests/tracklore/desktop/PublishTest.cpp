// Publishing the CD audio file system's track type and the attribute
// descriptions, on a fresh database and on types that describe some
// attributes already.

#include <string.h>

#include <gtest/gtest.h>

#include <Message.h>
#include <MimeType.h>

#include "Publish.h"
#include "TestEnvironment.h"

namespace {

class PublishTest : public EnvironmentTest {
protected:
	BMessage AttrInfo(const char* typeName)
	{
		BMimeType type(typeName);
		BMessage info;
		// A type without attribute information gives an empty message, which
		// the checks show.
		(void)type.GetAttrInfo(&info);
		return info;
	}
};


// Expects exactly two descriptions, in this order. The attr: fields are parallel lists: index i of
// each belongs to the same attribute, so index 1 must give Audio:Track, Track, 'LONG' and 30
// together.
void
expect_descriptions(const BMessage& info, const char* what)
{
	SCOPED_TRACE(what);
	const struct {
		const char* name;
		const char* publicName;
		int32 type;
		int32 width;
	} kColumns[] = {
		{"Audio:Length", "Playing time", 'CSTR', 60},
		{"Audio:Track", "Track", 'LONG', 30},
	};
	for (int32 i = 0; i < 2; i++) {
		EXPECT_STREQ(kColumns[i].name, info.FindString("attr:name", i));
		EXPECT_STREQ(kColumns[i].publicName,
			info.FindString("attr:public_name", i));
		EXPECT_EQ(kColumns[i].type, info.FindInt32("attr:type", i));
		EXPECT_TRUE(info.FindBool("attr:viewable", i));
		EXPECT_FALSE(info.FindBool("attr:editable", i));
		EXPECT_EQ(kColumns[i].width, info.FindInt32("attr:width", i));
		EXPECT_EQ(1, info.FindInt32("attr:alignment", i));
	}
	const char* extra;
	// Indexes start at 0, so a name found at 2 would be a third one.
	EXPECT_NE(B_OK, info.FindString("attr:name", 2, &extra));
}


TEST_F(PublishTest, FreshDatabase)
{
	publish();

	BMimeType cdda("audio/x-cdda");
	EXPECT_TRUE(cdda.IsInstalled());
	char text[B_MIME_TYPE_LENGTH];
	ASSERT_EQ(B_OK, cdda.GetShortDescription(text));
	EXPECT_STREQ("CDDA file", text);
	ASSERT_EQ(B_OK, cdda.GetLongDescription(text));
	EXPECT_STREQ("CDDA Filesystem CD audio track file", text);
	expect_descriptions(AttrInfo("audio/x-cdda"), "audio/x-cdda");
	expect_descriptions(AttrInfo("audio/x-wav"), "audio/x-wav");

	// A second time appends nothing.
	publish();
	// Had the second call appended its descriptions again, index 2 would hold a name and the last
	// check in expect_descriptions would fail.
	expect_descriptions(AttrInfo("audio/x-cdda"), "published twice");
}


// A type that already describes Audio:Length keeps its own public name and width, 99 rather than
// the 60 of a fresh database. The unrelated Audio:Bitrate keeps its place at index 1, and just the
// missing Audio:Track is appended, at index 2.
TEST_F(PublishTest, ExistingDescriptionsStay)
{
	BMimeType wav("audio/x-wav");
	BMessage info;
	// A message of the test's own takes every field.
	(void)info.AddString("attr:name", "Audio:Length");
	(void)info.AddString("attr:public_name", "Length");
	(void)info.AddInt32("attr:width", 99);
	(void)info.AddString("attr:name", "Audio:Bitrate");
	(void)info.AddString("attr:public_name", "Bitrate");
	(void)info.AddInt32("attr:width", 40);
	ASSERT_EQ(B_OK, wav.SetAttrInfo(&info));

	PublishAttributes(&wav);

	// The result is read back through a new BMimeType, so the checks see what the database holds
	// and not the message built above.
	BMessage read = AttrInfo("audio/x-wav");
	EXPECT_STREQ("Audio:Length", read.FindString("attr:name", 0));
	EXPECT_STREQ("Length", read.FindString("attr:public_name", 0));
	EXPECT_EQ(99, read.FindInt32("attr:width", 0));
	EXPECT_STREQ("Audio:Bitrate", read.FindString("attr:name", 1));
	EXPECT_STREQ("Audio:Track", read.FindString("attr:name", 2));
	EXPECT_STREQ("Track", read.FindString("attr:public_name", 2));
	const char* extra;
	EXPECT_NE(B_OK, read.FindString("attr:name", 3, &extra));
}


// A name matches whole and with its case: audio:track differs in case, Audio:Trac is a mere
// prefix, and an empty string finds nothing. The second entry is searched as well as the first.
TEST(HasAttributeTest, ExactNamesOnly)
{
	BMessage info;
	// A message of the test's own takes every field.
	(void)info.AddString("attr:name", "Audio:Length");
	(void)info.AddString("attr:name", "Audio:Track");
	const struct {
		const char* name;
		bool found;
	} kCases[] = {
		{"Audio:Length", true},
		{"Audio:Track", true},
		{"audio:track", false},
		{"Audio:Trac", false},
		{"", false},
	};
	for (const auto& test : kCases) {
		SCOPED_TRACE(test.name);
		EXPECT_EQ(test.found, HasAttribute(&info, (char*)test.name));
	}
	// A message without any attr:name field has to answer false too.
	BMessage empty;
	EXPECT_FALSE(HasAttribute(&empty, (char*)"Audio:Length"));
}

} // namespace
