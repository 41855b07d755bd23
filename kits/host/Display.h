#ifndef HOST_DISPLAY_H
#define HOST_DISPLAY_H

#include <functional>
#include <memory>

#include <SupportDefs.h>

#include "host/PixelBuffer.h"

namespace BPrivate {

// What the display reports about a window, in the window's terms: points
// are in the window's own pixel coordinates, sizes in pixels.
enum {
	kHostMouseDown,
	kHostMouseUp,
	kHostMouseMoved,
	kHostWheel,
	kHostKeyDown,
	kHostKeyUp,
	kHostCloseRequested,
	kHostFrameChanged,
	kHostActivated
};

// Modifier keys held, as the display reports them.
enum {
	kHostShiftKey = 0x01,
	kHostControlKey = 0x02,
	kHostAltKey = 0x04,
	kHostCapsLock = 0x08,
	kHostNumLock = 0x10
};

// Mouse buttons held.
enum {
	kHostPrimaryButton = 0x01,
	kHostSecondaryButton = 0x02,
	kHostTertiaryButton = 0x04
};

// The keys that type no text.
enum {
	kHostNoSpecialKey = 0,
	kHostBackspaceKey,
	kHostReturnKey,
	kHostTabKey,
	kHostEscapeKey,
	kHostLeftArrowKey,
	kHostRightArrowKey,
	kHostUpArrowKey,
	kHostDownArrowKey,
	kHostInsertKey,
	kHostDeleteKey,
	kHostHomeKey,
	kHostEndKey,
	kHostPageUpKey,
	kHostPageDownKey
};

struct HostEvent {
	int32 kind = 0;
	bigtime_t when = 0;
	int32 x = 0;	 // pointer, or the frame's left
	int32 y = 0;	 // pointer, or the frame's top
	int32 width = 0; // kHostFrameChanged: pixels
	int32 height = 0;
	uint32 buttons = 0;	  // kHost...Button bits
	uint32 modifiers = 0; // kHost...Key and lock bits
	int32 clicks = 0;
	int32 key = 0;					   // the host's key code
	int32 delta = 0;				   // kHostWheel: lines, down is positive
	bool active = false;			   // kHostActivated
	int32 special = kHostNoSpecialKey; // a key that types no text
	char bytes[16] = {0};			   // kHostKeyDown: the key's UTF-8 text
};

// Receives a window's events on the display's thread; it must not block.
class HostWindowClient {
public:
	virtual ~HostWindowClient() { }
	virtual void HandleHostEvent(const HostEvent& event) = 0;
};

// What the window manager is asked to offer for a window.
enum {
	kHostFixedWidth = 0x01,	 // size hints keep the width
	kHostFixedHeight = 0x02, // size hints keep the height
	kHostNoResize = 0x04,	 // the frame offers no resizing
	kHostNoMove = 0x08,
	kHostNoMinimize = 0x10,
	kHostNoMaximize = 0x20,
	kHostNoClose = 0x40
};

// What a window is for, beyond an ordinary one.
enum {
	kHostNormalWindow = 0,
	// A pop-up menu: no frame, above everything, placed exactly, holding
	// the pointer and the keyboard while it is shown.
	kHostMenuWindow,
	// An icon docked into the desktop's system tray, which maps it and
	// chooses its size; the picture is shown centred in it, and the
	// frame reported is the picture's place on the screen.
	kHostTrayIconWindow,
	// Drawn like any window but never shown.
	kHostHiddenWindow
};

struct HostWindowSpec {
	const char* title = "";
	int32 x = 0;
	int32 y = 0;
	int32 width = 1;
	int32 height = 1;
	bool utility = false; // a small tool window, not a main one
	uint32 flags = 0;	  // kHost... window flags
	int32 role = kHostNormalWindow;
};

// A window on the display. Every call returns at once; the display does
// the work on its own thread, in the order of the calls.
class HostWindow {
public:
	// No event reaches the client after the destructor has returned.
	virtual ~HostWindow() { }
	virtual void SetTitle(const char* title) = 0;
	virtual void SetFrame(int32 x, int32 y, int32 width, int32 height) = 0;
	virtual void Show() = 0;
	virtual void Hide() = 0;
	virtual void Activate() = 0;
	// A view that takes text has the focus: from now on key text comes in
	// UTF-8 whatever the locale. Windows without text input do without,
	// and so does the display that never has such a window.
	virtual void TakeTextInput() = 0;
	// Takes a copy of the rectangle of the window's picture for showing.
	virtual void Present(const PixelBuffer& buffer, const IntRect& rect) = 0;
	// Waits until everything asked so far has reached the screen; B_OK
	// also for a display that has gone away.
	[[nodiscard]] virtual status_t Sync() = 0;
	// A tray icon's panel: its frame on the screen and whether it runs
	// along a side of the screen (vertical) rather than the top or the
	// bottom. False for other windows, or before a tray holds the icon.
	virtual bool GetPanel(IntRect* /*frame*/, bool* /*vertical*/)
	{
		return false;
	}
};

class Display {
public:
	// The display of the process, chosen at first use: X11 when DISPLAY is
	// set and the server answers, offscreen otherwise. TL_DISPLAY=offscreen
	// chooses the offscreen one whatever DISPLAY says.
	static Display* Default();

	virtual ~Display() { }
	virtual const char* Name() const = 0;
	virtual IntRect ScreenFrame() = 0;
	// False once the display has gone away (the X server ended).
	virtual bool IsConnected() const = 0;
	virtual HostWindow* CreateWindow(const HostWindowSpec& spec,
		std::shared_ptr<HostWindowClient> client) = 0;

	// The desktop's system tray on this display (kHostTrayIconWindow):
	// whether one is there, and a call on the display's thread, which must
	// not block, each time one comes or goes. A display without trays
	// has none.
	virtual bool HasSystemTray() { return false; }
	virtual void
	SetSystemTrayListener(std::function<void(bool present)> /*listener*/)
	{
	}
	// A call, once, when the display goes away (at once when it has gone
	// already), on whatever thread notices; it must not block. A display
	// that cannot go away never calls it. An empty listener forgets it.
	virtual void SetLossListener(std::function<void()> /*listener*/) { }
};

// The back ends.
Display* create_x11_display(const char* name);
Display* create_offscreen_display();

} // namespace BPrivate

#endif
