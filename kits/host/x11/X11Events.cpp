// Event translation: what the server reports about a window becomes a
// HostEvent in the window's terms, handed to its client on this thread.

#include "host/x11/X11Display.h"

#include <string.h>
#include <time.h>

#include <algorithm>

#include <X11/keysym.h>

namespace BPrivate {

// Each X event enters through _HandleEvent(), which lets the tray code see it first, looks up the
// window's record and fills a HostEvent for _Deliver(). The record carries what one event must
// remember for the next: the last frame, the click count and the picture's offset in its window.
// Expose takes another path: it reaches no client, but widens the record's dirty area and has
// PresentDirty() put the pixels again. The record's lock guards what window threads also touch,
// the dirty area and the client.
bigtime_t
now_micros()
{
	struct timespec ts;
	clock_gettime(CLOCK_MONOTONIC, &ts);
	// Widened before multiplying, so the product is computed in bigtime_t: 2 s and 5000999 ns give
	// 2005000.
	return bigtime_t(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}


namespace {

uint32
modifiers_from_state(unsigned int state)
{
	uint32 modifiers = 0;
	if (state & ShiftMask)
		modifiers |= kHostShiftKey;
	if (state & ControlMask)
		modifiers |= kHostControlKey;
	if (state & Mod1Mask)
		modifiers |= kHostAltKey;
	if (state & LockMask)
		modifiers |= kHostCapsLock;
	if (state & Mod2Mask)
		modifiers |= kHostNumLock;
	return modifiers;
}


// X numbers the middle button 2 and the right one 3, hence the crossed order.
uint32
buttons_from_state(unsigned int state)
{
	uint32 buttons = 0;
	if (state & Button1Mask)
		buttons |= kHostPrimaryButton;
	if (state & Button3Mask)
		buttons |= kHostSecondaryButton;
	if (state & Button2Mask)
		buttons |= kHostTertiaryButton;
	return buttons;
}


uint32
button_bit(unsigned int button)
{
	switch (button) {
		case Button1:
			return kHostPrimaryButton;
		case Button2:
			return kHostTertiaryButton;
		case Button3:
			return kHostSecondaryButton;
		default:
			// Zero leaves the held mask unchanged, whether it is added or removed.
			return 0;
	}
}


// The keys that type no text.
int32
special_key(KeySym sym)
{
	switch (sym) {
		case XK_BackSpace:
			return kHostBackspaceKey;
		case XK_Return:
		case XK_KP_Enter:
			return kHostReturnKey;
		case XK_Tab:
		case XK_ISO_Left_Tab:
			return kHostTabKey;
		case XK_Escape:
			return kHostEscapeKey;
		case XK_Left:
		case XK_KP_Left:
			return kHostLeftArrowKey;
		case XK_Right:
		case XK_KP_Right:
			return kHostRightArrowKey;
		case XK_Up:
		case XK_KP_Up:
			return kHostUpArrowKey;
		case XK_Down:
		case XK_KP_Down:
			return kHostDownArrowKey;
		case XK_Insert:
			return kHostInsertKey;
		case XK_Delete:
		case XK_KP_Delete:
			return kHostDeleteKey;
		case XK_Home:
			return kHostHomeKey;
		case XK_End:
			return kHostEndKey;
		case XK_Page_Up:
			return kHostPageUpKey;
		case XK_Page_Down:
			return kHostPageDownKey;
		default:
			return kHostNoSpecialKey;
	}
}

} // namespace


std::shared_ptr<WindowRecord>
X11Display::_Find(::Window xid)
{
	auto found = fWindows.find(xid);
	if (found == fWindows.end())
		return nullptr;
	return found->second;
}


// The client is called outside the lock, because its handler may call Present(), which takes the
// same non-recursive mutex. The copied pointer keeps the client alive through the call even if
// ~X11Window() resets the record's own meanwhile.
void
X11Display::_Deliver(WindowRecord& record, const HostEvent& event)
{
	std::shared_ptr<HostWindowClient> client;
	{
		std::lock_guard<std::mutex> guard(record.lock);
		client = record.client;
	}
	if (client)
		client->HandleHostEvent(event);
}


void
X11Display::_HandleEvent(XEvent& xevent)
{
	// Xlib caches the keyboard mapping; without the refresh, later key lookups would use the old
	// layout.
	if (xevent.type == MappingNotify) {
		XRefreshKeyboardMapping(&xevent.xmapping);
		return;
	}
	// This must see input events too, although it passes them on: it notes their time for
	// GrabForPopUp(). It consumes a tray icon's ConfigureNotify, so the case below handles other
	// windows.
	if (HandleTrayEvent(xevent))
		return;
	std::shared_ptr<WindowRecord> record = _Find(xevent.xany.window);
	if (!record)
		return;
	HostEvent event;
	event.when = now_micros();
	switch (xevent.type) {
		case Expose: {
			// In the picture's terms: a tray icon's sits centred in it.
			int32 x = xevent.xexpose.x - record->offsetX;
			int32 y = xevent.xexpose.y - record->offsetY;
			std::lock_guard<std::mutex> guard(record->lock);
			// IntRect's edges are inclusive: x 10 and width 5 cover 10 to 14.
			record->dirty = record->dirty
				| IntRect(x, y, x + xevent.xexpose.width - 1,
					y + xevent.xexpose.height - 1);
			break;
		}
		case MapNotify:
			// The server refuses a grab on a window that is not viewable, so a menu grabs here and
			// not in Show().
			record->mapped = true;
			if (record->spec.role == kHostMenuWindow)
				GrabForPopUp(*record);
			break;
		case UnmapNotify:
			record->mapped = false;
			break;
		case ConfigureNotify: {
			int x = xevent.xconfigure.x;
			int y = xevent.xconfigure.y;
			// A window manager's synthetic event already has root coordinates. A real one is
			// relative to the parent, perhaps a decoration frame: at (4, 24) in a frame at (100,
			// 100), the window is reported at (104, 124).
			if (!xevent.xconfigure.send_event) {
				::Window child;
				XTranslateCoordinates(fDisplay, record->xid,
					RootWindow(fDisplay, fScreen), 0, 0, &x, &y, &child);
			}
			int32 width = xevent.xconfigure.width;
			int32 height = xevent.xconfigure.height;
			// SetFrame() stores its values here beforehand, so the echo of a client's own request
			// is not reported back.
			if (x == record->lastX && y == record->lastY
				&& width == record->lastWidth && height == record->lastHeight)
				break;
			record->lastX = x;
			record->lastY = y;
			record->lastWidth = width;
			record->lastHeight = height;
			event.kind = kHostFrameChanged;
			event.x = x;
			event.y = y;
			event.width = width;
			event.height = height;
			_Deliver(*record, event);
			break;
		}
		case ClientMessage:
			if (xevent.xclient.message_type == fProtocols
				&& (Atom)xevent.xclient.data.l[0] == fDeleteWindow) {
				event.kind = kHostCloseRequested;
				_Deliver(*record, event);
			}
			break;
		case FocusIn:
		case FocusOut:
			if (record->inputContext != NULL) {
				if (xevent.type == FocusIn)
					XSetICFocus(record->inputContext);
				else
					XUnsetICFocus(record->inputContext);
			}
			event.kind = kHostActivated;
			event.active = xevent.type == FocusIn;
			_Deliver(*record, event);
			break;
		case ButtonPress:
		case ButtonRelease: {
			XButtonEvent& b = xevent.xbutton;
			// A tray icon's picture sits centred in the tray's size.
			event.x = b.x - record->offsetX;
			event.y = b.y - record->offsetY;
			event.modifiers = modifiers_from_state(b.state);
			// A wheel step arrives as a press and a release; only the press counts. Leaving here
			// also keeps scrolling out of the click count.
			if (b.button == Button4 || b.button == Button5) {
				if (xevent.type == ButtonPress) {
					event.kind = kHostWheel;
					event.delta = b.button == Button4 ? -1 : 1;
					_Deliver(*record, event);
				}
				break;
			}
			uint32 bit = button_bit(b.button);
			// X gives the state from just before the event: a press lacks its own button and a
			// release still has it, so the bit is added or removed below.
			uint32 held = buttons_from_state(b.state);
			if (xevent.type == ButtonPress) {
				// Server time in milliseconds, measured from the previous press: presses of one
				// button at 1000, 1400 and 2000 count 1, 2, 1.
				if (bit == record->lastClickButton
					&& b.time - record->lastClickTime < 500)
					record->clicks++;
				else
					record->clicks = 1;
				record->lastClickButton = bit;
				record->lastClickTime = b.time;
				event.kind = kHostMouseDown;
				event.buttons = held | bit;
				event.clicks = record->clicks;
			} else {
				event.kind = kHostMouseUp;
				event.buttons = held & ~bit;
			}
			_Deliver(*record, event);
			break;
		}
		case MotionNotify:
			event.kind = kHostMouseMoved;
			event.x = xevent.xmotion.x - record->offsetX;
			event.y = xevent.xmotion.y - record->offsetY;
			event.buttons = buttons_from_state(xevent.xmotion.state);
			event.modifiers = modifiers_from_state(xevent.xmotion.state);
			_Deliver(*record, event);
			break;
		case KeyPress:
		case KeyRelease: {
			XKeyEvent& k = xevent.xkey;
			event.kind = xevent.type == KeyPress ? kHostKeyDown : kHostKeyUp;
			event.key = k.keycode;
			event.modifiers = modifiers_from_state(k.state);
			KeySym sym = NoSymbol;
			char text[sizeof(event.bytes)] = {0};
			int length = 0;
			// Xutf8LookupString() is defined for presses only, so releases take the plain lookup.
			if (xevent.type == KeyPress && record->inputContext != NULL) {
				Status status;
				length = Xutf8LookupString(record->inputContext, &k, text,
					sizeof(text) - 1, &sym, &status);
				// The status says which results are valid. On overflow the length is the size
				// needed, not what was written, so it must not be used.
				if (status != XLookupChars && status != XLookupBoth)
					length = 0;
				if (status != XLookupKeySym && status != XLookupBoth)
					sym = XLookupKeysym(&k, 0);
			} else {
				length = XLookupString(&k, text, sizeof(text) - 1, &sym, NULL);
			}
			// A key that types no text goes by its code alone; a key that
			// gives neither is not reported.
			event.special = special_key(sym);
			if (event.special == kHostNoSpecialKey) {
				if (length <= 0)
					break;
				memcpy(event.bytes, text,
					std::min<int>(length, sizeof(event.bytes) - 1));
			}
			_Deliver(*record, event);
			break;
		}
		default:
			break;
	}
	// Done after the switch, when the Expose case has released the lock that PresentDirty() takes
	// itself.
	if (xevent.type == Expose)
		PresentDirty(*record);
}


} // namespace BPrivate
