#ifndef HOST_WINDOW_LOOKS_H
#define HOST_WINDOW_LOOKS_H

#include <SupportDefs.h>

namespace BPrivate {

// Window looks of the kits' own, beyond the platform's, that tell the
// display what a window is for (HostWindowSpec::look). Their values stay
// within the range of the platform's window_look values, so that a
// window_look may hold them.
enum {
	// A pop-up menu: no frame, above everything, placed exactly, and
	// holding the pointer and the keyboard while it is shown.
	kMenuWindowLook = 30
};

}	// namespace BPrivate

#endif
