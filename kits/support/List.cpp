/*
 * Keeps an ordered array of untyped pointers that grows on demand. The list owns the array but not
 * the items: removing, emptying or destroying never frees what the pointers refer to. Insertions
 * go through _Grow() for room and then shift the tail, and removals shift it back through
 * RemoveItems(). The first fCount slots are in use, out of fCapacity allocated ones.
 */
#include <List.h>

#include <stdlib.h>
#include <string.h>


// Nothing is allocated yet; count only sets the growth step, which must be at least 1 because
// _Grow() divides by it.
BList::BList(int32 count) :
	fItems(nullptr),
	fCount(0),
	fCapacity(0),
	fBlockSize(count > 0 ? count : 1)
{
}


// Delegating first gives null and zero fields, which the assignment needs before it can grow the
// array.
BList::BList(const BList& other) :
	BList(other.fBlockSize)
{
	*this = other;
}


BList::~BList()
{
	free(fItems);
}


BList&
BList::operator=(const BList& other)
{
	if (&other != this) {
		// Emptied first, so that _Grow() failing leaves an empty list rather than a mix of old and
		// new items. The block size stays this list's own.
		fCount = 0;
		if (_Grow(other.fCount)) {
			if (other.fCount > 0)
				memcpy(fItems, other.fItems, sizeof(void*) * other.fCount);
			fCount = other.fCount;
		}
	}
	return *this;
}


bool
BList::_Grow(int32 count)
{
	if (count <= fCapacity)
		return true;
	// Rounds up to whole blocks, then at least doubles. With blocks of 10 and a capacity of 10, 11
	// items take 20; 21 items would round to 30, but get 40.
	int32 capacity = ((count + fBlockSize - 1) / fBlockSize) * fBlockSize;
	if (capacity < fCapacity * 2)
		capacity = fCapacity * 2;
	void** items = static_cast<void**>(
		realloc(fItems, sizeof(void*) * capacity));
	if (items == nullptr)
		return false;
	fItems = items;
	fCapacity = capacity;
	return true;
}


bool
BList::AddItem(void* item)
{
	return AddItem(item, fCount);
}


bool
BList::AddItem(void* item, int32 index)
{
	if (index < 0 || index > fCount || !_Grow(fCount + 1))
		return false;
	// The ranges overlap, so memcpy() would not do. An index equal to fCount moves nothing and
	// appends.
	memmove(fItems + index + 1, fItems + index,
		sizeof(void*) * (fCount - index));
	fItems[index] = item;
	fCount++;
	return true;
}


bool
BList::AddList(const BList* list)
{
	return list != nullptr && AddList(list, fCount);
}


bool
BList::AddList(const BList* list, int32 index)
{
	if (list == nullptr || index < 0 || index > fCount)
		return false;
	// The list given may be this one, whose array is about to move and shift; the copy keeps the
	// source items steady.
	BList copy(*list);
	if (!_Grow(fCount + copy.fCount))
		return false;
	memmove(fItems + index + copy.fCount, fItems + index,
		sizeof(void*) * (fCount - index));
	if (copy.fCount > 0)
		memcpy(fItems + index, copy.fItems, sizeof(void*) * copy.fCount);
	fCount += copy.fCount;
	return true;
}


bool
BList::RemoveItem(void* item)
{
	int32 index = IndexOf(item);
	if (index < 0)
		return false;
	RemoveItem(index);
	return true;
}


void*
BList::RemoveItem(int32 index)
{
	if (index < 0 || index >= fCount)
		return nullptr;
	void* item = fItems[index];
	RemoveItems(index, 1);
	return item;
}


bool
BList::RemoveItems(int32 index, int32 count)
{
	if (index < 0 || index >= fCount || count < 0)
		return false;
	// Compared by subtraction, since index + count could overflow. With 5 items, index 3 and count
	// 10, 2 are removed.
	if (count > fCount - index)
		count = fCount - index;
	memmove(fItems + index, fItems + index + count,
		sizeof(void*) * (fCount - index - count));
	fCount -= count;
	return true;
}


bool
BList::ReplaceItem(int32 index, void* newItem)
{
	if (index < 0 || index >= fCount)
		return false;
	fItems[index] = newItem;
	return true;
}


void
BList::MakeEmpty()
{
	// The array stays allocated for reuse.
	fCount = 0;
}


void
BList::SortItems(int (*compareFunc)(const void*, const void*))
{
	// The function gets pointers to the slots, so it must dereference a void** to reach each item.
	if (compareFunc != nullptr && fCount > 1)
		qsort(fItems, fCount, sizeof(void*), compareFunc);
}


bool
BList::SwapItems(int32 indexA, int32 indexB)
{
	if (indexA < 0 || indexA >= fCount || indexB < 0 || indexB >= fCount)
		return false;
	void* swap = fItems[indexA];
	fItems[indexA] = fItems[indexB];
	fItems[indexB] = swap;
	return true;
}


bool
BList::MoveItem(int32 fromIndex, int32 toIndex)
{
	if (fromIndex < 0 || fromIndex >= fCount || toIndex < 0
		|| toIndex >= fCount)
		return false;
	void* item = fItems[fromIndex];
	// toIndex counts in the final list: moving 0 to 2 in a b c d gives b c a d. The slot just
	// freed means that AddItem() need not allocate.
	RemoveItems(fromIndex, 1);
	return AddItem(item, toIndex);
}


void*
BList::ItemAt(int32 index) const
{
	return index >= 0 && index < fCount ? fItems[index] : nullptr;
}


void*
BList::ItemAtFast(int32 index) const
{
	// No range check: the caller must make sure that index is from 0 to CountItems() - 1.
	return fItems[index];
}


void*
BList::FirstItem() const
{
	return ItemAt(0);
}


void*
BList::LastItem() const
{
	// An empty list asks for index -1, for which ItemAt() gives null.
	return ItemAt(fCount - 1);
}


void*
BList::Items() const
{
	return fItems;
}


bool
BList::HasItem(void* item) const
{
	return IndexOf(item) >= 0;
}


int32
BList::IndexOf(void* item) const
{
	for (int32 i = 0; i < fCount; i++) {
		if (fItems[i] == item)
			return i;
	}
	return -1;
}


int32
BList::CountItems() const
{
	return fCount;
}


bool
BList::IsEmpty() const
{
	return fCount == 0;
}


void
BList::DoForEach(bool (*func)(void* item))
{
	if (func == nullptr)
		return;
	for (int32 i = 0; i < fCount; i++) {
		// Returning true stops the walk; false goes on to the next item.
		if (func(fItems[i]))
			break;
	}
}


void
BList::DoForEach(bool (*func)(void* item, void* arg), void* arg)
{
	if (func == nullptr)
		return;
	for (int32 i = 0; i < fCount; i++) {
		if (func(fItems[i], arg))
			break;
	}
}
