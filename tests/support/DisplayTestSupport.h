#ifndef DISPLAY_TEST_SUPPORT_H
#define DISPLAY_TEST_SUPPORT_H

// What the window tests share: choosing the display before the kits first
// connect, a private X server that a test may stop, acting as the window
// manager and the user (xdotool), and screenshots read back as pixels.

#include <ctype.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <Looper.h>
#include <Message.h>
#include <Messenger.h>
#include <Window.h>

#include "ChildProcess.h"
#include "PrivateXServer.h"
#include "TemporaryFolder.h"
#include "TestEnvironment.h"
#include "interface/WindowPrivate.h"

namespace display_test {

// Held by a test that moves the pointer, types or looks at the screen, so
// that tests run in parallel take the shared display one at a time.
class DisplayLock {
public:
	DisplayLock()
	{
		const char* display = getenv("DISPLAY");
		std::string path = "/tmp/tl-display";
		for (const char* c = display != nullptr ? display : ""; *c; c++)
			path += isalnum((unsigned char)*c) ? *c : '_';
		path += ".lock";
		fFd = open(path.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0666);
		if (fFd >= 0)
			flock(fFd, LOCK_EX);
	}

	~DisplayLock()
	{
		if (fFd >= 0)
			close(fFd);
	}

private:
	int fFd = -1;
};


// Waits until the window has drawn and shown everything so far and has
// handled every message that reached it before this call.
inline void
settle(BWindow* window)
{
	// A window that has gone has nothing to flush and takes no message.
	(void)BPrivate::WindowPrivate::Flush(window);
	(void)BPrivate::WindowPrivate::Flush(window);
	BMessage reply;
	(void)BMessenger(window).SendMessage('ping', &reply);
	(void)BPrivate::WindowPrivate::Flush(window);
}


// Settles the window until the condition holds, a bounded number of times:
// events from outside (xdotool, a window manager) take their own way in.
template <typename Condition>
bool
eventually(BWindow* window, Condition condition, int tries = 250)
{
	for (int i = 0; i < tries; i++) {
		settle(window);
		if (condition())
			return true;
		usleep(20000);
	}
	return false;
}


inline std::string
window_id(const char* title, int tries = 250)
{
	// This process's own window: other tests may show the same title. A
	// window just shown may not have its title or process id on the server
	// yet: ask again for a while.
	std::string id;
	for (int i = 0; i < tries && id.empty(); i++) {
		if (i > 0)
			usleep(20000);
		id = run_command("xdotool search --pid " + std::to_string(getpid())
			+ " --name '^" + title + "$' 2>/dev/null | head -1");
		while (!id.empty() && (id.back() == '\n' || id.back() == ' '))
			id.pop_back();
	}
	return id;
}


// Sends a client message of the type named about the window `id`: to the
// window itself, or to the root window for the window manager to act on.
// A data word named by an atom is given as its name.
inline bool
send_client_message(const std::string& id, const char* type,
	const char* firstAtom, long second, bool toWindowManager)
{
	::Display* display = XOpenDisplay(nullptr);
	if (display == nullptr)
		return false;
	XEvent event;
	memset(&event, 0, sizeof(event));
	event.xclient.type = ClientMessage;
	event.xclient.window = strtoul(id.c_str(), nullptr, 10);
	event.xclient.message_type = XInternAtom(display, type, False);
	event.xclient.format = 32;
	if (firstAtom != nullptr)
		event.xclient.data.l[0] = XInternAtom(display, firstAtom, False);
	event.xclient.data.l[1] = second;
	if (toWindowManager) {
		XSendEvent(display, DefaultRootWindow(display), False,
			SubstructureRedirectMask | SubstructureNotifyMask, &event);
	} else
		XSendEvent(display, event.xclient.window, False, NoEventMask, &event);
	XSync(display, False);
	XCloseDisplay(display);
	return true;
}


// Asks a window to close as a window manager's close box does.
inline bool
send_delete_window(const std::string& id)
{
	return send_client_message(id, "WM_PROTOCOLS", "WM_DELETE_WINDOW",
		CurrentTime, false);
}


// Whether a window manager manages the display: it names its check window
// on the root window, and it maps a window that asks to be (it names its
// check window before it is done starting, and a window mapped in between
// may stay unmapped). Waits up to four seconds for each.
inline bool
wait_for_window_manager()
{
	::Display* display = XOpenDisplay(nullptr);
	if (display == nullptr)
		return false;
	Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
	bool managed = false;
	for (int i = 0; i < 200 && !managed; i++) {
		Atom type;
		int format;
		unsigned long items, remaining;
		unsigned char* data = nullptr;
		if (XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1,
				False, XA_WINDOW, &type, &format, &items, &remaining, &data)
				== Success
			&& data != nullptr) {
			managed = items == 1;
		}
		if (data != nullptr)
			XFree(data);
		if (!managed)
			usleep(20000);
	}
	// A probe mapped too early stays unmapped: a fresh one is tried until
	// the window manager maps it.
	bool mapped = false;
	for (int attempt = 0; managed && attempt < 40 && !mapped; attempt++) {
		::Window probe = XCreateSimpleWindow(display,
			DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
		XSelectInput(display, probe, StructureNotifyMask);
		XMapWindow(display, probe);
		XFlush(display);
		for (int i = 0; i < 5 && !mapped; i++) {
			usleep(20000);
			while (!mapped && XPending(display) > 0) {
				XEvent event;
				XNextEvent(display, &event);
				mapped = event.type == MapNotify && event.xmap.window == probe;
			}
		}
		XDestroyWindow(display, probe);
		XSync(display, False);
	}
	managed = managed && mapped;
	XCloseDisplay(display);
	return managed;
}


// Where the window's own pixels begin on the screen, as X says; false when
// there is no display.
inline bool
client_origin(const std::string& id, int* x, int* y)
{
	::Display* display = XOpenDisplay(nullptr);
	if (display == nullptr)
		return false;
	::Window child;
	XTranslateCoordinates(display, strtoul(id.c_str(), nullptr, 10),
		DefaultRootWindow(display), 0, 0, x, y, &child);
	XCloseDisplay(display);
	return true;
}


// The actions the window manager offers for the window
// (_NET_WM_ALLOWED_ACTIONS), by their atom names.
inline std::set<std::string>
allowed_actions(const std::string& id)
{
	std::set<std::string> actions;
	::Display* display = XOpenDisplay(nullptr);
	if (display == nullptr)
		return actions;
	Atom type;
	int format;
	unsigned long items, remaining;
	unsigned char* data = nullptr;
	if (XGetWindowProperty(display, strtoul(id.c_str(), nullptr, 10),
			XInternAtom(display, "_NET_WM_ALLOWED_ACTIONS", False), 0, 64,
			False, XA_ATOM, &type, &format, &items, &remaining, &data)
			== Success
		&& data != nullptr) {
		Atom* atoms = (Atom*)data;
		for (unsigned long i = 0; i < items; i++) {
			char* name = XGetAtomName(display, atoms[i]);
			actions.insert(name);
			XFree(name);
		}
	}
	if (data != nullptr)
		XFree(data);
	XCloseDisplay(display);
	return actions;
}


// Asks the window manager to close the window, as a pager or its own close
// button does (_NET_CLOSE_WINDOW, from a pager: source 2).
inline bool
send_net_close_window(const std::string& id)
{
	return send_client_message(id, "_NET_CLOSE_WINDOW", nullptr, 2, true);
}


// A screenshot of the whole screen, kept as a PNG file and read back as
// 0xRRGGBB pixels.
struct Screenshot {
	int width = 0;
	int height = 0;
	std::vector<uint32> pixels;

	uint32 At(int x, int y) const
	{
		if (x < 0 || y < 0 || x >= width || y >= height)
			return 0xffffffff;
		return pixels[size_t(y) * width + x];
	}

	// How many pixels of the rectangle (both edges in it) match.
	int
	Count(int left, int top, int right, int bottom, bool (*match)(uint32)) const
	{
		int count = 0;
		for (int y = top; y <= bottom; y++) {
			for (int x = left; x <= right; x++)
				count += match(At(x, y)) ? 1 : 0;
		}
		return count;
	}
};


inline bool
take_screenshot(const std::string& png, Screenshot* shot)
{
	int status;
	run_command("import -window root '" + png + "' 2>/dev/null", &status);
	if (status != 0)
		return false;
	std::string ppm = run_command(
		"/usr/bin/convert '" + png + "' ppm:- 2>/dev/null");
	// P6, width, height, maximum, then the raw bytes.
	int width, height, maximum, consumed = 0;
	if (sscanf(ppm.c_str(), "P6 %d %d %d%n", &width, &height, &maximum,
			&consumed)
			!= 3
		|| maximum != 255)
		return false;
	size_t offset = consumed + 1;
	if (ppm.size() < offset + size_t(width) * height * 3)
		return false;
	shot->width = width;
	shot->height = height;
	shot->pixels.resize(size_t(width) * height);
	const uint8* bytes = (const uint8*)ppm.data() + offset;
	for (size_t i = 0; i < shot->pixels.size(); i++) {
		shot->pixels[i] = bytes[i * 3] << 16 | bytes[i * 3 + 1] << 8
			| bytes[i * 3 + 2];
	}
	return true;
}

// Gives a keysym a keycode of its own for the life of the object. xdotool
// types a character that the keyboard map lacks by mapping it to a spare
// keycode only for the moment of the key press; a client that reads the
// map a little later finds it undone and loses the character. With the
// mapping in place beforehand, xdotool uses it as it stands.
class KeysymMapping {
public:
	// The keysym by its X name ("eacute"), so that tests need no X header.
	explicit KeysymMapping(const char* name)
	{
		fDisplay = XOpenDisplay(nullptr);
		if (fDisplay == nullptr)
			return;
		KeySym keysym = XStringToKeysym(name);
		if (keysym == NoSymbol)
			return;
		int first, last;
		XDisplayKeycodes(fDisplay, &first, &last);
		int perCode;
		KeySym* map = XGetKeyboardMapping(fDisplay, first, last - first + 1,
			&perCode);
		for (int code = last; code >= first && fCode == 0; code--) {
			bool spare = true;
			for (int i = 0; i < perCode; i++)
				spare = spare && map[(code - first) * perCode + i] == NoSymbol;
			if (spare)
				fCode = code;
		}
		XFree(map);
		if (fCode == 0)
			return;
		KeySym syms[2] = {keysym, keysym};
		XChangeKeyboardMapping(fDisplay, fCode, 2, syms, 1);
		XSync(fDisplay, False);
	}

	~KeysymMapping()
	{
		if (fDisplay == nullptr)
			return;
		if (fCode != 0) {
			KeySym none[2] = {NoSymbol, NoSymbol};
			XChangeKeyboardMapping(fDisplay, fCode, 2, none, 1);
			XSync(fDisplay, False);
		}
		XCloseDisplay(fDisplay);
	}

	bool IsMapped() const { return fCode != 0; }

private:
	::Display* fDisplay = nullptr;
	int fCode = 0;
};

} // namespace display_test

#endif
