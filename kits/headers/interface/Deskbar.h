#ifndef _DESKBAR_H
#define _DESKBAR_H

#include <SupportDefs.h>

class BView;
struct entry_ref;

// The Deskbar of the user's session: a host process that shows items (views
// of add-ons) in the desktop's tray. Every call asks the running host;
// AddItem() starts one when none runs. An item's name is its view's name.
class BDeskbar {
public:
							BDeskbar();
							~BDeskbar();

	bool					IsRunning() const;

	bool					HasItem(int32 id) const;
	bool					HasItem(const char* name) const;
	uint32					CountItems() const;
	// `name` gets a copy of the item's name for the caller to free().
	[[nodiscard]] status_t	GetItemInfo(int32 id, const char** name) const;
	[[nodiscard]] status_t	GetItemInfo(const char* name, int32* id) const;

	// Loads the add-on, makes its view with instantiate_deskbar_item(),
	// archives it and shows the view rebuilt from the archive. B_OK, or
	// the reason: the add-on cannot be loaded (B_BAD_VALUE ...), it has no
	// instantiate_deskbar_item (B_NAME_NOT_FOUND), the view cannot be
	// archived or rebuilt (B_BAD_TYPE), an item of that name exists
	// (B_NAME_IN_USE).
	[[nodiscard]] status_t	AddItem(entry_ref* addOn, int32* id = NULL);
	// The view is archived here and rebuilt in the host from its archive,
	// whose "add_on" names the signature of the add-on that holds its class.
	[[nodiscard]] status_t	AddItem(BView* archivableView, int32* id = NULL);

	// The item goes at once; its view is destroyed soon after, in the host.
	[[nodiscard]] status_t	RemoveItem(int32 id);
	[[nodiscard]] status_t	RemoveItem(const char* name);
};

#endif
