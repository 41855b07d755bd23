/*
 * Takes one BList of pointers through growth, removal, insertion and copying; each expectation
 * builds on the edits before it.
 */
#include <List.h>

#include <gtest/gtest.h>


TEST(ListTest, KeepsOrderThroughGrowthAndRemoval)
{
	int items[50];
	BList list(4);
	for (int i = 0; i < 50; i++)
		ASSERT_TRUE(list.AddItem(&items[i]));
	EXPECT_EQ(50, list.CountItems());
	for (int i = 0; i < 50; i++)
		EXPECT_EQ(&items[i], list.ItemAt(i));

	EXPECT_EQ(&items[0], list.RemoveItem((int32)0));
	EXPECT_TRUE(list.RemoveItem(&items[10]));
	EXPECT_FALSE(list.RemoveItem(&items[10]));
	EXPECT_EQ(48, list.CountItems());
	EXPECT_EQ(&items[1], list.FirstItem());
	EXPECT_EQ(&items[49], list.LastItem());
	// With items 0 and 10 gone, item 9 has moved down one place to 8 and item 11 two places to 9.
	EXPECT_EQ(8, list.IndexOf(&items[9]));
	EXPECT_EQ(9, list.IndexOf(&items[11]));

	EXPECT_TRUE(list.AddItem(&items[0], 0));
	EXPECT_EQ(&items[0], list.FirstItem());
	EXPECT_FALSE(list.AddItem(&items[0], 100));
	EXPECT_EQ(nullptr, list.ItemAt(-1));
	EXPECT_EQ(nullptr, list.ItemAt(49));

	// The copy must keep its 49 entries when the source is emptied.
	BList copy(list);
	list.MakeEmpty();
	EXPECT_TRUE(list.IsEmpty());
	EXPECT_EQ(49, copy.CountItems());
	EXPECT_TRUE(copy.HasItem(&items[49]));
}
