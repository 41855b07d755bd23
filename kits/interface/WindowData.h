#ifndef INTERFACE_WINDOW_DATA_H
#define INTERFACE_WINDOW_DATA_H

#include <math.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include <Rect.h>

#include "host/Display.h"
#include "host/PixelBuffer.h"
#include "interface/WindowClient.h"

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

	std::thread pulseThread;
	std::mutex pulseLock;
	std::condition_variable pulseCondition;
	bool pulseStop = false;

	void GetPointer(BPoint* where, uint32* buttons)
	{
		client->GetPointer(where, buttons);
	}
};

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
	kMsgUpdate = '_UPD'
};

} // namespace BPrivate

#endif
