#ifndef INTERFACE_WINDOW_DATA_H
#define INTERFACE_WINDOW_DATA_H

#include <math.h>

#include <memory>

#include <Rect.h>

#include "host/Display.h"
#include "host/PixelBuffer.h"
#include "interface/WindowClient.h"

class BView;

namespace BPrivate {

// What a window keeps besides its public state: its picture, the parts of
// it waiting to be drawn and to be shown, and its presence on the display.
struct WindowData {
	PixelBuffer buffer;
	IntRect invalid;
	IntRect toPresent;
	IntRect updateClip;
	bool inUpdate = false;
	bool updatePosted = false;
	std::unique_ptr<HostWindow> host;
	std::shared_ptr<WindowClient> client;

	// The pulse runs while the window is shown, and is timed by the
	// window's port only while a shown view uses it, so that a window with
	// none waits for its messages with no timer.
	bool pulseRunning = false;
	bool pulseInUse = false;

	// The pointer as the mouse message being handled reports it, until a
	// hook's GetMouse() has taken it (a press handled late must not learn
	// of its own release).
	bool messagePointer = false;
	BPoint messageWhere;
	uint32 messageButtons = 0;

	void GetPointer(BPoint* where, uint32* buttons)
	{
		client->GetPointer(where, buttons);
	}
};

// Whether the view types text, and so needs the display's key text in
// UTF-8; other views take keys by their codes and plain characters.
bool takes_text(BView* view);

// The pixels a rectangle in window coordinates covers: the nearest whole
// coordinate on each side.
inline IntRect
to_pixels(BRect rect)
{
	return IntRect(int32(floorf(rect.left + 0.5f)),
		int32(floorf(rect.top + 0.5f)), int32(floorf(rect.right + 0.5f)),
		int32(floorf(rect.bottom + 0.5f)));
}

// The window's own message codes.
enum {
	kMsgUpdate = '_UPD',
	// A view's tool tip changed: for a window that shows it elsewhere.
	kMsgToolTipChanged = '_TTC'
};

} // namespace BPrivate

#endif
