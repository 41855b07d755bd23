// The user's MIME database: installing types, their descriptions, their
// attribute descriptions and the application file behind a signature.

#include <string>

#include <gtest/gtest.h>

#include <Entry.h>
#include <Message.h>
#include <MimeType.h>
#include <Roster.h>

#include "TestEnvironment.h"

namespace {

// The tests count on starting without installed types: one installs and deletes audio/x-wav, while
// another expects that type to have no attributes yet.
class MimeTypeTest : public EnvironmentTest { };


TEST_F(MimeTypeTest, ValidTypes)
{
	// A type is one word, or two words joined by a single slash; an empty part, a blank or a
	// second slash makes it invalid.
	const struct {
		const char* type;
		bool valid;
	} kCases[] = {
		{"audio/x-cdda", true},
		{"audio", true},
		{"application/x-vnd.vantrel-Tracklore", true},
		{"", false},
		{"/x-cdda", false},
		{"audio/", false},
		{"audio/x cdda", false},
		{"audio/x/cdda", false},
		{"audio/../../etc", false},
	};
	for (const auto& test : kCases) {
		SCOPED_TRACE(test.type);
		// The static check and the constructor have to agree on every row.
		EXPECT_EQ(test.valid, BMimeType::IsValid(test.type));
		BMimeType type(test.type);
		EXPECT_EQ(test.valid ? B_OK : B_BAD_VALUE, type.InitCheck());
	}
	EXPECT_FALSE(BMimeType::IsValid(NULL));
}


TEST_F(MimeTypeTest, InstallAndDescriptions)
{
	BMimeType type("audio/x-cdda");
	EXPECT_FALSE(type.IsInstalled());
	char text[B_MIME_TYPE_LENGTH];
	// A type that is not installed has no description to give.
	EXPECT_NE(B_OK, type.GetShortDescription(text));

	// Setting a description installs the type.
	ASSERT_EQ(B_OK,
		type.SetLongDescription("CDDA Filesystem CD audio track file"));
	EXPECT_TRUE(type.IsInstalled());
	ASSERT_EQ(B_OK, type.SetShortDescription("CDDA file"));
	// Setting the long description has already installed the type, so a plain install finds it
	// there.
	EXPECT_EQ(B_FILE_EXISTS, type.Install());

	// The database is shared by every object of the type, in any case.
	BMimeType again("Audio/X-CDDA");
	// This object was given no description itself, so the text can only come from what the first
	// object stored.
	ASSERT_EQ(B_OK, again.GetShortDescription(text));
	EXPECT_STREQ("CDDA file", text);
	ASSERT_EQ(B_OK, again.GetLongDescription(text));
	EXPECT_STREQ("CDDA Filesystem CD audio track file", text);
	EXPECT_TRUE(again == "audio/x-cdda");

	// As many characters as the whole buffer size leave no room for the terminator, so a reader
	// with a buffer like text could not hold them.
	std::string tooLong(B_MIME_TYPE_LENGTH, 'x');
	EXPECT_EQ(B_BAD_VALUE, type.SetShortDescription(tooLong.c_str()));

	BMimeType fresh("audio/x-wav");
	EXPECT_EQ(B_OK, fresh.Install());
	EXPECT_TRUE(fresh.IsInstalled());
	EXPECT_EQ(B_OK, fresh.Delete());
	EXPECT_FALSE(fresh.IsInstalled());
}


TEST_F(MimeTypeTest, AttributeInfoKeepsTypesAndOrder)
{
	BMimeType type("audio/x-wav");
	BMessage info;
	EXPECT_NE(B_OK, type.GetAttrInfo(&info));
	// A failed read leaves the message empty, so the fields added next start at index 0.
	EXPECT_TRUE(info.IsEmpty());

	// A message of the test's own takes every field.
	(void)info.AddString("attr:name", "Audio:Length");
	(void)info.AddInt32("attr:type", 'CSTR');
	(void)info.AddBool("attr:viewable", true);
	(void)info.AddString("attr:name", "Audio:Track");
	(void)info.AddInt32("attr:type", 'LONG');
	(void)info.AddBool("attr:viewable", false);
	// Fields of one attribute belong together by index: index 1 holds "Audio:Track", 'LONG' and
	// false. Type and order must both survive storing.
	ASSERT_EQ(B_OK, type.SetAttrInfo(&info));

	BMessage read;
	ASSERT_EQ(B_OK, type.GetAttrInfo(&read));
	EXPECT_STREQ("Audio:Track", read.FindString("attr:name", 1));
	EXPECT_EQ((int32)'LONG', read.FindInt32("attr:type", 1));
	EXPECT_FALSE(read.FindBool("attr:viewable", 1));
	// Fields read back take further values of their own type.
	EXPECT_EQ(B_OK, read.AddInt32("attr:type", 'CSTR'));
	// A field stored under another type would refuse this value.
	EXPECT_EQ(B_OK, read.AddBool("attr:viewable", true));
}


TEST_F(MimeTypeTest, FindAppFollowsTheHint)
{
	const char* signature = "application/x-vnd.test-Program";
	entry_ref ref;
	// A well-formed signature that nobody has registered is reported as not found, whereas text
	// that is no type at all is a bad value.
	EXPECT_EQ(B_LAUNCH_FAILED_APP_NOT_FOUND,
		be_roster->FindApp(signature, &ref));
	EXPECT_EQ(B_BAD_VALUE, be_roster->FindApp("not a type", &ref));

	std::string program = fEnvironment.Path("Program");
	write_file(program, "#!/bin/sh\n");
	entry_ref programRef;
	// A ref names an entry in a real folder, so the program file is written first.
	ASSERT_EQ(B_OK, get_ref_for_path(program.c_str(), &programRef));
	BMimeType type(signature);
	// The hint ties the signature to the file; FindApp below gets its answer from it.
	ASSERT_EQ(B_OK, type.SetAppHint(&programRef));

	ASSERT_EQ(B_OK, be_roster->FindApp(signature, &ref));
	EXPECT_EQ(programRef, ref);

	// A file that has gone is no answer.
	unlink(program.c_str());
	// The hint still names the file, so FindApp has to check that the file exists before it
	// answers.
	EXPECT_EQ(B_LAUNCH_FAILED_APP_NOT_FOUND,
		be_roster->FindApp(signature, &ref));
}

} // namespace
