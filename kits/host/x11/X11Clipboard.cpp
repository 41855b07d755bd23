// The CLIPBOARD selection, on a connection of its own with a thread of its
// own, so that serving other programs' requests never waits for the
// windows' drawing, and the other way round.

#include "host/Clipboard.h"

#include <limits.h>
#include <pthread.h>
#include <string.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include <Errors.h>

#include "host/x11/X11Thread.h"


namespace BPrivate {

namespace {

// How long a paste waits for the program that holds the clipboard.
const auto kFetchTimeout = std::chrono::seconds(2);


// Hands text to other X programs and fetches theirs over one connection. SetText() and GetText()
// only queue work with fLoop; the Xlib calls after construction run on the clipboard's thread. A
// paste goes from GetText() through _HandleEvent() to _Received() and, for text, _ReadChunk(),
// which gathers it in fFetch until _FinishFetch() wakes the caller.
class X11Clipboard : public HostClipboard {
public:
	X11Clipboard(::Display* display);

	status_t SetText(const std::string& text) override;
	status_t GetText(std::string* text) override;

private:
	// A paste in progress, filled on the clipboard's thread.
	struct Fetch {
		// Set from the start of GetText() until its wait is over; _FinishFetch() does nothing
		// outside that time.
		bool active = false;
		bool done = false;
		status_t status = B_OK;
		std::string text;
	};

	static void _IOErrorExit(::Display* display, void* data);

	void _HandleEvent(XEvent& event);
	void _Serve(const XSelectionRequestEvent& request);
	void _Received(const XSelectionEvent& event);
	void _ReadChunk();
	void _FinishFetch(status_t status);

	::Display* fDisplay;
	::Window fWindow;
	ConnectionLoop fLoop;
	std::atomic<pthread_t> fThread;

	Atom fClipboard;
	Atom fTargets;
	Atom fUtf8;
	Atom fText;
	Atom fPlain;
	Atom fPlainUtf8;
	Atom fIncr;
	Atom fProperty;
	// The longest text that goes out in one property; _Serve() refuses a longer one.
	size_t fMaxPropertyBytes;

	// Used on the clipboard's thread only.
	std::string fOwned;
	bool fOwner;
	Atom fFetchTarget;
	bool fIncremental;

	// One paste at a time; its state is shared with the thread.
	std::mutex fFetchCall;
	// Guards fFetch, whereas fFetchCall is held for a whole GetText(), the wait included, so that
	// a second caller queues behind the first.
	std::mutex fFetchLock;
	std::condition_variable fFetchDone;
	Fetch fFetch;
};


X11Clipboard::X11Clipboard(::Display* display) :
	fDisplay(display),
	fLoop(display, 0),
	fThread(pthread_t()),
	fOwner(false),
	fFetchTarget(None),
	fIncremental(false)
{
	XSetIOErrorExitHandler(fDisplay, _IOErrorExit, this);
	fWindow = XCreateSimpleWindow(fDisplay, DefaultRootWindow(fDisplay), -10,
		-10, 1, 1, 0, 0, 0);
	// Without this mask no PropertyNotify would come, and an incremental transfer would stall
	// after its announcement.
	XSelectInput(fDisplay, fWindow, PropertyChangeMask);
	fClipboard = XInternAtom(fDisplay, "CLIPBOARD", False);
	fTargets = XInternAtom(fDisplay, "TARGETS", False);
	fUtf8 = XInternAtom(fDisplay, "UTF8_STRING", False);
	fText = XInternAtom(fDisplay, "TEXT", False);
	fPlain = XInternAtom(fDisplay, "text/plain", False);
	fPlainUtf8 = XInternAtom(fDisplay, "text/plain;charset=utf-8", False);
	fIncr = XInternAtom(fDisplay, "INCR", False);
	fProperty = XInternAtom(fDisplay, "_TL_CLIPBOARD", False);
	// The server counts requests in units of four bytes, and reports 0 here when it has no
	// extended requests. With 65535 units, the limit below is 65535 * 4 - 64 = 262076 bytes.
	long units = XExtendedMaxRequestSize(fDisplay);
	if (units == 0)
		units = XMaxRequestSize(fDisplay);
	// Room for the request's own header.
	fMaxPropertyBytes = size_t(units) * 4 - 64;
	XFlush(fDisplay);

	// Started last, since the thread uses the window, the atoms and the size limit as soon as
	// events or commands arrive.
	start_connection_thread(fThread,
		[this] { fLoop.Run([this](XEvent& event) { _HandleEvent(event); }); });
}


void
X11Clipboard::_IOErrorExit(::Display* /*display*/, void* data)
{
	X11Clipboard* self = (X11Clipboard*)data;
	// A paste that is waiting gets its error at once instead of sitting out the timeout. This has
	// to come before the thread is ended, as nothing after that call runs.
	self->_FinishFetch(B_ERROR);
	self->fLoop.SetDead();
	end_connection_thread(self->fThread);
}


status_t
X11Clipboard::SetText(const std::string& text)
{
	// The text is copied into the command, because the caller's string may be gone when the thread
	// gets to it. B_OK means that the work was queued, not that the selection is already owned.
	if (!fLoop.Enqueue([this, text] {
			fOwned = text;
			XSetSelectionOwner(fDisplay, fClipboard, fWindow, CurrentTime);
			// Asking back shows whether the server made the window the owner; fOwner then decides
			// both what _Serve() answers and where GetText() looks.
			fOwner = XGetSelectionOwner(fDisplay, fClipboard) == fWindow;
		})) {
		return B_ERROR;
	}
	return B_OK;
}


status_t
X11Clipboard::GetText(std::string* text)
{
	std::lock_guard<std::mutex> call(fFetchCall);
	{
		std::lock_guard<std::mutex> guard(fFetchLock);
		fFetch = Fetch();
		fFetch.active = true;
	}
	if (!fLoop.Enqueue([this] {
			// Our own text is taken straight from fOwned, with no request to the server.
			if (fOwner) {
				{
					std::lock_guard<std::mutex> guard(fFetchLock);
					fFetch.text = fOwned;
				}
				_FinishFetch(B_OK);
				return;
			}
			// Nobody holds the clipboard: the paste succeeds with an empty text.
			if (XGetSelectionOwner(fDisplay, fClipboard) == None) {
				_FinishFetch(B_OK);
				return;
			}
			fFetchTarget = fUtf8;
			fIncremental = false;
			// Removes what an earlier transfer may have left, so that it can't be taken for this
			// answer.
			XDeleteProperty(fDisplay, fWindow, fProperty);
			XConvertSelection(fDisplay, fClipboard, fUtf8, fProperty, fWindow,
				CurrentTime);
		})) {
		return B_ERROR;
	}
	std::unique_lock<std::mutex> guard(fFetchLock);
	// The wait releases fFetchLock, which the clipboard's thread needs to add text and to finish.
	bool done = fFetchDone.wait_for(guard, kFetchTimeout,
		[this] { return fFetch.done; });
	fFetch.active = false;
	if (!done)
		return B_TIMED_OUT;
	if (fFetch.status == B_OK)
		text->swap(fFetch.text);
	return fFetch.status;
}


void
X11Clipboard::_FinishFetch(status_t status)
{
	std::lock_guard<std::mutex> guard(fFetchLock);
	// The first result stands: a connection lost after the paste was done does not turn its status
	// into an error.
	if (!fFetch.active || fFetch.done)
		return;
	fFetch.status = status;
	fFetch.done = true;
	fFetchDone.notify_all();
}


void
X11Clipboard::_HandleEvent(XEvent& event)
{
	switch (event.type) {
		case SelectionRequest:
			_Serve(event.xselectionrequest);
			break;
		case SelectionClear:
			if (event.xselectionclear.selection == fClipboard) {
				fOwner = false;
				fOwned.clear();
			}
			break;
		case SelectionNotify:
			_Received(event.xselection);
			break;
		case PropertyNotify:
			// Deleting the property raises this event as well, so only new values count. The value
			// that announces the transfer arrives while fIncremental is still false and is left to
			// _Received().
			if (fIncremental && event.xproperty.atom == fProperty
				&& event.xproperty.state == PropertyNewValue) {
				_ReadChunk();
			}
			break;
		default:
			break;
	}
}


void
X11Clipboard::_Serve(const XSelectionRequestEvent& request)
{
	XEvent reply;
	memset(&reply, 0, sizeof(reply));
	reply.xselection.type = SelectionNotify;
	reply.xselection.display = request.display;
	reply.xselection.requestor = request.requestor;
	reply.xselection.selection = request.selection;
	reply.xselection.target = request.target;
	reply.xselection.time = request.time;
	// None tells the requestor that it was refused. It stays so when we are not the owner, the
	// target is unknown or the text is too long.
	reply.xselection.property = None;
	// Clients from before the conventions name no property.
	Atom property = request.property != None ? request.property
											 : request.target;

	if (request.selection == fClipboard && fOwner) {
		if (request.target == fTargets) {
			Atom targets[] = {fTargets, fUtf8, fText, fPlainUtf8, fPlain,
				XA_STRING};
			XChangeProperty(fDisplay, request.requestor, property, XA_ATOM, 32,
				PropModeReplace, (const unsigned char*)targets,
				sizeof(targets) / sizeof(targets[0]));
			reply.xselection.property = property;
		} else if ((request.target == fUtf8 || request.target == fText
					   || request.target == fPlainUtf8
					   || request.target == fPlain
					   || request.target == XA_STRING)
			&& fOwned.size() <= fMaxPropertyBytes) {
			std::string data = fOwned;
			// TEXT lets the owner choose the encoding, so the reply names the one really used.
			Atom type = request.target == fText ? fUtf8 : request.target;
			if (request.target == XA_STRING) {
				// Latin-1: what does not fit becomes a question mark.
				std::string latin1;
				// Only lead bytes 0xc2 and 0xc3 encode U+0080 to U+00FF. For 0xc3 0xa9 this gives
				// (3 << 6) | 0x29 = 0xe9; the three bytes 0xe2 0x82 0xac become a single question
				// mark.
				for (size_t i = 0; i < data.size();) {
					uint8 c = data[i];
					if (c < 0x80) {
						latin1 += char(c);
						i++;
					} else if ((c == 0xc2 || c == 0xc3)
						&& i + 1 < data.size()) {
						latin1 += char(
							((c & 0x03) << 6) | (data[i + 1] & 0x3f));
						i += 2;
					} else {
						latin1 += '?';
						i++;
						while (
							i < data.size() && (uint8(data[i]) & 0xc0) == 0x80)
							i++;
					}
				}
				data.swap(latin1);
			}
			XChangeProperty(fDisplay, request.requestor, property, type, 8,
				PropModeReplace, (const unsigned char*)data.data(),
				data.size());
			reply.xselection.property = property;
		}
	}
	XSendEvent(fDisplay, request.requestor, False, NoEventMask, &reply);
}


void
X11Clipboard::_Received(const XSelectionEvent& event)
{
	if (event.selection != fClipboard || event.requestor != fWindow)
		return;
	if (event.property == None) {
		// A program that has no UTF-8 may still have Latin-1.
		if (fFetchTarget == fUtf8) {
			fFetchTarget = XA_STRING;
			XConvertSelection(fDisplay, fClipboard, XA_STRING, fProperty,
				fWindow, CurrentTime);
			return;
		}
		// Latin-1 was refused too: the clipboard holds no text, which counts as an empty paste.
		_FinishFetch(B_OK);
		return;
	}
	Atom type;
	int format;
	unsigned long items, remaining;
	unsigned char* data = NULL;
	// A read of length zero learns the type and leaves the property in place, since an INCR
	// announcement and real text are handled differently.
	if (XGetWindowProperty(fDisplay, fWindow, fProperty, 0, 0, False,
			AnyPropertyType, &type, &format, &items, &remaining, &data)
		!= Success) {
		_FinishFetch(B_ERROR);
		return;
	}
	if (data != NULL)
		XFree(data);
	if (type == fIncr) {
		// Deleting the property asks for the first piece.
		fIncremental = true;
		XDeleteProperty(fDisplay, fWindow, fProperty);
		return;
	}
	_ReadChunk();
}


void
X11Clipboard::_ReadChunk()
{
	Atom type;
	int format;
	unsigned long items, remaining;
	unsigned char* data = NULL;
	// The length is in units of four bytes, hence the division. Passing True deletes the property
	// once it is read, which in an incremental transfer asks the owner for the next piece.
	if (XGetWindowProperty(fDisplay, fWindow, fProperty, 0, LONG_MAX / 4, True,
			AnyPropertyType, &type, &format, &items, &remaining, &data)
		!= Success) {
		fIncremental = false;
		_FinishFetch(B_ERROR);
		return;
	}
	std::string chunk;
	if (data != NULL && format == 8)
		chunk.assign((const char*)data, items);
	if (data != NULL)
		XFree(data);

	// Latin-1 widens to UTF-8 byte by byte, so a piece can be converted on its own: 0xe9 becomes
	// 0xc0 | 3 = 0xc3 and 0x80 | 0x29 = 0xa9.
	bool latin1 = type == XA_STRING;
	if (latin1) {
		std::string utf8;
		for (unsigned char c : chunk) {
			if (c < 0x80)
				utf8 += char(c);
			else {
				utf8 += char(0xc0 | (c >> 6));
				utf8 += char(0x80 | (c & 0x3f));
			}
		}
		chunk.swap(utf8);
	}
	{
		std::lock_guard<std::mutex> guard(fFetchLock);
		fFetch.text += chunk;
	}
	// A piece of nothing ends an incremental transfer.
	if (!fIncremental || items == 0) {
		fIncremental = false;
		_FinishFetch(B_OK);
	}
}

} // namespace


HostClipboard*
create_x11_clipboard(const char* displayName)
{
	::Display* display = XOpenDisplay(displayName);
	// No connection means no clipboard object; the caller has to check for NULL.
	if (display == NULL)
		return NULL;
	return new X11Clipboard(display);
}

} // namespace BPrivate
