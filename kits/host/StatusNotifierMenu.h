#ifndef HOST_STATUS_NOTIFIER_MENU_H
#define HOST_STATUS_NOTIFIER_MENU_H

// The tray item's menu on the bus, for the item (StatusNotifier.cpp). On
// the session bus thread only.

#include "host/StatusNotifierState.h"

namespace BPrivate {
namespace status_notifier {

// Where the item's "Menu" property points.
const char* const kMenuPath = "/MenuBar";

// Exports the state's entries on the state's connection; 0 with *error set
// when GDBus refuses.
guint export_menu(const StateRef& state, GError** error);
// Tells the host that the entries changed, so that it reads them again.
void announce_menu(ItemState& state, uint32 revision);

} // namespace status_notifier
} // namespace BPrivate

#endif
