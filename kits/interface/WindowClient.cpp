// Turns the display's events for a window into the platform's messages:
// the host's buttons, modifier keys and keys become the platform's codes
// here, so that nothing above this file sees the host's.

#include "interface/WindowClient.h"

#include <InterfaceDefs.h>
#include <Message.h>
#include <Window.h>

namespace BPrivate {

namespace {

uint32
platform_buttons(uint32 hostButtons)
{
	uint32 buttons = 0;
	if (hostButtons & kHostPrimaryButton)
		buttons |= B_PRIMARY_MOUSE_BUTTON;
	if (hostButtons & kHostSecondaryButton)
		buttons |= B_SECONDARY_MOUSE_BUTTON;
	if (hostButtons & kHostTertiaryButton)
		buttons |= B_TERTIARY_MOUSE_BUTTON;
	return buttons;
}


uint32
platform_modifiers(uint32 hostModifiers)
{
	uint32 modifiers = 0;
	if (hostModifiers & kHostShiftKey)
		modifiers |= B_SHIFT_KEY;
	if (hostModifiers & kHostControlKey)
		modifiers |= B_CONTROL_KEY;
	if (hostModifiers & kHostAltKey)
		modifiers |= B_COMMAND_KEY;
	if (hostModifiers & kHostCapsLock)
		modifiers |= B_CAPS_LOCK;
	if (hostModifiers & kHostNumLock)
		modifiers |= B_NUM_LOCK;
	return modifiers;
}


// The platform's one-byte codes for the keys that type no text.
char
special_key_byte(int32 special)
{
	switch (special) {
		case kHostBackspaceKey:
			return B_BACKSPACE;
		case kHostReturnKey:
			return B_RETURN;
		case kHostTabKey:
			return B_TAB;
		case kHostEscapeKey:
			return B_ESCAPE;
		case kHostLeftArrowKey:
			return B_LEFT_ARROW;
		case kHostRightArrowKey:
			return B_RIGHT_ARROW;
		case kHostUpArrowKey:
			return B_UP_ARROW;
		case kHostDownArrowKey:
			return B_DOWN_ARROW;
		case kHostInsertKey:
			return B_INSERT;
		case kHostDeleteKey:
			return B_DELETE;
		case kHostHomeKey:
			return B_HOME;
		case kHostEndKey:
			return B_END;
		case kHostPageUpKey:
			return B_PAGE_UP;
		case kHostPageDownKey:
			return B_PAGE_DOWN;
		default:
			return 0;
	}
}

} // namespace


WindowClient::WindowClient(const BMessenger& target, uint32 flags,
	const IntRect& frame) :
	fTarget(target),
	fFlags(flags),
	fButtons(0),
	fPointerTime(-1),
	fFrame(frame)
{
}


void
WindowClient::GetPointer(BPoint* where, uint32* buttons)
{
	std::lock_guard<std::mutex> guard(fLock);
	*where = fPointer;
	*buttons = fButtons;
}


void
WindowClient::SetPointer(BPoint where, uint32 buttons, bigtime_t when)
{
	std::lock_guard<std::mutex> guard(fLock);
	if (when >= 0 && when <= fPointerTime)
		return;
	fPointer = where;
	fButtons = buttons;
	if (when >= 0)
		fPointerTime = when;
}


void
WindowClient::SetFrame(const IntRect& frame)
{
	std::lock_guard<std::mutex> guard(fLock);
	fFrame = frame;
}


void
WindowClient::HandleHostEvent(const HostEvent& event)
{
	// Pointer motion may be dropped when the window's port is full, as the
	// next motion says where the pointer is; other events wait a moment.
	const bigtime_t kWait = 50000;
	BMessage message;
	bigtime_t timeout = kWait;
	switch (event.kind) {
		case kHostMouseDown:
		case kHostMouseUp:
		case kHostMouseMoved: {
			uint32 buttons = platform_buttons(event.buttons);
			SetPointer(BPoint(event.x, event.y), buttons, event.when);
			message.what = event.kind == kHostMouseDown ? B_MOUSE_DOWN
				: event.kind == kHostMouseUp			? B_MOUSE_UP
														: B_MOUSE_MOVED;
			// Fresh messages take any field; a window that is gone or too busy
			// misses the event.
			(void)message.AddInt64("when", event.when);
			(void)message.AddPoint("where", BPoint(event.x, event.y));
			(void)message.AddInt32("buttons", buttons);
			(void)message.AddInt32("modifiers",
				platform_modifiers(event.modifiers));
			if (event.kind == kHostMouseDown)
				(void)message.AddInt32("clicks", event.clicks);
			if (event.kind == kHostMouseMoved)
				timeout = 0;
			break;
		}
		case kHostWheel:
			message.what = B_MOUSE_WHEEL_CHANGED;
			(void)message.AddInt64("when", event.when);
			(void)message.AddFloat("be:wheel_delta_x", 0.0f);
			(void)message.AddFloat("be:wheel_delta_y", float(event.delta));
			break;
		case kHostKeyDown:
		case kHostKeyUp: {
			message.what = event.kind == kHostKeyDown ? B_KEY_DOWN : B_KEY_UP;
			(void)message.AddInt64("when", event.when);
			(void)message.AddInt32("modifiers",
				platform_modifiers(event.modifiers));
			(void)message.AddInt32("key", event.key);
			char special[2] = {special_key_byte(event.special), '\0'};
			const char* bytes = special[0] != 0 ? special : event.bytes;
			// With Control held a letter types its control character; the
			// raw character stays the letter, so that shortcuts can tell
			// Control+A from Home.
			int32 raw = (uint8)bytes[0];
			if (special[0] == 0 && (event.modifiers & kHostControlKey) != 0
				&& raw >= 1 && raw <= 26) {
				raw += 'a' - 1;
			}
			(void)message.AddInt32("raw_char", raw);
			for (int i = 0; bytes[i] != '\0'; i++)
				(void)message.AddInt8("byte", bytes[i]);
			(void)message.AddString("bytes", bytes);
			break;
		}
		case kHostCloseRequested:
			if (fFlags & B_NOT_CLOSABLE)
				return;
			message.what = B_QUIT_REQUESTED;
			break;
		case kHostFrameChanged: {
			IntRect frame(event.x, event.y, event.x + event.width - 1,
				event.y + event.height - 1);
			IntRect old;
			{
				std::lock_guard<std::mutex> guard(fLock);
				old = fFrame;
				fFrame = frame;
			}
			if (frame.Width() != old.Width()
				|| frame.Height() != old.Height()) {
				BMessage resized(B_WINDOW_RESIZED);
				(void)resized.AddInt64("when", event.when);
				(void)resized.AddFloat("width", frame.Width() - 1);
				(void)resized.AddFloat("height", frame.Height() - 1);
				(void)fTarget.SendMessage(&resized, (BHandler*)NULL, kWait);
			}
			if (frame.left == old.left && frame.top == old.top)
				return;
			message.what = B_WINDOW_MOVED;
			(void)message.AddInt64("when", event.when);
			(void)message.AddPoint("where", BPoint(frame.left, frame.top));
			break;
		}
		case kHostActivated:
			message.what = B_WINDOW_ACTIVATED;
			(void)message.AddInt64("when", event.when);
			(void)message.AddBool("active", event.active);
			break;
		default:
			return;
	}
	(void)fTarget.SendMessage(&message, (BHandler*)NULL, timeout);
}


} // namespace BPrivate
