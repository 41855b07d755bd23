#ifndef HOST_X11_DISPLAY_H
#define HOST_X11_DISPLAY_H

// The X11 back end: one thread owns the connection and is the only one that
// calls Xlib. Window threads hand it work through a queue of commands and
// their pictures through a mailbox per window, and wake it through an
// eventfd that it polls together with the connection.
//
//   X11Display.cpp       the connection, its thread and what happens when
//                        the server goes away
//   X11Thread.cpp        the thread's loop and its command queue, shared
//                        with the clipboard's connection
//   X11Events.cpp        X events turned into HostEvents for the windows
//   X11Presentation.cpp  windows on the server and their pictures
//   X11Tray.cpp          the system tray's icons (XEmbed) and pop-up menus

#include <pthread.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "host/Display.h"
#include "host/x11/X11Thread.h"

namespace BPrivate {

class X11Display;

// What the window threads and the display thread share for one window.
struct WindowRecord {
	std::mutex lock;
	std::shared_ptr<HostWindowClient> client; // NULL once the window went
	HostWindowSpec spec;
	std::string title;
	::Window xid = 0;
	XIC inputContext = NULL;

	// The mailbox: the newest picture and what changed in it.
	std::vector<uint32> pixels;
	int32 width = 0;
	int32 height = 0;
	IntRect dirty;
	// What changed, within the picture, taken out of the mailbox. With the
	// lock held.
	IntRect TakeDirty()
	{
		IntRect area = dirty & IntRect(0, 0, width - 1, height - 1);
		dirty = IntRect();
		return area;
	}

	// Kept by the display thread only.
	int32 lastX = 0;
	int32 lastY = 0;
	int32 lastWidth = 0;
	int32 lastHeight = 0;
	Time lastClickTime = 0;
	uint32 lastClickButton = 0;
	int32 clicks = 0;
	bool mapped = false;

	// A tray icon (kHostTrayIconWindow): its own visual, where the picture
	// sits in the size the tray gave, and whether a tray holds it.
	Visual* visual = NULL;
	int depth = 0;
	Colormap colormap = None;
	GC gc = NULL;
	int32 offsetX = 0;
	int32 offsetY = 0;
	bool dockWanted = false;
	bool docked = false;
	// The panel that holds the icon, guarded by the lock.
	IntRect panel;
	bool vertical = false;
};


class X11Window : public HostWindow {
public:
	X11Window(X11Display* display, std::shared_ptr<WindowRecord> record) :
		fDisplay(display),
		fRecord(record)
	{
	}
	~X11Window() override;

	void SetTitle(const char* title) override;
	void SetFrame(int32 x, int32 y, int32 width, int32 height) override;
	void Show() override;
	void Hide() override;
	void Activate() override;
	void TakeTextInput() override;
	void Present(const PixelBuffer& buffer, const IntRect& rect) override;
	[[nodiscard]] status_t Sync() override;
	bool GetPanel(IntRect* frame, bool* vertical) override;

private:
	X11Display* fDisplay;
	std::shared_ptr<WindowRecord> fRecord;
};


class X11Display : public Display {
public:
	X11Display(::Display* display);

	const char* Name() const override { return "x11"; }
	IntRect ScreenFrame() override;
	bool IsConnected() const override { return !fLoop.IsDead(); }
	HostWindow* CreateWindow(const HostWindowSpec& spec,
		std::shared_ptr<HostWindowClient> client) override;
	bool HasSystemTray() override;
	void
	SetSystemTrayListener(std::function<void(bool present)> listener) override;
	void SetLossListener(std::function<void()> listener) override;

	// From any thread: runs `command` on the display thread.
	// False when the display has gone and runs nothing any more.
	bool Enqueue(std::function<void()> command);

	// On the display thread.
	void CreateXWindow(const std::shared_ptr<WindowRecord>& r);
	void DestroyXWindow(const std::shared_ptr<WindowRecord>& r);
	void ApplyFlags(WindowRecord& record);
	void PresentDirty(WindowRecord& record);
	void StartTextInput(WindowRecord& record);
	bool Alive() const { return !fLoop.IsDead(); }
	::Display* XDisplay() { return fDisplay; }
	void LoseDisplay();

	// On the display thread, the tray and the menus (X11Tray.cpp).
	void InitTray();
	void CreateTrayIcon(const std::shared_ptr<WindowRecord>& r);
	void DockTrayIcon(WindowRecord& record);
	void TrayIconResized(WindowRecord& record);
	void FindPanel(WindowRecord& record);
	void PresentTrayIcon(WindowRecord& record);
	void ReleaseTrayIcon(WindowRecord& record);
	void MakePopUp(WindowRecord& record);
	void GrabForPopUp(WindowRecord& record);
	// Events of the tray's manager and of the icons; true when handled.
	bool HandleTrayEvent(XEvent& event);

private:
	static int _IOError(::Display* display);
	static void _IOErrorExit(::Display* display, void* data);
	static int _Error(::Display* display, XErrorEvent* event);

	void _Loop();
	void _HandleEvent(XEvent& event);
	void _Deliver(WindowRecord& record, const HostEvent& event);
	void _OpenInputMethod();
	std::shared_ptr<WindowRecord> _Find(::Window xid);

	::Display* fDisplay;
	int fScreen;
	ConnectionLoop fLoop;
	std::atomic<pthread_t> fThread;
	// Opened when the first window takes text input: opening it reads
	// the locale's compose table, which costs milliseconds.
	XIM fInputMethod;
	bool fInputMethodTried;
	GC fGC;
	Visual* fVisual;
	int fDepth;
	Atom fProtocols;
	Atom fDeleteWindow;
	Atom fWindowType;
	Atom fTypeNormal;
	Atom fTypeUtility;
	Atom fMotifHints;
	Atom fNetName;
	Atom fUtf8String;
	Atom fActiveWindow;
	int32 fScreenWidth;
	int32 fScreenHeight;

	// The system tray, on the display thread but for the owner, which
	// HasSystemTray() reads from any thread.
	Atom fTraySelection;
	Atom fTrayOpcode;
	Atom fTrayVisual;
	Atom fTrayOrientation;
	Atom fManager;
	Atom fXembedInfo;
	std::atomic<::Window> fTrayOwner;
	std::mutex fTrayListenerLock;
	std::function<void(bool)> fTrayListener;
	std::mutex fLossListenerLock;
	std::function<void()> fLossListener;
	// The server time of the newest input event, for grabs.
	Time fLastInputTime;

	// Only the display thread touches these.
	std::map<::Window, std::shared_ptr<WindowRecord>> fWindows;
	std::vector<std::shared_ptr<WindowRecord>> fPresenting;
};


// The monotonic clock in microseconds, for the events' times.
bigtime_t now_micros();

} // namespace BPrivate

#endif
