// The desktop's system tray by the freedesktop XEmbed tray protocol, and
// pop-up menus that hold the pointer and the keyboard.
//
// A tray icon is created with the visual the tray's manager asks for and
// is never mapped by us: the manager reparents and maps it and gives it a
// size, in which the picture is shown centred. A manager that starts later
// or again announces itself with a MANAGER message on the root window; the
// icon docks again then. A manager that goes leaves the icon on the root
// window (its save-set), where it is unmapped.

#include "host/x11/X11Display.h"

#include <stdio.h>
#include <unistd.h>

#include <algorithm>

#include <X11/Xatom.h>

namespace BPrivate {

namespace {

const long kSystemTrayRequestDock = 0;
const long kXembedMapped = 1;
// A pointer grab races the implicit grab of the press that opened the
// menu: it is tried again for a short while.
const int kGrabTries = 50;
const useconds_t kGrabRetryDelay = 2000;


// Reads a property of one 32-bit value of `type`; false when the window
// has none, or has gone.
bool
read_property_32(::Display* display, ::Window window, Atom property, Atom type,
	unsigned long* value)
{
	Atom actualType;
	int format;
	unsigned long count;
	unsigned long after;
	unsigned char* data = NULL;
	bool found = XGetWindowProperty(display, window, property, 0, 1, False,
					 type, &actualType, &format, &count, &after, &data)
			== Success
		&& data != NULL && count == 1 && format == 32;
	if (found)
		*value = *(unsigned long*)data;
	if (data != NULL)
		XFree(data);
	return found;
}

} // namespace


void
X11Display::InitTray()
{
	char name[32];
	snprintf(name, sizeof(name), "_NET_SYSTEM_TRAY_S%d", fScreen);
	fTraySelection = XInternAtom(fDisplay, name, False);
	fTrayOpcode = XInternAtom(fDisplay, "_NET_SYSTEM_TRAY_OPCODE", False);
	fTrayVisual = XInternAtom(fDisplay, "_NET_SYSTEM_TRAY_VISUAL", False);
	fTrayOrientation = XInternAtom(fDisplay, "_NET_SYSTEM_TRAY_ORIENTATION",
		False);
	fManager = XInternAtom(fDisplay, "MANAGER", False);
	fXembedInfo = XInternAtom(fDisplay, "_XEMBED_INFO", False);
	fLastInputTime = CurrentTime;

	// The root window announces a manager that comes later.
	::Window root = RootWindow(fDisplay, fScreen);
	XWindowAttributes attributes;
	XGetWindowAttributes(fDisplay, root, &attributes);
	XSelectInput(fDisplay, root,
		attributes.your_event_mask | StructureNotifyMask);
	// Under a grab, so that the owner cannot go between the question and
	// the selection of its events.
	XGrabServer(fDisplay);
	::Window owner = XGetSelectionOwner(fDisplay, fTraySelection);
	if (owner != None)
		XSelectInput(fDisplay, owner, StructureNotifyMask);
	XUngrabServer(fDisplay);
	XFlush(fDisplay);
	fTrayOwner = owner;
}


bool
X11Display::HasSystemTray()
{
	return fTrayOwner.load() != None;
}


void
X11Display::SetSystemTrayListener(std::function<void(bool present)> listener)
{
	std::lock_guard<std::mutex> guard(fTrayListenerLock);
	fTrayListener = std::move(listener);
}


void
X11Display::CreateTrayIcon(const std::shared_ptr<WindowRecord>& record)
{
	HostWindowSpec& spec = record->spec;
	// The manager's visual: with a depth of 32 the icon has an alpha
	// channel and is transparent around the picture; else it takes the
	// tray's own background (ParentRelative), never a solid square.
	Visual* visual = fVisual;
	int depth = fDepth;
	::Window owner = fTrayOwner;
	unsigned long visualID;
	if (owner != None
		&& read_property_32(fDisplay, owner, fTrayVisual, XA_VISUALID,
			&visualID)) {
		XVisualInfo wanted;
		wanted.visualid = VisualID(visualID);
		int matches = 0;
		XVisualInfo* info = XGetVisualInfo(fDisplay, VisualIDMask, &wanted,
			&matches);
		if (info != NULL && matches > 0) {
			visual = info[0].visual;
			depth = info[0].depth;
		}
		if (info != NULL)
			XFree(info);
	}
	XSetWindowAttributes attributes;
	unsigned long mask = CWEventMask | CWBorderPixel;
	attributes.border_pixel = 0;
	attributes.event_mask = ExposureMask | StructureNotifyMask | ButtonPressMask
		| ButtonReleaseMask | PointerMotionMask | EnterWindowMask
		| LeaveWindowMask;
	record->colormap = None;
	if (depth == 32) {
		record->colormap = XCreateColormap(fDisplay,
			RootWindow(fDisplay, fScreen), visual, AllocNone);
		attributes.colormap = record->colormap;
		attributes.background_pixel = 0;
		mask |= CWColormap | CWBackPixel;
	} else {
		attributes.background_pixmap = ParentRelative;
		mask |= CWBackPixmap;
	}
	record->xid = XCreateWindow(fDisplay, RootWindow(fDisplay, fScreen), 0, 0,
		std::max(spec.width, 1), std::max(spec.height, 1), 0, depth,
		InputOutput, visual, mask, &attributes);
	record->visual = visual;
	record->depth = depth;
	record->gc = XCreateGC(fDisplay, record->xid, 0, NULL);
	record->offsetX = 0;
	record->offsetY = 0;
	record->lastWidth = spec.width;
	record->lastHeight = spec.height;

	// The size the icon asks for: a tray built on GTK's socket takes the
	// minimum of the size hints, else one pixel.
	XSizeHints* hints = XAllocSizeHints();
	if (hints != NULL) {
		hints->flags = PMinSize | PBaseSize;
		hints->min_width = hints->base_width = std::max(spec.width, 1);
		hints->min_height = hints->base_height = std::max(spec.height, 1);
		XSetWMNormalHints(fDisplay, record->xid, hints);
		XFree(hints);
	}
	long info[2] = {0, kXembedMapped};
	XChangeProperty(fDisplay, record->xid, fXembedInfo, fXembedInfo, 32,
		PropModeReplace, (const unsigned char*)info, 2);
	XStoreName(fDisplay, record->xid, record->title.c_str());
	XChangeProperty(fDisplay, record->xid, fNetName, fUtf8String, 8,
		PropModeReplace, (const unsigned char*)record->title.c_str(),
		record->title.size());
	XClassHint hint;
	hint.res_name = (char*)record->title.c_str();
	hint.res_class = (char*)record->title.c_str();
	XSetClassHint(fDisplay, record->xid, &hint);
	long pid = getpid();
	XChangeProperty(fDisplay, record->xid,
		XInternAtom(fDisplay, "_NET_WM_PID", False), XA_CARDINAL, 32,
		PropModeReplace, (const unsigned char*)&pid, 1);
	fWindows[record->xid] = record;
}


void
X11Display::DockTrayIcon(WindowRecord& record)
{
	record.dockWanted = true;
	::Window owner = fTrayOwner;
	if (owner == None || record.xid == 0)
		return;
	XEvent message = {};
	message.xclient.type = ClientMessage;
	message.xclient.window = owner;
	message.xclient.message_type = fTrayOpcode;
	message.xclient.format = 32;
	message.xclient.data.l[0] = CurrentTime;
	message.xclient.data.l[1] = kSystemTrayRequestDock;
	message.xclient.data.l[2] = record.xid;
	XSendEvent(fDisplay, owner, False, NoEventMask, &message);
	record.docked = true;
}


// The tray gave the icon a size, or the picture changed its own: the
// picture is centred anew and shown whole.
void
X11Display::TrayIconResized(WindowRecord& record)
{
	if (record.xid == 0)
		return;
	int32 offsetX = std::max<int32>(0,
		(record.lastWidth - record.spec.width) / 2);
	int32 offsetY = std::max<int32>(0,
		(record.lastHeight - record.spec.height) / 2);
	record.offsetX = offsetX;
	record.offsetY = offsetY;
	XClearWindow(fDisplay, record.xid);
	{
		std::lock_guard<std::mutex> guard(record.lock);
		record.dirty = IntRect(0, 0, record.width - 1, record.height - 1);
	}
	PresentTrayIcon(record);

	FindPanel(record);

	// The window's frame is the picture's place on the screen.
	int x = 0;
	int y = 0;
	::Window child;
	XTranslateCoordinates(fDisplay, record.xid, RootWindow(fDisplay, fScreen),
		offsetX, offsetY, &x, &y, &child);
	HostEvent event;
	event.kind = kHostFrameChanged;
	event.when = now_micros();
	event.x = x;
	event.y = y;
	event.width = record.spec.width;
	event.height = record.spec.height;
	_Deliver(record, event);
}


// The panel is the icon's ancestor just below the root; it runs along a
// side when the manager says so, or else when it is more than twice as
// tall as wide.
void
X11Display::FindPanel(WindowRecord& record)
{
	::Window root = RootWindow(fDisplay, fScreen);
	::Window window = record.xid;
	while (true) {
		::Window parent = None;
		::Window rootReturn;
		::Window* children = NULL;
		unsigned int count = 0;
		if (!XQueryTree(fDisplay, window, &rootReturn, &parent, &children,
				&count))
			return;
		if (children != NULL)
			XFree(children);
		if (parent == root || parent == None)
			break;
		window = parent;
	}
	if (window == record.xid)
		return;
	XWindowAttributes attributes;
	if (!XGetWindowAttributes(fDisplay, window, &attributes))
		return;
	bool vertical = attributes.height > 2 * attributes.width;
	::Window owner = fTrayOwner;
	unsigned long orientation;
	if (owner != None
		&& read_property_32(fDisplay, owner, fTrayOrientation, XA_CARDINAL,
			&orientation))
		vertical = orientation == 1;
	std::lock_guard<std::mutex> guard(record.lock);
	record.panel = IntRect(attributes.x, attributes.y,
		attributes.x + attributes.width - 1,
		attributes.y + attributes.height - 1);
	record.vertical = vertical;
}


bool
X11Window::GetPanel(IntRect* frame, bool* vertical)
{
	std::lock_guard<std::mutex> guard(fRecord->lock);
	if (fRecord->spec.role != kHostTrayIconWindow || !fRecord->panel.IsValid())
		return false;
	*frame = fRecord->panel;
	*vertical = fRecord->vertical;
	return true;
}


void
X11Display::PresentTrayIcon(WindowRecord& record)
{
	if (record.xid == 0)
		return;
	std::lock_guard<std::mutex> guard(record.lock);
	IntRect area = record.TakeDirty();
	if (!area.IsValid())
		return;
	// The changed part alone, opaque where the window has an alpha channel.
	int32 width = area.Width();
	int32 height = area.Height();
	std::vector<uint32> part(size_t(width) * height);
	uint32 alpha = record.depth == 32 ? 0xff000000 : 0;
	for (int32 y = 0; y < height; y++) {
		const uint32* from = record.pixels.data()
			+ size_t(area.top + y) * record.width + area.left;
		for (int32 x = 0; x < width; x++)
			part[size_t(y) * width + x] = from[x] | alpha;
	}
	XImage* image = XCreateImage(fDisplay, record.visual, record.depth, ZPixmap,
		0, (char*)part.data(), width, height, 32, width * 4);
	if (image == NULL)
		return;
	image->byte_order = LSBFirst;
	XPutImage(fDisplay, record.xid, record.gc, image, 0, 0,
		area.left + record.offsetX, area.top + record.offsetY, width, height);
	image->data = NULL;
	XDestroyImage(image);
}


void
X11Display::ReleaseTrayIcon(WindowRecord& record)
{
	if (record.gc != NULL) {
		XFreeGC(fDisplay, record.gc);
		record.gc = NULL;
	}
	if (record.colormap != None) {
		XFreeColormap(fDisplay, record.colormap);
		record.colormap = None;
	}
}


void
X11Display::MakePopUp(WindowRecord& record)
{
	XSetWindowAttributes attributes;
	attributes.override_redirect = True;
	attributes.save_under = True;
	XChangeWindowAttributes(fDisplay, record.xid,
		CWOverrideRedirect | CWSaveUnder, &attributes);
	Atom type = XInternAtom(fDisplay, "_NET_WM_WINDOW_TYPE_POPUP_MENU", False);
	XChangeProperty(fDisplay, record.xid, fWindowType, XA_ATOM, 32,
		PropModeReplace, (const unsigned char*)&type, 1);
}


// Once the menu is on the screen: every press and key goes to it, so that
// a click anywhere else closes it.
void
X11Display::GrabForPopUp(WindowRecord& record)
{
	Time time = fLastInputTime;
	int pointer = GrabNotViewable;
	for (int i = 0; i < kGrabTries; i++) {
		pointer = XGrabPointer(fDisplay, record.xid, False,
			ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
			GrabModeAsync, GrabModeAsync, None, None, time);
		if (pointer == GrabSuccess)
			break;
		if (pointer == GrabInvalidTime)
			time = CurrentTime;
		usleep(kGrabRetryDelay);
	}
	int keyboard = GrabNotViewable;
	for (int i = 0; i < kGrabTries; i++) {
		keyboard = XGrabKeyboard(fDisplay, record.xid, False, GrabModeAsync,
			GrabModeAsync, time);
		if (keyboard == GrabSuccess)
			break;
		if (keyboard == GrabInvalidTime)
			time = CurrentTime;
		usleep(kGrabRetryDelay);
	}
	if (pointer != GrabSuccess || keyboard != GrabSuccess) {
		fprintf(stderr, "a pop-up menu could not hold the %s (%d, %d)\n",
			pointer != GrabSuccess ? "pointer" : "keyboard", pointer, keyboard);
	}
	if (record.inputContext != NULL)
		XSetICFocus(record.inputContext);
}


bool
X11Display::HandleTrayEvent(XEvent& event)
{
	::Window root = RootWindow(fDisplay, fScreen);
	switch (event.type) {
		case ButtonPress:
		case ButtonRelease:
			fLastInputTime = event.xbutton.time;
			return false;
		case MotionNotify:
			fLastInputTime = event.xmotion.time;
			return false;
		case KeyPress:
		case KeyRelease:
			fLastInputTime = event.xkey.time;
			return false;
		case ClientMessage: {
			if (event.xclient.window != root
				|| event.xclient.message_type != fManager
				|| (Atom)event.xclient.data.l[1] != fTraySelection)
				return false;
			::Window owner = event.xclient.data.l[2];
			XSelectInput(fDisplay, owner, StructureNotifyMask);
			fTrayOwner = owner;
			// A manager that asks for another visual gets icons made anew.
			std::vector<std::shared_ptr<WindowRecord>> icons;
			for (auto& entry : fWindows) {
				if (entry.second->spec.role == kHostTrayIconWindow)
					icons.push_back(entry.second);
			}
			for (auto& icon : icons) {
				if (!icon->dockWanted)
					continue;
				fWindows.erase(icon->xid);
				ReleaseTrayIcon(*icon);
				XDestroyWindow(fDisplay, icon->xid);
				icon->xid = 0;
				icon->docked = false;
				CreateTrayIcon(icon);
				DockTrayIcon(*icon);
			}
			std::function<void(bool)> listener;
			{
				std::lock_guard<std::mutex> guard(fTrayListenerLock);
				listener = fTrayListener;
			}
			if (listener)
				listener(true);
			return true;
		}
		case DestroyNotify: {
			if (event.xdestroywindow.window != fTrayOwner.load()
				|| fTrayOwner.load() == None)
				return false;
			fTrayOwner = None;
			std::function<void(bool)> listener;
			{
				std::lock_guard<std::mutex> guard(fTrayListenerLock);
				listener = fTrayListener;
			}
			if (listener)
				listener(false);
			return true;
		}
		case ReparentNotify: {
			std::shared_ptr<WindowRecord> record = _Find(
				event.xreparent.window);
			if (!record || record->spec.role != kHostTrayIconWindow)
				return false;
			// Back on the root: the tray has gone; the icon waits, unmapped,
			// for the next one.
			if (event.xreparent.parent == root) {
				XUnmapWindow(fDisplay, record->xid);
				record->docked = false;
			} else
				TrayIconResized(*record);
			return true;
		}
		case ConfigureNotify: {
			std::shared_ptr<WindowRecord> record = _Find(
				event.xconfigure.window);
			if (!record || record->spec.role != kHostTrayIconWindow)
				return false;
			record->lastWidth = event.xconfigure.width;
			record->lastHeight = event.xconfigure.height;
			TrayIconResized(*record);
			return true;
		}
		default:
			return false;
	}
}

} // namespace BPrivate
