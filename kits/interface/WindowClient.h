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
	// `when` is the report's time; an older report than the newest one
	// taken changes nothing (a message handled late must not undo what
	// the display has reported since). -1 for a report without a time.
	void SetPointer(BPoint where, uint32 buttons, bigtime_t when = -1);
	// The frame the window knows it has, so that the display's report of
	// it is not taken for a change.
	void SetFrame(const IntRect& frame);
	void SetFlags(uint32 flags) { fFlags = flags; }

private:
	BMessenger fTarget;
	std::atomic<uint32> fFlags;
	std::mutex fLock;
	BPoint fPointer;
	uint32 fButtons;
	bigtime_t fPointerTime;
	IntRect fFrame;
};

} // namespace BPrivate

#endif
