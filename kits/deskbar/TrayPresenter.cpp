#include "deskbar/TrayPresenter.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <vector>

#include <Looper.h>
#include <Message.h>
#include <Messenger.h>
#include <PopUpMenu.h>
#include <Screen.h>
#include <View.h>
#include <Window.h>

#include "host/Display.h"
#include "host/StatusNotifier.h"
#include "host/WindowLooks.h"
#include "interface/MenuPrivate.h"
#include "interface/WindowData.h"
#include "interface/WindowPrivate.h"

namespace BPrivate {

namespace {

// Room between the own window and the screen's corner, so that a panel
// along the edge does not cover it.
const float kWindowMargin = 32;

const char* kStatusNotifierRoute = "status-notifier";
const char* kXEmbedRoute = "xembed";
const char* kWindowRoute = "window";
const char* kOffscreenRoute = "offscreen";

enum {
	kRouteChanged = '_TRC',
	kHostClick = '_THC'
};

class Presenter;


// The window that holds the view on every route; on the status-notifier
// route it tells the presenter what the view drew.
class TrayWindow : public BWindow {
public:
	TrayWindow(Presenter* owner, BRect frame, const char* name,
		window_look look, window_feel feel, uint32 flags);

	void DispatchMessage(BMessage* message, BHandler* target) override;

private:
	Presenter* fOwner;
};


// Switches the route on its own thread, so that the bus's and the
// display's threads, which learn of trays, never wait for windows.
class Router : public BLooper {
public:
	explicit Router(Presenter* owner) :
		BLooper("tray router"),
		fOwner(owner)
	{
	}

	void MessageReceived(BMessage* message) override;

private:
	Presenter* fOwner;
};


class Presenter : public TrayPresenter, public MenuPresenter {
public:
	Presenter(BView* view, const char* name);
	~Presenter() override;

	status_t Start();

	const char* Route() const override;
	BWindow* Window() const override;

	bool ShowMenu(BPopUpMenu* menu, BPoint where) override;
	BRect PlaceMenu(BPopUpMenu* menu, BRect frame) override;
	void MenuChanged(BPopUpMenu* menu) override;
	void MenuDeleted(BPopUpMenu* menu) override;

	// From the tray window's thread after it drew.
	void Drawn(TrayWindow* window);
	// From the router's thread.
	void UpdateRoute();
	// From any thread.
	void RouteMayHaveChanged();
	void HostClicked(int32 x, int32 y, uint32 buttons);
	void MenuEntryChosen(int32 index);

private:
	const char* _ChooseRoute() const;
	TrayWindow* _MakeWindow(const char* route);

	BView* fView;
	std::string fName;
	Router* fRouter;
	// Set once, before anything can tell of a tray.
	BMessenger fRouterMessenger;
	std::unique_ptr<StatusNotifierItem> fStatusNotifier;

	mutable std::mutex fLock;
	TrayWindow* fWindow;
	const char* fRoute;
	BPopUpMenu* fMenu;
	std::vector<uint32> fIcon;
};


// Tells the status-notifier item's news to its presenter. Held by the item
// and let go of before the presenter goes.
class NotifierClient : public StatusNotifierClient {
public:
	explicit NotifierClient(Presenter* owner) :
		fOwner(owner)
	{
	}

	void WatcherChanged(bool) override { fOwner->RouteMayHaveChanged(); }
	void Activated(int32 x, int32 y) override
	{
		fOwner->HostClicked(x, y, B_PRIMARY_MOUSE_BUTTON);
	}
	void SecondaryActivated(int32 x, int32 y) override
	{
		fOwner->HostClicked(x, y, B_TERTIARY_MOUSE_BUTTON);
	}
	void MenuEntryChosen(int32 index) override
	{
		fOwner->MenuEntryChosen(index);
	}

private:
	Presenter* fOwner;
};


// The presenters alive, for the display's news of its system tray.
struct PresenterList {
	std::mutex lock;
	std::set<Presenter*> presenters;
	bool listening = false;
};


PresenterList&
presenter_list()
{
	static PresenterList* sList = new PresenterList;
	return *sList;
}


void
add_presenter(Presenter* presenter)
{
	PresenterList& list = presenter_list();
	std::lock_guard<std::mutex> guard(list.lock);
	list.presenters.insert(presenter);
	if (list.listening)
		return;
	list.listening = true;
	Display::Default()->SetSystemTrayListener([](bool) {
		PresenterList& list = presenter_list();
		std::lock_guard<std::mutex> guard(list.lock);
		for (Presenter* presenter : list.presenters)
			presenter->RouteMayHaveChanged();
	});
}


void
remove_presenter(Presenter* presenter)
{
	PresenterList& list = presenter_list();
	std::lock_guard<std::mutex> guard(list.lock);
	list.presenters.erase(presenter);
}


std::vector<StatusNotifierEntry>
notifier_entries(BPopUpMenu* menu)
{
	std::vector<StatusNotifierEntry> entries;
	if (menu == NULL)
		return entries;
	bool radio = menu->IsRadioMode();
	for (const MenuPrivate::Entry& entry : MenuPrivate::Entries(menu)) {
		StatusNotifierEntry notifier;
		notifier.label = entry.label;
		notifier.enabled = entry.enabled;
		notifier.separator = entry.separator;
		notifier.marked = entry.marked;
		notifier.toggleType = radio ? 2 : entry.marked ? 1 : 0;
		entries.push_back(notifier);
	}
	return entries;
}


// #pragma mark - TrayWindow


TrayWindow::TrayWindow(Presenter* owner, BRect frame, const char* name,
	window_look look, window_feel feel, uint32 flags) :
	BWindow(frame, name, look, feel, flags),
	fOwner(owner)
{
}


void
TrayWindow::DispatchMessage(BMessage* message, BHandler* target)
{
	if (message->what == kHostClick) {
		// The host's click at a root point, as the display would report
		// it: the window moves there first, so that the view's GetMouse()
		// and ConvertToScreen() agree with the host.
		BPoint where;
		int32 buttons = 0;
		// A click without these fields counts as one without buttons at the
		// origin; fresh messages take any field.
		(void)message->FindPoint("where", &where);
		(void)message->FindInt32("buttons", &buttons);
		BView* view = ChildAt(0);
		BPoint middle(0, 0);
		if (view != NULL) {
			BRect frame = view->Frame();
			middle.Set(floorf((frame.left + frame.right) / 2),
				floorf((frame.top + frame.bottom) / 2));
		}
		MoveTo(where - middle);
		BMessage down(B_MOUSE_DOWN);
		(void)down.AddInt64("when", system_time());
		(void)down.AddPoint("where", middle);
		(void)down.AddInt32("buttons", buttons);
		(void)down.AddInt32("modifiers", 0);
		(void)down.AddInt32("clicks", 1);
		BWindow::DispatchMessage(&down, this);
		BMessage up(B_MOUSE_UP);
		(void)up.AddInt64("when", system_time());
		(void)up.AddPoint("where", middle);
		(void)up.AddInt32("buttons", 0);
		(void)up.AddInt32("modifiers", 0);
		BWindow::DispatchMessage(&up, this);
		fOwner->Drawn(this);
		return;
	}
	BWindow::DispatchMessage(message, target);
	if (message->what == kMsgUpdate || message->what == kMsgToolTipChanged)
		fOwner->Drawn(this);
}


// #pragma mark - Router


void
Router::MessageReceived(BMessage* message)
{
	if (message->what == kRouteChanged) {
		fOwner->UpdateRoute();
		return;
	}
	BLooper::MessageReceived(message);
}


// #pragma mark - Presenter


Presenter::Presenter(BView* view, const char* name) :
	fView(view),
	fName(name),
	fRouter(NULL),
	fWindow(NULL),
	fRoute(NULL),
	fMenu(NULL)
{
}


status_t
Presenter::Start()
{
	// The menu the view built while it was made, published before the
	// item reaches any tray.
	BPopUpMenu* menu = MenuPrivate::TakeBuiltMenu(find_thread(NULL), this);
	// Before anything can tell of a tray.
	fRouter = new Router(this);
	fRouter->Run();
	fRouterMessenger = BMessenger(fRouter);

	bool offscreen = strcmp(WindowPrivate::DisplayName(), "offscreen") == 0;
	if (!offscreen) {
		StatusNotifierItem* item = NULL;
		status_t status = StatusNotifierItem::Create(fName.c_str(),
			fName.c_str(), notifier_entries(menu),
			std::make_shared<NotifierClient>(this), &item);
		if (status == B_OK) {
			std::lock_guard<std::mutex> guard(fLock);
			fStatusNotifier.reset(item);
		} else if (status != B_NAME_NOT_FOUND)
			fprintf(stderr, "%s: no status notifier item (%s)\n", fName.c_str(),
				strerror_status(status));
	}

	const char* route = _ChooseRoute();
	TrayWindow* window = _MakeWindow(route);
	window->AddChild(fView);
	{
		std::lock_guard<std::mutex> guard(fLock);
		fWindow = window;
		fRoute = route;
	}
	MenuPrivate::SetWindowPresenter(window, this);
	window->Show();

	add_presenter(this);
	// A tray that came while the window was made.
	RouteMayHaveChanged();
	return B_OK;
}


Presenter::~Presenter()
{
	remove_presenter(this);
	if (fRouter != NULL && fRouter->Lock())
		fRouter->Quit();
	TrayWindow* window;
	{
		std::lock_guard<std::mutex> guard(fLock);
		window = fWindow;
		fWindow = NULL;
	}
	// The window deletes its views, the item's view with them, on its own
	// thread; what the view's end tells of its menu still reaches the bus.
	// A menu open from the view closes first, as if dismissed.
	if (window != NULL && MenuPrivate::LockToEnd(window))
		window->Quit();
	MenuPrivate::ForgetPresenter(this);
	// No news from the bus after this.
	std::unique_ptr<StatusNotifierItem> item;
	{
		std::lock_guard<std::mutex> guard(fLock);
		item.swap(fStatusNotifier);
	}
}


const char*
Presenter::Route() const
{
	std::lock_guard<std::mutex> guard(fLock);
	return fRoute;
}


BWindow*
Presenter::Window() const
{
	std::lock_guard<std::mutex> guard(fLock);
	return fWindow;
}


const char*
Presenter::_ChooseRoute() const
{
	if (strcmp(WindowPrivate::DisplayName(), "offscreen") == 0)
		return kOffscreenRoute;
	bool registered;
	{
		std::lock_guard<std::mutex> guard(fLock);
		registered = fStatusNotifier && fStatusNotifier->IsRegistered();
	}
	if (registered)
		return kStatusNotifierRoute;
	if (Display::Default()->HasSystemTray())
		return kXEmbedRoute;
	return kWindowRoute;
}


TrayWindow*
Presenter::_MakeWindow(const char* route)
{
	BRect bounds = fView->Bounds();
	BRect frame(0, 0, bounds.Width(), bounds.Height());
	uint32 flags = B_NOT_CLOSABLE | B_NOT_ZOOMABLE | B_NOT_MINIMIZABLE
		| B_NOT_RESIZABLE | B_AVOID_FOCUS | B_WILL_ACCEPT_FIRST_CLICK;
	window_look look = B_FLOATING_WINDOW_LOOK;
	if (route == kStatusNotifierRoute)
		look = window_look(kHiddenWindowLook);
	else if (route == kXEmbedRoute)
		look = window_look(kTrayIconWindowLook);
	else {
		BRect screen = BScreen().Frame();
		frame.OffsetTo(screen.right - kWindowMargin - bounds.Width(),
			screen.top + kWindowMargin);
	}
	fView->MoveTo(0, 0);
	return new TrayWindow(this, frame, fName.c_str(), look,
		B_FLOATING_ALL_WINDOW_FEEL, flags);
}


void
Presenter::RouteMayHaveChanged()
{
	// A router that has gone takes no message.
	(void)fRouterMessenger.SendMessage(kRouteChanged);
}


void
Presenter::UpdateRoute()
{
	const char* route = _ChooseRoute();
	TrayWindow* old;
	{
		std::lock_guard<std::mutex> guard(fLock);
		// Before the first window, Start() chooses.
		if (route == fRoute || fWindow == NULL)
			return;
		old = fWindow;
	}
	// The view moves to a window of the new route; the old one goes
	// first, so that no tray shows the item twice, and its open menu
	// with it.
	if (!MenuPrivate::LockToEnd(old))
		return;
	old->RemoveChild(fView);
	MenuPrivate::SetWindowPresenter(old, NULL);
	old->Quit();
	TrayWindow* window = _MakeWindow(route);
	window->AddChild(fView);
	{
		std::lock_guard<std::mutex> guard(fLock);
		fWindow = window;
		fRoute = route;
		fIcon.clear();
	}
	MenuPrivate::SetWindowPresenter(window, this);
	window->Show();
}


void
Presenter::Drawn(TrayWindow* window)
{
	if (!fStatusNotifier)
		return;
	// The view's tip, under the item's name; the tray shows it.
	const char* tip = fView->ToolTipText();
	fStatusNotifier->SetToolTip(fName.c_str(), tip != NULL ? tip : "");
	BRect bounds = fView->Bounds();
	int32 width = bounds.IntegerWidth() + 1;
	int32 height = bounds.IntegerHeight() + 1;
	std::vector<uint32> icon(size_t(width) * height);
	// The view's own drawing, opaque.
	for (int32 y = 0; y < height; y++) {
		for (int32 x = 0; x < width; x++) {
			icon[size_t(y) * width + x] = 0xff000000
				| WindowPrivate::PixelAt(window, x, y);
		}
	}
	{
		std::lock_guard<std::mutex> guard(fLock);
		if (window != fWindow || fRoute != kStatusNotifierRoute
			|| icon == fIcon)
			return;
		fIcon = icon;
	}
	fStatusNotifier->SetIcon(width, height, icon.data());
}


void
Presenter::HostClicked(int32 x, int32 y, uint32 buttons)
{
	BWindow* window = Window();
	if (window == NULL)
		return;
	BMessage click(kHostClick);
	// A fresh message takes any field; a window too busy for the click misses
	// it, as it would miss the display's.
	(void)click.AddPoint("where", BPoint(x, y));
	(void)click.AddInt32("buttons", buttons);
	(void)BMessenger(window).SendMessage(&click, (BHandler*)NULL, 0);
}


void
Presenter::MenuEntryChosen(int32 index)
{
	BPopUpMenu* menu;
	{
		std::lock_guard<std::mutex> guard(fLock);
		menu = fMenu;
	}
	// The tray does not wait for what the item does; an item that cannot be
	// invoked does nothing.
	if (menu != NULL)
		(void)MenuPrivate::Invoke(menu, index);
}


bool
Presenter::ShowMenu(BPopUpMenu* menu, BPoint /*where*/)
{
	{
		std::lock_guard<std::mutex> guard(fLock);
		if (fRoute != kStatusNotifierRoute)
			return false;
		fMenu = menu;
	}
	// The host draws the menu from what was published; it reports a pick,
	// never a dismissal, so nothing waits here.
	if (fStatusNotifier)
		fStatusNotifier->SetMenu(notifier_entries(menu));
	return true;
}


BRect
Presenter::PlaceMenu(BPopUpMenu* /*menu*/, BRect frame)
{
	BWindow* window;
	{
		std::lock_guard<std::mutex> guard(fLock);
		if (fRoute != kXEmbedRoute || fWindow == NULL)
			return frame;
		window = fWindow;
	}
	// The icon's window is the caller's: it cannot go while the menu opens.
	BRect panel;
	bool vertical;
	if (!WindowPrivate::GetPanel(window, &panel, &vertical))
		return frame;
	// Off the panel's edge that faces the screen's middle: below a top
	// panel, above a bottom one, beside one along a side; at the pointer
	// along the panel.
	BRect screen = BScreen().Frame();
	if (vertical) {
		if ((panel.left + panel.right) / 2 < (screen.left + screen.right) / 2)
			frame.OffsetTo(panel.right + 1, frame.top);
		else
			frame.OffsetTo(panel.left - 1 - frame.Width(), frame.top);
	} else {
		if ((panel.top + panel.bottom) / 2 < (screen.top + screen.bottom) / 2)
			frame.OffsetTo(frame.left, panel.bottom + 1);
		else
			frame.OffsetTo(frame.left, panel.top - 1 - frame.Height());
	}
	return frame;
}


void
Presenter::MenuChanged(BPopUpMenu* menu)
{
	{
		std::lock_guard<std::mutex> guard(fLock);
		fMenu = menu;
	}
	if (fStatusNotifier)
		fStatusNotifier->SetMenu(notifier_entries(menu));
}


void
Presenter::MenuDeleted(BPopUpMenu* menu)
{
	{
		std::lock_guard<std::mutex> guard(fLock);
		if (fMenu != menu)
			return;
		fMenu = NULL;
	}
	if (fStatusNotifier)
		fStatusNotifier->SetMenu(std::vector<StatusNotifierEntry>());
}

} // namespace


TrayPresenter::~TrayPresenter()
{
}


status_t
TrayPresenter::Create(BView* view, const char* name, TrayPresenter** _presenter)
{
	if (view == NULL || name == NULL || _presenter == NULL)
		return B_BAD_VALUE;
	if (view->Window() != NULL || view->Parent() != NULL)
		return B_BAD_VALUE;
	Presenter* presenter = new (std::nothrow) Presenter(view, name);
	if (presenter == NULL)
		return B_NO_MEMORY;
	status_t status = presenter->Start();
	if (status != B_OK) {
		delete presenter;
		return status;
	}
	*_presenter = presenter;
	return B_OK;
}

} // namespace BPrivate
