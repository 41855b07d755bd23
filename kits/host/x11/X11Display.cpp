// The X11 back end: one thread owns the connection and is the only one that
// calls Xlib. Window threads hand it work through a queue of commands and
// their pictures through a mailbox per window, and wake it through an
// eventfd that it polls together with the connection.

#include "host/Display.h"

#include <errno.h>
#include <locale.h>
#include <poll.h>
#include <signal.h>
#include <pthread.h>
#include <stdio.h>
#include <string.h>
#include <sys/eventfd.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <InterfaceDefs.h>
#include <Window.h>

namespace BPrivate {

namespace {

class X11Display;

// What the window threads and the display thread share for one window.
struct WindowRecord {
	std::mutex			lock;
	std::shared_ptr<HostWindowClient> client;	// NULL once the window went
	HostWindowSpec		spec;
	std::string			title;
	::Window			xid = 0;
	XIC					inputContext = NULL;

	// The mailbox: the newest picture and what changed in it.
	std::vector<uint32>	pixels;
	int32				width = 0;
	int32				height = 0;
	IntRect				dirty;

	// Kept by the display thread only.
	int32				lastX = 0;
	int32				lastY = 0;
	int32				lastWidth = 0;
	int32				lastHeight = 0;
	Time				lastClickTime = 0;
	uint32				lastClickButton = 0;
	int32				clicks = 0;
	bool				mapped = false;
};


class X11Window : public HostWindow {
public:
						X11Window(X11Display* display,
							std::shared_ptr<WindowRecord> record)
							: fDisplay(display), fRecord(record) {}
						~X11Window() override;

	void				SetTitle(const char* title) override;
	void				SetFrame(int32 x, int32 y, int32 width,
							int32 height) override;
	void				Show() override;
	void				Hide() override;
	void				Activate() override;
	void				Present(const PixelBuffer& buffer,
							const IntRect& rect) override;
	status_t			Sync() override;

private:
	X11Display*			fDisplay;
	std::shared_ptr<WindowRecord> fRecord;
};


class X11Display : public Display {
public:
						X11Display(::Display* display);

	const char*			Name() const override { return "x11"; }
	IntRect				ScreenFrame() override;
	bool				IsConnected() const override { return !fDead; }
	HostWindow*			CreateWindow(const HostWindowSpec& spec,
							std::shared_ptr<HostWindowClient> client) override;

	// From any thread: runs `command` on the display thread.
	// False when the display has gone and runs nothing any more.
	bool				Enqueue(std::function<void()> command);
	void				Wake();

	// On the display thread.
	void				CreateXWindow(const std::shared_ptr<WindowRecord>& r);
	void				DestroyXWindow(const std::shared_ptr<WindowRecord>& r);
	void				ApplyFlags(WindowRecord& record);
	void				PresentDirty(WindowRecord& record);
	bool				Alive() const { return !fDead; }
	::Display*			XDisplay() { return fDisplay; }
	void				LoseDisplay();

private:
	static int			_IOError(::Display* display);
	static void			_IOErrorExit(::Display* display, void* data);
	static int			_Error(::Display* display, XErrorEvent* event);

	void				_Loop();
	void				_Run();
	void				_RunCommands();
	void				_HandleEvent(XEvent& event);
	void				_Deliver(WindowRecord& record, const HostEvent& event);
	std::shared_ptr<WindowRecord> _Find(::Window xid);

	::Display*			fDisplay;
	int					fScreen;
	int					fWakeFd;
	std::atomic<bool>	fDead;
	std::atomic<bool>	fWoken;
	std::atomic<pthread_t> fThread;
	XIM					fInputMethod;
	GC					fGC;
	Visual*				fVisual;
	int					fDepth;
	Atom				fProtocols;
	Atom				fDeleteWindow;
	Atom				fWindowType;
	Atom				fTypeNormal;
	Atom				fTypeUtility;
	Atom				fMotifHints;
	Atom				fNetName;
	Atom				fUtf8String;
	Atom				fActiveWindow;
	int32				fScreenWidth;
	int32				fScreenHeight;

	std::mutex			fQueueLock;
	std::deque<std::function<void()>> fQueue;

	// Only the display thread touches these.
	std::map<::Window, std::shared_ptr<WindowRecord>> fWindows;
	std::vector<std::shared_ptr<WindowRecord>> fPresenting;
};


bigtime_t
now_micros()
{
	struct timespec ts;
	clock_gettime(CLOCK_MONOTONIC, &ts);
	return bigtime_t(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}


uint32
modifiers_from_state(unsigned int state)
{
	uint32 modifiers = 0;
	if (state & ShiftMask)
		modifiers |= B_SHIFT_KEY;
	if (state & ControlMask)
		modifiers |= B_CONTROL_KEY;
	if (state & Mod1Mask)
		modifiers |= B_COMMAND_KEY;
	if (state & LockMask)
		modifiers |= B_CAPS_LOCK;
	if (state & Mod2Mask)
		modifiers |= B_NUM_LOCK;
	return modifiers;
}


uint32
buttons_from_state(unsigned int state)
{
	uint32 buttons = 0;
	if (state & Button1Mask)
		buttons |= B_PRIMARY_MOUSE_BUTTON;
	if (state & Button3Mask)
		buttons |= B_SECONDARY_MOUSE_BUTTON;
	if (state & Button2Mask)
		buttons |= B_TERTIARY_MOUSE_BUTTON;
	return buttons;
}


uint32
button_bit(unsigned int button)
{
	switch (button) {
		case Button1: return B_PRIMARY_MOUSE_BUTTON;
		case Button2: return B_TERTIARY_MOUSE_BUTTON;
		case Button3: return B_SECONDARY_MOUSE_BUTTON;
		default: return 0;
	}
}


// The platform's one-byte codes for the keys that type no text.
char
special_key(KeySym sym)
{
	switch (sym) {
		case XK_BackSpace: return B_BACKSPACE;
		case XK_Return: case XK_KP_Enter: return B_RETURN;
		case XK_Tab: case XK_ISO_Left_Tab: return B_TAB;
		case XK_Escape: return B_ESCAPE;
		case XK_Left: case XK_KP_Left: return B_LEFT_ARROW;
		case XK_Right: case XK_KP_Right: return B_RIGHT_ARROW;
		case XK_Up: case XK_KP_Up: return B_UP_ARROW;
		case XK_Down: case XK_KP_Down: return B_DOWN_ARROW;
		case XK_Insert: return B_INSERT;
		case XK_Delete: case XK_KP_Delete: return B_DELETE;
		case XK_Home: return B_HOME;
		case XK_End: return B_END;
		case XK_Page_Up: return B_PAGE_UP;
		case XK_Page_Down: return B_PAGE_DOWN;
		default: return 0;
	}
}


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
		if (record->xid == 0)
			return;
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
X11Window::Activate()
{
	std::shared_ptr<WindowRecord> record = fRecord;
	X11Display* display = fDisplay;
	fDisplay->Enqueue([display, record] {
		if (record->xid == 0 || !record->mapped)
			return;
		XRaiseWindow(display->XDisplay(), record->xid);
		XSetInputFocus(display->XDisplay(), record->xid, RevertToParent,
			CurrentTime);
	});
}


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


X11Display::X11Display(::Display* display)
	:
	fDisplay(display),
	fScreen(DefaultScreen(display)),
	fWakeFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
	fDead(false),
	fWoken(false),
	fInputMethod(NULL)
{
	XSetIOErrorHandler(_IOError);
	XSetIOErrorExitHandler(fDisplay, _IOErrorExit, this);
	XSetErrorHandler(_Error);

	fVisual = DefaultVisual(fDisplay, fScreen);
	fDepth = DefaultDepth(fDisplay, fScreen);
	fGC = DefaultGC(fDisplay, fScreen);
	fScreenWidth = DisplayWidth(fDisplay, fScreen);
	fScreenHeight = DisplayHeight(fDisplay, fScreen);
	fProtocols = XInternAtom(fDisplay, "WM_PROTOCOLS", False);
	fDeleteWindow = XInternAtom(fDisplay, "WM_DELETE_WINDOW", False);
	fWindowType = XInternAtom(fDisplay, "_NET_WM_WINDOW_TYPE", False);
	fTypeNormal = XInternAtom(fDisplay, "_NET_WM_WINDOW_TYPE_NORMAL", False);
	fTypeUtility = XInternAtom(fDisplay, "_NET_WM_WINDOW_TYPE_UTILITY", False);
	fMotifHints = XInternAtom(fDisplay, "_MOTIF_WM_HINTS", False);
	fNetName = XInternAtom(fDisplay, "_NET_WM_NAME", False);
	fUtf8String = XInternAtom(fDisplay, "UTF8_STRING", False);
	fActiveWindow = XInternAtom(fDisplay, "_NET_ACTIVE_WINDOW", False);

	// Key text in UTF-8 whatever the locale, through an input method
	// that composes nothing. The input method keeps the locale it was
	// opened in; the process gets its own back.
	const char* current = setlocale(LC_CTYPE, NULL);
	std::string saved(current != NULL ? current : "C");
	if (setlocale(LC_CTYPE, "") == NULL || !XSupportsLocale())
		setlocale(LC_CTYPE, "C.UTF-8");
	XSetLocaleModifiers("@im=none");
	fInputMethod = XOpenIM(fDisplay, NULL, NULL, NULL);
	setlocale(LC_CTYPE, saved.c_str());

	fThread = pthread_t();
	std::thread([this] {
		// Writing to a connection that the server has closed raises
		// SIGPIPE in the writing thread, which would end the process.
		// Blocked here, the write fails and Xlib's I/O error handling
		// ends this thread instead.
		sigset_t pipe;
		sigemptyset(&pipe);
		sigaddset(&pipe, SIGPIPE);
		pthread_sigmask(SIG_BLOCK, &pipe, NULL);
		fThread = pthread_self();
		_Loop();
	}).detach();
}


IntRect
X11Display::ScreenFrame()
{
	return IntRect(0, 0, fScreenWidth - 1, fScreenHeight - 1);
}


HostWindow*
X11Display::CreateWindow(const HostWindowSpec& spec,
	std::shared_ptr<HostWindowClient> client)
{
	auto record = std::make_shared<WindowRecord>();
	record->client = client;
	record->spec = spec;
	record->title = spec.title != NULL ? spec.title : "";
	record->spec.title = NULL;
	Enqueue([this, record] { CreateXWindow(record); });
	return new X11Window(this, record);
}


bool
X11Display::Enqueue(std::function<void()> command)
{
	{
		std::lock_guard<std::mutex> guard(fQueueLock);
		if (fDead)
			return false;
		fQueue.push_back(std::move(command));
	}
	Wake();
	return true;
}


void
X11Display::Wake()
{
	if (fWoken.exchange(true))
		return;
	uint64_t one = 1;
	while (write(fWakeFd, &one, sizeof(one)) < 0 && errno == EINTR)
		;
}


void
X11Display::CreateXWindow(const std::shared_ptr<WindowRecord>& record)
{
	XSetWindowAttributes attributes;
	attributes.background_pixel = WhitePixel(fDisplay, fScreen);
	attributes.bit_gravity = NorthWestGravity;
	attributes.event_mask = ExposureMask | StructureNotifyMask | KeyPressMask
		| KeyReleaseMask | ButtonPressMask | ButtonReleaseMask
		| PointerMotionMask | FocusChangeMask | EnterWindowMask
		| LeaveWindowMask;
	HostWindowSpec& spec = record->spec;
	record->xid = XCreateWindow(fDisplay, RootWindow(fDisplay, fScreen),
		spec.x, spec.y, std::max(spec.width, 1), std::max(spec.height, 1), 0,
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
	Atom type = spec.look == B_FLOATING_WINDOW_LOOK ? fTypeUtility
		: fTypeNormal;
	XChangeProperty(fDisplay, record->xid, fWindowType, XA_ATOM, 32,
		PropModeReplace, (const unsigned char*)&type, 1);
	ApplyFlags(*record);

	if (fInputMethod != NULL) {
		record->inputContext = XCreateIC(fInputMethod, XNInputStyle,
			XIMPreeditNothing | XIMStatusNothing, XNClientWindow,
			record->xid, XNFocusWindow, record->xid, (char*)NULL);
	}
	fWindows[record->xid] = record;
}


void
X11Display::ApplyFlags(WindowRecord& record)
{
	HostWindowSpec& spec = record.spec;
	XSizeHints* hints = XAllocSizeHints();
	if (hints == NULL)
		return;
	hints->flags = PPosition | USPosition | PSize;
	hints->x = spec.x;
	hints->y = spec.y;
	hints->width = spec.width;
	hints->height = spec.height;
	if (spec.flags & (B_NOT_RESIZABLE | B_NOT_H_RESIZABLE | B_NOT_V_RESIZABLE)) {
		hints->flags |= PMinSize | PMaxSize;
		bool fixedWidth = spec.flags & (B_NOT_RESIZABLE | B_NOT_H_RESIZABLE);
		bool fixedHeight = spec.flags & (B_NOT_RESIZABLE | B_NOT_V_RESIZABLE);
		hints->min_width = fixedWidth ? spec.width : 1;
		hints->max_width = fixedWidth ? spec.width : 32767;
		hints->min_height = fixedHeight ? spec.height : 1;
		hints->max_height = fixedHeight ? spec.height : 32767;
	}
	XSetWMNormalHints(fDisplay, record.xid, hints);
	XFree(hints);

	// The functions a window manager offers in the window's frame.
	enum { kFunctionAll = 1, kFunctionResize = 2, kFunctionMove = 4,
		kFunctionMinimize = 8, kFunctionMaximize = 16, kFunctionClose = 32 };
	long motif[5] = {1, 0, 0, 0, 0};
	long functions = kFunctionResize | kFunctionMove | kFunctionMinimize
		| kFunctionMaximize | kFunctionClose;
	if (spec.flags & B_NOT_RESIZABLE)
		functions &= ~kFunctionResize;
	if (spec.flags & B_NOT_MOVABLE)
		functions &= ~kFunctionMove;
	if (spec.flags & B_NOT_MINIMIZABLE)
		functions &= ~kFunctionMinimize;
	if (spec.flags & B_NOT_ZOOMABLE)
		functions &= ~kFunctionMaximize;
	if (spec.flags & B_NOT_CLOSABLE)
		functions &= ~kFunctionClose;
	motif[1] = functions;
	XChangeProperty(fDisplay, record.xid, fMotifHints, fMotifHints, 32,
		PropModeReplace, (const unsigned char*)motif, 5);
}


void
X11Display::DestroyXWindow(const std::shared_ptr<WindowRecord>& record)
{
	if (record->xid == 0)
		return;
	if (record->inputContext != NULL)
		XDestroyIC(record->inputContext);
	XDestroyWindow(fDisplay, record->xid);
	fWindows.erase(record->xid);
	record->xid = 0;
}


void
X11Display::PresentDirty(WindowRecord& record)
{
	if (record.xid == 0)
		return;
	std::lock_guard<std::mutex> guard(record.lock);
	IntRect area = record.dirty
		& IntRect(0, 0, record.width - 1, record.height - 1);
	record.dirty = IntRect();
	if (!area.IsValid())
		return;
	XImage* image = XCreateImage(fDisplay, fVisual, fDepth, ZPixmap, 0,
		(char*)record.pixels.data(), record.width, record.height, 32,
		record.width * 4);
	if (image == NULL)
		return;
	image->byte_order = LSBFirst;
	XPutImage(fDisplay, record.xid, fGC, image, area.left, area.top,
		area.left, area.top, area.Width(), area.Height());
	// The pixels belong to the mailbox.
	image->data = NULL;
	XDestroyImage(image);
}


void
X11Display::LoseDisplay()
{
	if (fDead.exchange(true))
		return;
	std::vector<std::shared_ptr<HostWindowClient>> clients;
	for (auto& entry : fWindows) {
		std::lock_guard<std::mutex> guard(entry.second->lock);
		if (entry.second->client)
			clients.push_back(entry.second->client);
	}
	HostEvent event;
	event.kind = kHostDisplayLost;
	event.when = now_micros();
	for (auto& client : clients)
		client->HandleHostEvent(event);
	std::lock_guard<std::mutex> guard(fQueueLock);
	fQueue.clear();
}


int
X11Display::_IOError(::Display* display)
{
	fprintf(stderr, "the X display went away; windows are no longer shown\n");
	return 0;
}


void
X11Display::_IOErrorExit(::Display* display, void* data)
{
	// Instead of exiting the process, the display thread ends here: going
	// back into Xlib would go on with a connection that has gone. Its
	// stack unwinds to _Loop(), which tells the windows.
	X11Display* self = (X11Display*)data;
	self->fDead = true;
	if (pthread_equal(pthread_self(), self->fThread.load()))
		pthread_exit(NULL);
}


int
X11Display::_Error(::Display* display, XErrorEvent* event)
{
	// A request about a window that is already gone is harmless; anything
	// else is reported, and the process goes on.
	if (event->error_code != BadWindow) {
		char text[256];
		XGetErrorText(display, event->error_code, text, sizeof(text));
		fprintf(stderr, "X error: %s (request %d)\n", text,
			event->request_code);
	}
	return 0;
}


void
X11Display::_Loop()
{
	try {
		_Run();
	} catch (...) {
		// The thread's end from _IOErrorExit (a forced unwind), which has
		// to go on once the windows know.
		LoseDisplay();
		throw;
	}
	LoseDisplay();
}


void
X11Display::_Run()
{
	struct pollfd fds[2];
	fds[0].fd = fWakeFd;
	fds[0].events = POLLIN;
	fds[1].fd = ConnectionNumber(fDisplay);
	fds[1].events = POLLIN;
	while (!fDead) {
		XFlush(fDisplay);
		if (fDead)
			break;
		if (XPending(fDisplay) == 0 && !fDead) {
			int result = poll(fds, 2, -1);
			if (result < 0 && errno != EINTR)
				break;
		}
		if (fds[0].revents & POLLIN) {
			uint64_t count;
			while (read(fWakeFd, &count, sizeof(count)) < 0 && errno == EINTR)
				;
		}
		fWoken = false;
		_RunCommands();
		while (!fDead && XPending(fDisplay) > 0) {
			XEvent event;
			XNextEvent(fDisplay, &event);
			if (XFilterEvent(&event, None))
				continue;
			_HandleEvent(event);
		}
		if ((fds[1].revents & (POLLHUP | POLLERR)) != 0 && !fDead) {
			// Let Xlib notice the broken connection and report it.
			XSync(fDisplay, False);
		}
	}
}


void
X11Display::_RunCommands()
{
	std::deque<std::function<void()>> commands;
	{
		std::lock_guard<std::mutex> guard(fQueueLock);
		commands.swap(fQueue);
	}
	for (auto& command : commands) {
		if (fDead)
			break;
		command();
	}
}


std::shared_ptr<WindowRecord>
X11Display::_Find(::Window xid)
{
	auto found = fWindows.find(xid);
	if (found == fWindows.end())
		return nullptr;
	return found->second;
}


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
	if (xevent.type == MappingNotify) {
		XRefreshKeyboardMapping(&xevent.xmapping);
		return;
	}
	std::shared_ptr<WindowRecord> record = _Find(xevent.xany.window);
	if (!record)
		return;
	HostEvent event;
	event.when = now_micros();
	switch (xevent.type) {
		case Expose:
		{
			std::lock_guard<std::mutex> guard(record->lock);
			record->dirty = record->dirty | IntRect(xevent.xexpose.x,
				xevent.xexpose.y,
				xevent.xexpose.x + xevent.xexpose.width - 1,
				xevent.xexpose.y + xevent.xexpose.height - 1);
			break;
		}
		case MapNotify:
			record->mapped = true;
			break;
		case UnmapNotify:
			record->mapped = false;
			break;
		case ConfigureNotify:
		{
			int x = xevent.xconfigure.x;
			int y = xevent.xconfigure.y;
			if (!xevent.xconfigure.send_event) {
				::Window child;
				XTranslateCoordinates(fDisplay, record->xid,
					RootWindow(fDisplay, fScreen), 0, 0, &x, &y, &child);
			}
			int32 width = xevent.xconfigure.width;
			int32 height = xevent.xconfigure.height;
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
		case ButtonRelease:
		{
			XButtonEvent& b = xevent.xbutton;
			event.x = b.x;
			event.y = b.y;
			event.modifiers = modifiers_from_state(b.state);
			if (b.button == Button4 || b.button == Button5) {
				if (xevent.type == ButtonPress) {
					event.kind = kHostWheel;
					event.delta = b.button == Button4 ? -1 : 1;
					_Deliver(*record, event);
				}
				break;
			}
			uint32 bit = button_bit(b.button);
			uint32 held = buttons_from_state(b.state);
			if (xevent.type == ButtonPress) {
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
			event.x = xevent.xmotion.x;
			event.y = xevent.xmotion.y;
			event.buttons = buttons_from_state(xevent.xmotion.state);
			event.modifiers = modifiers_from_state(xevent.xmotion.state);
			_Deliver(*record, event);
			break;
		case KeyPress:
		case KeyRelease:
		{
			XKeyEvent& k = xevent.xkey;
			event.kind = xevent.type == KeyPress ? kHostKeyDown : kHostKeyUp;
			event.key = k.keycode;
			event.modifiers = modifiers_from_state(k.state);
			KeySym sym = NoSymbol;
			char text[sizeof(event.bytes)] = {0};
			int length = 0;
			if (xevent.type == KeyPress && record->inputContext != NULL) {
				Status status;
				length = Xutf8LookupString(record->inputContext, &k, text,
					sizeof(text) - 1, &sym, &status);
				if (status != XLookupChars && status != XLookupBoth)
					length = 0;
				if (status != XLookupKeySym && status != XLookupBoth)
					sym = XLookupKeysym(&k, 0);
			} else {
				length = XLookupString(&k, text, sizeof(text) - 1, &sym, NULL);
			}
			char special = special_key(sym);
			if (special != 0) {
				event.bytes[0] = special;
				event.bytes[1] = '\0';
			} else if (length > 0) {
				memcpy(event.bytes, text, std::min<int>(length,
					sizeof(event.bytes) - 1));
			} else
				break;
			_Deliver(*record, event);
			break;
		}
		default:
			break;
	}
	if (xevent.type == Expose)
		PresentDirty(*record);
}

}	// namespace


Display*
create_x11_display(const char* name)
{
	XInitThreads();
	::Display* display = XOpenDisplay(name);
	if (display == NULL)
		return NULL;
	return new X11Display(display);
}

}	// namespace BPrivate
