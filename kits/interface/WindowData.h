#ifndef INTERFACE_WINDOW_DATA_H
#define INTERFACE_WINDOW_DATA_H

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "host/Display.h"
#include "host/PixelBuffer.h"
#include "interface/WindowClient.h"

namespace BPrivate {

// What a window keeps besides its public state: its picture, the parts of
// it waiting to be drawn and to be shown, and its presence on the display.
struct WindowData {
	PixelBuffer			buffer;
	IntRect				invalid;
	IntRect				toPresent;
	IntRect				updateClip;
	bool				inUpdate = false;
	bool				updatePosted = false;
	std::unique_ptr<HostWindow> host;
	std::shared_ptr<WindowClient> client;

	std::thread			pulseThread;
	std::mutex			pulseLock;
	std::condition_variable pulseCondition;
	bool				pulseStop = false;

	void				GetPointer(BPoint* where, uint32* buttons)
							{ client->GetPointer(where, buttons); }
};

// The window's own message codes.
enum {
	kMsgUpdate = '_UPD'
};

}	// namespace BPrivate

#endif
