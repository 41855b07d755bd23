/*
 * Keeps an array of void* with a count and a capacity, all positions being signed 32-bit numbers.
 * Callers name an item by its index or by its pointer value and must cast it back to its own type,
 * as nothing here records what it points to.
 */
#ifndef _BE_LIST_H
#define _BE_LIST_H

#include <SupportDefs.h>

// An ordered list of untyped pointers; the list never owns its items.
class BList {
public:
							BList(int32 count = 20);
							BList(const BList& other);
	virtual					~BList();

	BList&					operator=(const BList& other);

	bool					AddItem(void* item);
	bool					AddItem(void* item, int32 index);
	bool					AddList(const BList* list);
	bool					AddList(const BList* list, int32 index);
	bool					RemoveItem(void* item);
	// The argument's type picks the overload, and the results differ: by pointer a bool, by index
	// a void*.
	void*					RemoveItem(int32 index);
	bool					RemoveItems(int32 index, int32 count);
	bool					ReplaceItem(int32 index, void* newItem);
	void					MakeEmpty();

	void					SortItems(int (*compareFunc)(const void*, const void*));
	bool					SwapItems(int32 indexA, int32 indexB);
	bool					MoveItem(int32 fromIndex, int32 toIndex);

	void*					ItemAt(int32 index) const;
	void*					ItemAtFast(int32 index) const;
	void*					FirstItem() const;
	void*					LastItem() const;
	// Typed void* although the storage is void**, so a caller must cast before indexing.
	void*					Items() const;

	bool					HasItem(void* item) const;
	int32					IndexOf(void* item) const;
	int32					CountItems() const;
	bool					IsEmpty() const;

	void					DoForEach(bool (*func)(void* item));
	void					DoForEach(bool (*func)(void* item, void* arg), void* arg);

private:
	bool					_Grow(int32 count);

	void**					fItems;
	int32					fCount;
	int32					fCapacity;
	int32					fBlockSize;
};

#endif
