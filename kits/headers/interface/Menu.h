#ifndef _MENU_H
#define _MENU_H

#include <vector>

#include <View.h>

class BMenuItem;
class BMessenger;
class BPopUpMenu;

namespace BPrivate {
class MenuPrivate;
class MenuWindow;
}

typedef enum {
	B_ITEMS_IN_ROW = 0,
	B_ITEMS_IN_COLUMN
} menu_layout;

// A list of items that the user chooses from, drawn in the grey look: the
// view that a menu window shows while the menu is open. The menu owns its
// items. An item's message goes to its own target, which
// SetTargetForItems() sets for all of them at once.
class BMenu : public BView {
public:
							BMenu(const char* name,
								menu_layout layout = B_ITEMS_IN_COLUMN);
	virtual					~BMenu();

	virtual void			AttachedToWindow();
	virtual void			Draw(BRect updateRect);
	virtual void			GetPreferredSize(float* width, float* height);
	virtual void			SetFont(const BFont* font,
								uint32 mask = B_FONT_ALL);

	// False when the item is already in a menu.
	bool					AddItem(BMenuItem* item);
	bool					AddItem(BMenuItem* item, int32 index);
	bool					AddSeparatorItem();
	// Takes the item out without deleting it.
	bool					RemoveItem(BMenuItem* item);
	// Takes the item out; the caller owns it.
	BMenuItem*				RemoveItem(int32 index);

	BMenuItem*				ItemAt(int32 index) const;
	int32					CountItems() const;
	int32					IndexOf(BMenuItem* item) const;
	BMenuItem*				FindItem(const char* label) const;
	BMenuItem*				FindItem(uint32 command) const;
	BMenuItem*				FindMarked() const;

	[[nodiscard]] virtual status_t	SetTargetForItems(BHandler* target);
	[[nodiscard]] virtual status_t	SetTargetForItems(BMessenger messenger);

	// In radio mode choosing an item marks it and unmarks the others.
	virtual void			SetRadioMode(bool on);
	bool					IsRadioMode() const;
	void					SetLabelFromMarked(bool on);
	bool					IsLabelFromMarked() const;

	virtual void			SetEnabled(bool enabled);
	bool					IsEnabled() const;

	menu_layout				Layout() const;

protected:
	// The item the user is pointing at, or NULL.
	BMenuItem*				_Selected() const;

private:
	friend class BMenuItem;
	friend class BPopUpMenu;
	friend class BPrivate::MenuPrivate;
	friend class BPrivate::MenuWindow;

	void					_Changed();
	void					_Layout();
	int32					_ItemAt(BPoint where) const;
	void					_Select(int32 index);
	void					_SelectNext(int32 direction);
	bool					_IsChoosable(int32 index) const;

	std::vector<BMenuItem*>	fItems;
	menu_layout				fLayout;
	int32					fSelected;
	bool					fRadioMode;
	bool					fLabelFromMarked;
	bool					fEnabled;
	bool					fLaidOut;
};

#endif
