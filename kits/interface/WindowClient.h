#ifndef INTERFACE_WINDOW_CLIENT_H
#define INTERFACE_WINDOW_CLIENT_H

#include <atomic>
#include <mutex>

#include <Messenger.h>
#include <Point.h>

#include "host/Display.h"

namespace BPrivate {

// Turns the display's events for one window into the platform's messages
// and posts them to the window. It lives as long as the display or the
// window needs it, and reaches the window only through a messenger.
class WindowClient : public HostWindowClient {
public:
	WindowClient(const BMessenger& target, uint32 flags, const IntRect& frame);

	void HandleHostEvent(const HostEvent& event) override;

	void GetPointer(BPoint* where, uint32* buttons);
	void SetPointer(BPoint where, uint32 buttons);
	// The frame the window knows it has, so that the display's report of
	// it is not taken for a change.
	void SetFrame(const IntRect& frame);
	void SetFlags(uint32 flags) { fFlags = flags; }
	bool DisplayLost() const { return fDisplayLost; }

private:
	BMessenger fTarget;
	std::atomic<uint32> fFlags;
	std::atomic<bool> fDisplayLost;
	std::mutex fLock;
	BPoint fPointer;
	uint32 fButtons;
	IntRect fFrame;
};

} // namespace BPrivate

#endif
