// Presentation: the windows on the server (created, configured, destroyed
// on the display thread) and their pictures. A window thread's Present()
// copies the changed part of its picture into the window's mailbox and
// queues PresentDirty(), which puts the mailbox's dirty part on the screen
// with XPutImage; an Expose from the server marks the part to put again.

#include "host/x11/X11Display.h"

#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>

#include <X11/Xatom.h>

namespace BPrivate {

X11Window::~X11Window()
{
	{
		std::lock_guard<std::mutex> guard(fRecord->lock);
		fRecord->client.reset();
	}
	std::shared_ptr<WindowRecord> record = fRecord;
	X11Display* display = fDisplay;
	fDisplay->Enqueue([display, record] { display->DestroyXWindow(record); });
}


void
X11Window::SetTitle(const char* title)
{
	std::string copy(title != NULL ? title : "");
	std::shared_ptr<WindowRecord> record = fRecord;
	X11Display* display = fDisplay;
	fDisplay->Enqueue([display, record, copy] {
		record->title = copy;
		if (record->xid == 0)
			return;
		::Display* x = display->XDisplay();
		XStoreName(x, record->xid, copy.c_str());
		XChangeProperty(x, record->xid, XInternAtom(x, "_NET_WM_NAME", False),
			XInternAtom(x, "UTF8_STRING", False), 8, PropModeReplace,
			(const unsigned char*)copy.c_str(), copy.size());
	});
}


void
X11Window::SetFrame(int32 x, int32 y, int32 width, int32 height)
{
	std::shared_ptr<WindowRecord> record = fRecord;
	X11Display* display = fDisplay;
	fDisplay->Enqueue([display, record, x, y, width, height] {
		record->spec.x = x;
		record->spec.y = y;
		record->spec.width = width;
		record->spec.height = height;
		if (record->xid == 0)
			return;
		// A tray icon's size is the tray's; the picture moves in it.
		if (record->spec.role == kHostTrayIconWindow) {
			display->TrayIconResized(*record);
			return;
		}
		record->lastX = x;
		record->lastY = y;
		record->lastWidth = width;
		record->lastHeight = height;
		display->ApplyFlags(*record);
		XMoveResizeWindow(display->XDisplay(), record->xid, x, y,
			std::max(width, 1), std::max(height, 1));
	});
}


void
X11Window::Show()
{
	std::shared_ptr<WindowRecord> record = fRecord;
	X11Display* display = fDisplay;
	fDisplay->Enqueue([display, record] {
		if (record->xid == 0 || record->spec.role == kHostHiddenWindow)
			return;
		// The tray maps its icons itself.
		if (record->spec.role == kHostTrayIconWindow) {
			display->DockTrayIcon(*record);
			return;
		}
		XMapRaised(display->XDisplay(), record->xid);
		// Without a window manager the window is placed where it was
		// asked; with one, ask again after mapping.
		XMoveWindow(display->XDisplay(), record->xid, record->spec.x,
			record->spec.y);
	});
}


void
X11Window::Hide()
{
	std::shared_ptr<WindowRecord> record = fRecord;
	X11Display* display = fDisplay;
	fDisplay->Enqueue([display, record] {
		if (record->xid != 0)
			XUnmapWindow(display->XDisplay(), record->xid);
	});
}


void
X11Window::TakeTextInput()
{
	std::shared_ptr<WindowRecord> record = fRecord;
	X11Display* display = fDisplay;
	fDisplay->Enqueue([display, record] { display->StartTextInput(*record); });
}


void
X11Window::Activate()
{
	std::shared_ptr<WindowRecord> record = fRecord;
	X11Display* display = fDisplay;
	fDisplay->Enqueue([display, record] {
		if (record->xid == 0)
			return;
		::Display* x = display->XDisplay();
		// A window manager raises, focuses and, when it was minimized,
		// restores a window asked for this way; without one, nobody
		// listens and the window does it itself.
		XEvent event;
		memset(&event, 0, sizeof(event));
		event.xclient.type = ClientMessage;
		event.xclient.window = record->xid;
		event.xclient.message_type = XInternAtom(x, "_NET_ACTIVE_WINDOW",
			False);
		event.xclient.format = 32;
		event.xclient.data.l[0] = 1; // from an application
		event.xclient.data.l[1] = CurrentTime;
		XSendEvent(x, DefaultRootWindow(x), False,
			SubstructureRedirectMask | SubstructureNotifyMask, &event);
		if (!record->mapped)
			return;
		XRaiseWindow(x, record->xid);
		XSetInputFocus(x, record->xid, RevertToParent, CurrentTime);
	});
}


// On the window's thread: copies the changed part into the mailbox and
// queues PresentDirty; a picture of a new size is taken whole.
void
X11Window::Present(const PixelBuffer& buffer, const IntRect& rect)
{
	IntRect area = rect & buffer.Bounds();
	{
		std::lock_guard<std::mutex> guard(fRecord->lock);
		WindowRecord& r = *fRecord;
		if (r.width != buffer.Width() || r.height != buffer.Height()) {
			r.width = buffer.Width();
			r.height = buffer.Height();
			r.pixels.assign(buffer.Bits(),
				buffer.Bits() + size_t(r.width) * r.height);
			r.dirty = buffer.Bounds();
		} else if (area.IsValid()) {
			for (int32 y = area.top; y <= area.bottom; y++) {
				const uint32* from = buffer.Bits() + size_t(y) * r.width;
				std::copy(from + area.left, from + area.right + 1,
					r.pixels.begin() + size_t(y) * r.width + area.left);
			}
			r.dirty = r.dirty | area;
		} else
			return;
	}
	std::shared_ptr<WindowRecord> record = fRecord;
	X11Display* display = fDisplay;
	fDisplay->Enqueue([display, record] { display->PresentDirty(*record); });
}


status_t
X11Window::Sync()
{
	struct Done {
		std::mutex lock;
		std::condition_variable condition;
		bool done = false;
	};
	auto done = std::make_shared<Done>();
	X11Display* display = fDisplay;
	bool queued = fDisplay->Enqueue([display, done] {
		if (display->Alive())
			XSync(display->XDisplay(), False);
		std::lock_guard<std::mutex> guard(done->lock);
		done->done = true;
		done->condition.notify_all();
	});
	if (!queued)
		return B_OK;
	std::unique_lock<std::mutex> guard(done->lock);
	// A display thread that has ended runs no more commands.
	if (!done->condition.wait_for(guard, std::chrono::seconds(10),
			[&] { return done->done; })) {
		return display->Alive() ? B_TIMED_OUT : B_OK;
	}
	return B_OK;
}


void
X11Display::CreateXWindow(const std::shared_ptr<WindowRecord>& record)
{
	if (record->spec.role == kHostTrayIconWindow) {
		CreateTrayIcon(record);
		return;
	}
	XSetWindowAttributes attributes;
	attributes.background_pixel = WhitePixel(fDisplay, fScreen);
	attributes.bit_gravity = NorthWestGravity;
	attributes.event_mask = ExposureMask | StructureNotifyMask | KeyPressMask
		| KeyReleaseMask | ButtonPressMask | ButtonReleaseMask
		| PointerMotionMask | FocusChangeMask | EnterWindowMask
		| LeaveWindowMask;
	HostWindowSpec& spec = record->spec;
	record->xid = XCreateWindow(fDisplay, RootWindow(fDisplay, fScreen), spec.x,
		spec.y, std::max(spec.width, 1), std::max(spec.height, 1), 0,
		CopyFromParent, InputOutput, CopyFromParent,
		CWBackPixel | CWBitGravity | CWEventMask, &attributes);
	record->lastX = spec.x;
	record->lastY = spec.y;
	record->lastWidth = spec.width;
	record->lastHeight = spec.height;

	XStoreName(fDisplay, record->xid, record->title.c_str());
	XChangeProperty(fDisplay, record->xid, fNetName, fUtf8String, 8,
		PropModeReplace, (const unsigned char*)record->title.c_str(),
		record->title.size());
	XSetWMProtocols(fDisplay, record->xid, &fDeleteWindow, 1);
	long pid = getpid();
	XChangeProperty(fDisplay, record->xid,
		XInternAtom(fDisplay, "_NET_WM_PID", False), XA_CARDINAL, 32,
		PropModeReplace, (const unsigned char*)&pid, 1);
	Atom type = spec.utility ? fTypeUtility : fTypeNormal;
	XChangeProperty(fDisplay, record->xid, fWindowType, XA_ATOM, 32,
		PropModeReplace, (const unsigned char*)&type, 1);
	ApplyFlags(*record);
	if (spec.role == kHostMenuWindow)
		MakePopUp(*record);

	fWindows[record->xid] = record;
}


void
X11Display::ApplyFlags(WindowRecord& record)
{
	HostWindowSpec& spec = record.spec;
	XSizeHints* hints = XAllocSizeHints();
	if (hints == NULL)
		return;
	// The frame is the window's content: a window manager puts its
	// decorations around it instead of moving it over.
	hints->flags = PPosition | USPosition | PSize | PWinGravity;
	hints->win_gravity = StaticGravity;
	hints->x = spec.x;
	hints->y = spec.y;
	hints->width = spec.width;
	hints->height = spec.height;
	if (spec.flags & (kHostFixedWidth | kHostFixedHeight)) {
		hints->flags |= PMinSize | PMaxSize;
		bool fixedWidth = spec.flags & kHostFixedWidth;
		bool fixedHeight = spec.flags & kHostFixedHeight;
		hints->min_width = fixedWidth ? spec.width : 1;
		hints->max_width = fixedWidth ? spec.width : 32767;
		hints->min_height = fixedHeight ? spec.height : 1;
		hints->max_height = fixedHeight ? spec.height : 32767;
	}
	XSetWMNormalHints(fDisplay, record.xid, hints);
	XFree(hints);

	// The functions a window manager offers in the window's frame.
	enum {
		kFunctionAll = 1,
		kFunctionResize = 2,
		kFunctionMove = 4,
		kFunctionMinimize = 8,
		kFunctionMaximize = 16,
		kFunctionClose = 32
	};
	long motif[5] = {1, 0, 0, 0, 0};
	long functions = kFunctionResize | kFunctionMove | kFunctionMinimize
		| kFunctionMaximize | kFunctionClose;
	if (spec.flags & kHostNoResize)
		functions &= ~kFunctionResize;
	if (spec.flags & kHostNoMove)
		functions &= ~kFunctionMove;
	if (spec.flags & kHostNoMinimize)
		functions &= ~kFunctionMinimize;
	if (spec.flags & kHostNoMaximize)
		functions &= ~kFunctionMaximize;
	if (spec.flags & kHostNoClose)
		functions &= ~kFunctionClose;
	motif[1] = functions;
	XChangeProperty(fDisplay, record.xid, fMotifHints, fMotifHints, 32,
		PropModeReplace, (const unsigned char*)motif, 5);
}


// On the display thread: the window's keys go through the input method
// from now on, the first window that asks opening it.
void
X11Display::StartTextInput(WindowRecord& record)
{
	if (record.xid == 0 || record.inputContext != NULL)
		return;
	_OpenInputMethod();
	if (fInputMethod == NULL)
		return;
	record.inputContext = XCreateIC(fInputMethod, XNInputStyle,
		XIMPreeditNothing | XIMStatusNothing, XNClientWindow, record.xid,
		XNFocusWindow, record.xid, (char*)NULL);
	// The focus may have come before the context.
	::Window focus;
	int revert;
	XGetInputFocus(fDisplay, &focus, &revert);
	if (record.inputContext != NULL && focus == record.xid)
		XSetICFocus(record.inputContext);
}


void
X11Display::DestroyXWindow(const std::shared_ptr<WindowRecord>& record)
{
	if (record->xid == 0)
		return;
	if (record->inputContext != NULL)
		XDestroyIC(record->inputContext);
	ReleaseTrayIcon(*record);
	XDestroyWindow(fDisplay, record->xid);
	fWindows.erase(record->xid);
	record->xid = 0;
}


// On the display thread: the last hop, the mailbox's dirty part to the
// server. Presents queued before it ran find nothing left to put.
void
X11Display::PresentDirty(WindowRecord& record)
{
	if (record.xid == 0)
		return;
	if (record.spec.role == kHostTrayIconWindow) {
		PresentTrayIcon(record);
		return;
	}
	std::lock_guard<std::mutex> guard(record.lock);
	IntRect area = record.TakeDirty();
	if (!area.IsValid())
		return;
	XImage* image = XCreateImage(fDisplay, fVisual, fDepth, ZPixmap, 0,
		(char*)record.pixels.data(), record.width, record.height, 32,
		record.width * 4);
	if (image == NULL)
		return;
	image->byte_order = LSBFirst;
	XPutImage(fDisplay, record.xid, fGC, image, area.left, area.top, area.left,
		area.top, area.Width(), area.Height());
	// The pixels belong to the mailbox.
	image->data = NULL;
	XDestroyImage(image);
}


} // namespace BPrivate
