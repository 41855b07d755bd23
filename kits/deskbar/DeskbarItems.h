#ifndef DESKBAR_ITEMS_H
#define DESKBAR_ITEMS_H

#include <string>
#include <vector>

#include <Errors.h>
#include <Message.h>

class BWindow;

namespace BPrivate {

class TrayPresenter;

// One item of the host: its view's archive and where its code lives.
struct DeskbarItem {
	int32 id = -1;
	std::string name;
	std::string addOnPath;
	BMessage archive;
	TrayPresenter* presenter = NULL;
	// Brought back from the items file when the host started.
	bool restored = false;
};

// What the scripting needs of the host's items, taken under the host's
// lock.
struct ItemView {
	int32 id;
	std::string name;
	std::string route;
	BWindow* window;
};

// The desktop's scripting over the items and every window of the process.
// Each answers the request's reply fields and a status.
[[nodiscard]] status_t
script_list(const std::vector<ItemView>& items, BMessage* reply);
[[nodiscard]] status_t script_dump(const std::vector<ItemView>& items,
	const char* target, BMessage* reply);
[[nodiscard]] status_t
script_click(const std::vector<ItemView>& items, const BMessage& request);
[[nodiscard]] status_t
script_type(const std::vector<ItemView>& items, const BMessage& request);
// An empty label closes the open menu without a choice. kNoOpenMenu when
// no menu opens within a few seconds.
const status_t kNoOpenMenu = B_ENTRY_NOT_FOUND;
[[nodiscard]] status_t script_choose_menu(const char* label);
[[nodiscard]] status_t script_save_png(const std::vector<ItemView>& items,
	const char* target, const char* scratchFolder, BMessage* reply);

} // namespace BPrivate

#endif
