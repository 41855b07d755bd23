// The connection to the X server: the display thread, which owns it, the
// queue through which the window threads hand it work, and what happens
// when the server goes away.

#include "host/x11/X11Display.h"
#include "host/x11/X11Thread.h"

#include <locale.h>
#include <stdio.h>

namespace BPrivate {

X11Display::X11Display(::Display* display) :
	fDisplay(display),
	fScreen(DefaultScreen(display)),
	fLoop(display,
		ConnectionLoop::kCoalesceWakeUps | ConnectionLoop::kStopOnceDead),
	fInputMethod(NULL),
	fInputMethodTried(false)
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
	InitTray();

	fThread = pthread_t();
	start_connection_thread(fThread, [this] { _Loop(); });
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
	return fLoop.Enqueue(std::move(command));
}


// Key text in UTF-8 whatever the locale, through an input method that
// composes nothing; tried once per display. The input method keeps the
// locale it was opened in; the process gets its own back.
void
X11Display::_OpenInputMethod()
{
	if (fInputMethodTried)
		return;
	fInputMethodTried = true;
	const char* current = setlocale(LC_CTYPE, NULL);
	std::string saved(current != NULL ? current : "C");
	if (setlocale(LC_CTYPE, "") == NULL || !XSupportsLocale())
		setlocale(LC_CTYPE, "C.UTF-8");
	XSetLocaleModifiers("@im=none");
	fInputMethod = XOpenIM(fDisplay, NULL, NULL, NULL);
	setlocale(LC_CTYPE, saved.c_str());
}


void
X11Display::LoseDisplay()
{
	// Already dead when the I/O error handler ended the thread; the commands
	// it left are dropped all the same.
	(void)fLoop.SetDead();
	fLoop.DropCommands();
	std::function<void()> listener;
	{
		std::lock_guard<std::mutex> guard(fLossListenerLock);
		listener.swap(fLossListener);
	}
	if (listener)
		listener();
}


void
X11Display::SetLossListener(std::function<void()> listener)
{
	{
		std::lock_guard<std::mutex> guard(fLossListenerLock);
		// The display is marked dead before its listener is taken: one
		// that comes later is told here.
		if (!fLoop.IsDead()) {
			fLossListener = std::move(listener);
			return;
		}
		fLossListener = nullptr;
	}
	if (listener)
		listener();
}


int
X11Display::_IOError(::Display* /*display*/)
{
	fprintf(stderr, "the X display went away; windows are no longer shown\n");
	return 0;
}


void
X11Display::_IOErrorExit(::Display* /*display*/, void* data)
{
	// Instead of exiting the process, the display thread ends here: going
	// back into Xlib would go on with a connection that has gone. Its
	// stack unwinds to _Loop(). The windows go on drawing into their own
	// pictures.
	X11Display* self = (X11Display*)data;
	self->fLoop.SetDead();
	end_connection_thread(self->fThread);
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
	auto handleEvent = [this](XEvent& event) {
		if (!XFilterEvent(&event, None))
			_HandleEvent(event);
	};
	try {
		fLoop.Run(handleEvent);
	} catch (...) {
		// The thread's end from _IOErrorExit (a forced unwind), which has
		// to go on once the queue is emptied.
		LoseDisplay();
		throw;
	}
	LoseDisplay();
}


Display*
create_x11_display(const char* name)
{
	XInitThreads();
	::Display* display = XOpenDisplay(name);
	if (display == NULL)
		return NULL;
	return new X11Display(display);
}

} // namespace BPrivate
