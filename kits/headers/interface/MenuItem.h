#ifndef _MENU_ITEM_H
#define _MENU_ITEM_H

#include <Archivable.h>
#include <Invoker.h>
#include <Rect.h>

class BMenu;
class BMessage;
class BView;

namespace BPrivate {
class MenuPrivate;
}

// One entry of a menu: a label, the message it sends when chosen, a mark
// and an enabled state. Shortcuts are kept and shown, not yet typed.
class BMenuItem : public BArchivable, public BInvoker {
public:
							BMenuItem(const char* label, BMessage* message,
								char shortcut = 0, uint32 modifiers = 0);
	virtual					~BMenuItem();

	virtual void			SetLabel(const char* label);
	const char*				Label() const;
	virtual void			SetEnabled(bool enabled);
	bool					IsEnabled() const;
	virtual void			SetMarked(bool marked);
	bool					IsMarked() const;
	virtual void			SetShortcut(char shortcut, uint32 modifiers);
	char					Shortcut(uint32* modifiers = NULL) const;

	BMenu*					Menu() const;
	// The item's rectangle in its menu, once the menu is laid out.
	BRect					Frame() const;
	bool					IsSelected() const;

	// Adds "when", "source" (this item) and "index" to the copy it sends.
	[[nodiscard]] virtual status_t	Invoke(BMessage* message = NULL);

protected:
	virtual void			GetContentSize(float* width, float* height);
	virtual void			DrawContent();
	virtual void			Draw();
	virtual void			Highlight(bool on);

private:
	friend class BMenu;
	friend class BSeparatorItem;
	friend class BPrivate::MenuPrivate;

	char*					fLabel;
	BMenu*					fMenu;
	BRect					fFrame;
	char					fShortcut;
	uint32					fModifiers;
	bool					fEnabled;
	bool					fMarked;
	bool					fSelected;
	// A separator has no label and cannot be chosen.
	bool					fSeparator;
};


// A line between groups of items.
class BSeparatorItem : public BMenuItem {
public:
							BSeparatorItem();
	virtual					~BSeparatorItem();

	virtual void			SetEnabled(bool enabled);

protected:
	virtual void			GetContentSize(float* width, float* height);
	virtual void			Draw();
};

#endif
