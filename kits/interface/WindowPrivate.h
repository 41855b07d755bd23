#ifndef INTERFACE_WINDOW_PRIVATE_H
#define INTERFACE_WINDOW_PRIVATE_H

#include <SupportDefs.h>

class BRect;
class BWindow;

namespace BPrivate {

// Reaches what the platform keeps inside a window, for the desktop's
// scripting and for tests: its picture and its presentation.
class WindowPrivate {
public:
	// Draws the whole window (shown or hidden) and writes its pixels to a
	// PNG file. Locks the window itself.
	[[nodiscard]] static status_t SavePNG(BWindow* window, const char* path);
	// Draws what is invalid, presents it and waits until the display has
	// it. Locks the window itself; not from the window's own thread.
	[[nodiscard]] static status_t Flush(BWindow* window);
	// True when the window has nothing left to draw: no part of it is
	// invalid and no update is on its way. Locks the window itself.
	static bool IsAtRest(BWindow* window);
	// One pixel of the window's picture as 0x00RRGGBB, as last drawn.
	static uint32 PixelAt(BWindow* window, int32 x, int32 y);
	// A tray icon window's panel, in screen coordinates, and whether it
	// runs along a side of the screen. False when there is none.
	static bool GetPanel(BWindow* window, BRect* frame, bool* vertical);
	// "x11" or "offscreen".
	static const char* DisplayName();
	// False once the display has gone away.
	static bool DisplayConnected();
};

} // namespace BPrivate

#endif
