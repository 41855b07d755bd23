/*
 * Keeps an ordered list of items that it owns, lays them out in a column or a row, and draws,
 * searches and selects among them. Changes to the items or the font go through _Changed(), which
 * voids the layout, resizes and redraws a menu in a window, and notifies its presenter. _Layout()
 * computes the item frames that drawing, hit testing and GetPreferredSize() depend on. The list is
 * modified under MenuPrivate::Lock(), which is released before _Changed() runs.
 */
#include <Menu.h>

#include <math.h>
#include <string.h>

#include <algorithm>

#include <MenuItem.h>
#include <Message.h>
#include <Messenger.h>
#include <Window.h>

#include "interface/MenuPrivate.h"

using BPrivate::MenuPrivate;


BMenu::BMenu(const char* name, menu_layout layout) :
	BView(BRect(0, 0, 0, 0), name, B_FOLLOW_NONE, B_WILL_DRAW),
	fLayout(layout),
	fSelected(-1),
	fRadioMode(false),
	fLabelFromMarked(false),
	fEnabled(true),
	fLaidOut(false)
{
	SetViewColor(ui_color(B_MENU_BACKGROUND_COLOR));
}


BMenu::~BMenu()
{
	MenuPrivate::Lock();
	// Empties the list and clears the back pointers under the lock, then deletes the items outside
	// it. With fMenu NULL, an item's destructor does not call RemoveItem() on the menu that is
	// going away.
	std::vector<BMenuItem*> items;
	items.swap(fItems);
	for (BMenuItem* item : items)
		item->fMenu = NULL;
	MenuPrivate::Unlock();
	for (BMenuItem* item : items)
		delete item;
}


void
BMenu::AttachedToWindow()
{
	float width;
	float height;
	// This also runs a pending layout, so the item frames are set before the first drawing.
	GetPreferredSize(&width, &height);
	ResizeTo(width, height);
	BView::AttachedToWindow();
}


void
BMenu::Draw(BRect updateRect)
{
	rgb_color background = ui_color(B_MENU_BACKGROUND_COLOR);
	SetHighColor(background);
	FillRect(updateRect);
	for (BMenuItem* item : fItems) {
		if (item->fFrame.Intersects(updateRect))
			item->Draw();
	}
	// The raised edge around the whole menu.
	BRect bounds = Bounds();
	SetHighColor(tint_color(background, B_LIGHTEN_2_TINT));
	StrokeLine(bounds.LeftBottom(), bounds.LeftTop());
	StrokeLine(bounds.LeftTop(), bounds.RightTop());
	SetHighColor(tint_color(background, B_DARKEN_3_TINT));
	StrokeLine(bounds.RightTop(), bounds.RightBottom());
	StrokeLine(bounds.RightBottom(), bounds.LeftBottom());
}


// The result is the distance between the outer edges, as ResizeTo() takes it. With a widest item
// of 80 the frames span 1 to 80, the edge lines lie at 0 and 81, and the width is 81.
void
BMenu::GetPreferredSize(float* width, float* height)
{
	_Layout();
	float right = 0;
	float bottom = 0;
	for (BMenuItem* item : fItems) {
		right = std::max(right, item->fFrame.right);
		bottom = std::max(bottom, item->fFrame.bottom);
	}
	// One pixel of edge on each side.
	if (width != NULL)
		*width = right + 1;
	if (height != NULL)
		*height = bottom + 1;
}


void
BMenu::SetFont(const BFont* font, uint32 mask)
{
	BView::SetFont(font, mask);
	_Changed();
}


bool
BMenu::AddItem(BMenuItem* item)
{
	return AddItem(item, CountItems());
}


// On success the menu takes ownership. On false the item still belongs to the caller, which
// includes an item that is already in a menu. An index equal to the count appends.
bool
BMenu::AddItem(BMenuItem* item, int32 index)
{
	if (item == NULL || item->fMenu != NULL || index < 0
		|| index > CountItems())
		return false;
	MenuPrivate::Lock();
	fItems.insert(fItems.begin() + index, item);
	item->fMenu = this;
	// Keeps the selection on the same item: with item 2 selected, an insertion at 1 makes it 3.
	// With no selection, -1 is below every valid index and stays.
	if (fSelected >= index)
		fSelected++;
	MenuPrivate::Unlock();
	_Changed();
	return true;
}


bool
BMenu::AddSeparatorItem()
{
	return AddItem(new BSeparatorItem());
}


bool
BMenu::RemoveItem(BMenuItem* item)
{
	int32 index = IndexOf(item);
	if (index < 0)
		return false;
	return RemoveItem(index) != NULL;
}


// Hands the item back to the caller, who owns it from then on.
BMenuItem*
BMenu::RemoveItem(int32 index)
{
	if (index < 0 || index >= CountItems())
		return NULL;
	MenuPrivate::Lock();
	BMenuItem* item = fItems[index];
	fItems.erase(fItems.begin() + index);
	item->fMenu = NULL;
	item->fSelected = false;
	// Removing the selected item clears the selection; removing one before it moves the index down
	// with its item.
	if (fSelected == index)
		fSelected = -1;
	else if (fSelected > index)
		fSelected--;
	MenuPrivate::Unlock();
	_Changed();
	return item;
}


BMenuItem*
BMenu::ItemAt(int32 index) const
{
	if (index < 0 || index >= CountItems())
		return NULL;
	return fItems[index];
}


int32
BMenu::CountItems() const
{
	return int32(fItems.size());
}


int32
BMenu::IndexOf(BMenuItem* item) const
{
	for (size_t i = 0; i < fItems.size(); i++) {
		if (fItems[i] == item)
			return int32(i);
	}
	return -1;
}


BMenuItem*
BMenu::FindItem(const char* label) const
{
	if (label == NULL)
		return NULL;
	for (BMenuItem* item : fItems) {
		// Separators carry an empty label, which a search for "" would otherwise find.
		if (!item->fSeparator && strcmp(item->Label(), label) == 0)
			return item;
	}
	return NULL;
}


BMenuItem*
BMenu::FindItem(uint32 command) const
{
	for (BMenuItem* item : fItems) {
		// An item without a message reports command 0, so it is skipped to keep it from matching a
		// search for 0.
		if (item->Message() != NULL && item->Command() == command)
			return item;
	}
	return NULL;
}


BMenuItem*
BMenu::FindMarked() const
{
	for (BMenuItem* item : fItems) {
		if (item->IsMarked())
			return item;
	}
	return NULL;
}


status_t
BMenu::SetTargetForItems(BHandler* target)
{
	status_t result = B_OK;
	// Goes on after a failure so that the remaining items still get the target; the first error is
	// the one returned.
	for (BMenuItem* item : fItems) {
		status_t status = item->SetTarget(target);
		if (status != B_OK && result == B_OK)
			result = status;
	}
	return result;
}


status_t
BMenu::SetTargetForItems(BMessenger messenger)
{
	status_t result = B_OK;
	for (BMenuItem* item : fItems) {
		status_t status = item->SetTarget(messenger);
		if (status != B_OK && result == B_OK)
			result = status;
	}
	return result;
}


void
BMenu::SetRadioMode(bool on)
{
	fRadioMode = on;
	// A menu that is no radio menu has no marked item to take a label from.
	if (!on)
		fLabelFromMarked = false;
}


bool
BMenu::IsRadioMode() const
{
	return fRadioMode;
}


void
BMenu::SetLabelFromMarked(bool on)
{
	fLabelFromMarked = on;
	if (on)
		fRadioMode = true;
}


bool
BMenu::IsLabelFromMarked() const
{
	return fLabelFromMarked;
}


void
BMenu::SetEnabled(bool enabled)
{
	if (fEnabled == enabled)
		return;
	fEnabled = enabled;
	Invalidate();
	_Changed();
}


bool
BMenu::IsEnabled() const
{
	return fEnabled;
}


menu_layout
BMenu::Layout() const
{
	return fLayout;
}


BMenuItem*
BMenu::_Selected() const
{
	return ItemAt(fSelected);
}


// Without a window the layout waits until GetPreferredSize() is called. The presenter is notified
// in both cases, and last, when the new state is in place.
void
BMenu::_Changed()
{
	fLaidOut = false;
	if (Window() != NULL) {
		_Layout();
		float width;
		float height;
		GetPreferredSize(&width, &height);
		ResizeTo(width, height);
		Invalidate();
	}
	MenuPrivate::Changed(this);
}


void
BMenu::_Layout()
{
	if (fLaidOut)
		return;
	fLaidOut = true;
	std::vector<BRect> sizes;
	float widest = 0;
	float tallest = 0;
	for (BMenuItem* item : fItems) {
		float width = 0;
		float height = 0;
		item->GetContentSize(&width, &height);
		// A separator gets spacing but no room for a mark or shortcut, so it does not widen a
		// column by itself.
		if (item->fSeparator)
			height += 6;
		else {
			width += BPrivate::kMenuMarkWidth + BPrivate::kMenuRightMargin;
			if (item->Shortcut() != 0) {
				char shortcut[2] = {item->Shortcut(), '\0'};
				width += BPrivate::kMenuShortcutGap
					+ ceilf(StringWidth(shortcut));
			}
			height += 2 * BPrivate::kMenuVerticalPadding;
		}
		// A BRect includes its last pixel, hence the -1: an item 17 high has Height() 16, fills
		// rows 1 to 17, and the next one starts at 18.
		sizes.push_back(BRect(0, 0, width - 1, height - 1));
		widest = std::max(widest, width);
		tallest = std::max(tallest, height);
	}
	// Inside a one-pixel edge: a column as wide as its widest item, a row
	// as tall as its tallest.
	float x = 1;
	float y = 1;
	for (size_t i = 0; i < fItems.size(); i++) {
		BRect frame;
		if (fLayout == B_ITEMS_IN_COLUMN) {
			// Column items share the full width, so that a highlight spans the menu; row items
			// keep their own width and share the height.
			frame.Set(1, y, widest, y + sizes[i].Height());
			y = frame.bottom + 1;
		} else {
			frame.Set(x, 1, x + sizes[i].Width(), tallest);
			x = frame.right + 1;
		}
		fItems[i]->fFrame = frame;
	}
}


int32
BMenu::_ItemAt(BPoint where) const
{
	for (size_t i = 0; i < fItems.size(); i++) {
		if (fItems[i]->fFrame.Contains(where))
			return int32(i);
	}
	return -1;
}


// The index must be -1 or a valid position. Choosing a separator clears the selection. A disabled
// item may be selected, but its drawing code shows no highlight for it.
void
BMenu::_Select(int32 index)
{
	if (index >= 0 && ItemAt(index)->fSeparator)
		index = -1;
	if (index == fSelected)
		return;
	if (BMenuItem* old = ItemAt(fSelected))
		old->Highlight(false);
	fSelected = index;
	if (BMenuItem* item = ItemAt(fSelected))
		item->Highlight(true);
}


// Moves by a direction of 1 or -1 to the next choosable item, wrapping at the ends. With nothing
// selected it starts at the first or last item. The loop is bounded by the count, so a menu with
// nothing to choose keeps its selection.
void
BMenu::_SelectNext(int32 direction)
{
	int32 count = CountItems();
	if (count == 0)
		return;
	int32 index = fSelected;
	for (int32 step = 0; step < count; step++) {
		if (index < 0)
			index = direction > 0 ? 0 : count - 1;
		else
			index = (index + direction + count) % count;
		if (_IsChoosable(index)) {
			_Select(index);
			return;
		}
	}
}


bool
BMenu::_IsChoosable(int32 index) const
{
	BMenuItem* item = ItemAt(index);
	return item != NULL && !item->fSeparator && item->IsEnabled();
}
