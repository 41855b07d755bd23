// The Deskbar view's archive and its rebuilding: only an archive of its own
// class builds a view, and a view that is only archived starts nothing.

#include <gtest/gtest.h>

#include <Message.h>

#include "DeskbarView.h"
#include "RuntimeInfo.h"
#include "TestEnvironment.h"

namespace {

class DeskbarViewTest : public EnvironmentTest { };


TEST_F(DeskbarViewTest, ArchiveNamesClassAndAddOn)
{
	BView* view = instantiate_deskbar_item();
	ASSERT_NE(nullptr, view);
	EXPECT_STREQ("Tracklore", view->Name());
	EXPECT_EQ(BRect(0, 0, 15, 15), view->Frame());

	BMessage archive;
	ASSERT_EQ(B_OK, view->Archive(&archive, true));
	bool found = false;
	const char* name;
	for (int32 i = 0; archive.FindString("class", i, &name) == B_OK; i++)
		found = found || strcmp(name, "DeskbarView") == 0;
	EXPECT_TRUE(found);
	EXPECT_STREQ("application/x-vnd.vantrel-Tracklore",
		archive.FindString("add_on"));

	// Only archived: its end leaves the registry as it was.
	delete view;
	EXPECT_EQ(nullptr, RuntimeInfo::get_info()->Looper());
}


TEST_F(DeskbarViewTest, InstantiateRefusesOtherClasses)
{
	BMessage other;
	// A message of the test's own takes every field.
	(void)other.AddString("class", "ConsoleWindow");
	(void)other.AddString("add_on", "application/x-vnd.vantrel-Tracklore");
	EXPECT_EQ(nullptr, DeskbarView::Instantiate(&other));
	EXPECT_EQ(nullptr, DeskbarView::Instantiate(NULL));
	// Nothing was built: no looper in the registry.
	EXPECT_EQ(nullptr, RuntimeInfo::get_info()->Looper());
	delete RuntimeInfo::get_info();
}

} // namespace
