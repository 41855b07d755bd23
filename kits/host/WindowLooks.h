#ifndef HOST_WINDOW_LOOKS_H
#define HOST_WINDOW_LOOKS_H

#include "host/Display.h"

namespace BPrivate {

// Window looks of the kits' own, beyond the platform's, that tell the
// display what a window is for (HostWindowSpec::role). They stay within
// the range of the platform's window_look values, which a window_look
// must be able to hold.
enum {
	// A pop-up menu: no frame, above everything, placed exactly, and
	// holding the pointer and the keyboard while it is shown.
	kMenuWindowLook = 25,
	// Docked into the desktop's system tray.
	kTrayIconWindowLook = 26,
	// Drawn but never shown: its pictures are read by its owner.
	kHiddenWindowLook = 27
};


// The role on the display of a window of this look.
inline int32
host_role_for_look(int32 look)
{
	switch (look) {
		case kMenuWindowLook:
			return kHostMenuWindow;
		case kTrayIconWindowLook:
			return kHostTrayIconWindow;
		case kHiddenWindowLook:
			return kHostHiddenWindow;
		default:
			return kHostNormalWindow;
	}
}

} // namespace BPrivate

#endif
