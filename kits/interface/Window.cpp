/*
 * Implements the public face of a window: its geometry, title, visibility, view tree and message
 * handling, on top of a looper thread and a display-side host window. Views hang below one
 * internal top view, and they draw into the picture in fData->buffer. Changes from the program
 * take effect at once and then post a notice to the window itself; changes from the display arrive
 * as messages through the shared client. DispatchMessage() is where both meet: it applies the
 * message, calls the hook, then paints, presents and adjusts the pulse. Show() creates the host
 * window on first use, so code here checks fData->host before using it.
 */
#include <Window.h>

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <typeinfo>
#include <vector>

#include <Button.h>
#include <Message.h>
#include <ScrollBar.h>
#include <TextView.h>
#include <View.h>

#include "app/LooperPort.h"
#include "host/WindowLooks.h"
#include "interface/WindowData.h"

using BPrivate::IntRect;
using BPrivate::to_pixels;
using BPrivate::WindowClient;
using BPrivate::WindowData;

static const bigtime_t kDefaultPulseRate = 500000;


// Both edges are inclusive: a frame from 10 to 109 has a BRect width of 99 but an IntRect width of
// 100, which is the count the display needs.
static IntRect
host_frame(BRect frame)
{
	IntRect pixels = to_pixels(frame);
	return IntRect(pixels.left, pixels.top, pixels.right, pixels.bottom);
}


// What the window manager is to offer, from the window's flags.
static uint32
host_flags(uint32 flags)
{
	uint32 host = 0;
	// B_NOT_RESIZABLE fixes both axes and also sets kHostNoResize below, while a flag for one axis
	// fixes only that axis.
	if (flags & (B_NOT_RESIZABLE | B_NOT_H_RESIZABLE))
		host |= BPrivate::kHostFixedWidth;
	if (flags & (B_NOT_RESIZABLE | B_NOT_V_RESIZABLE))
		host |= BPrivate::kHostFixedHeight;
	if (flags & B_NOT_RESIZABLE)
		host |= BPrivate::kHostNoResize;
	if (flags & B_NOT_MOVABLE)
		host |= BPrivate::kHostNoMove;
	if (flags & B_NOT_MINIMIZABLE)
		host |= BPrivate::kHostNoMinimize;
	if (flags & B_NOT_ZOOMABLE)
		host |= BPrivate::kHostNoMaximize;
	if (flags & B_NOT_CLOSABLE)
		host |= BPrivate::kHostNoClose;
	return host;
}


// #pragma mark - BWindow


BWindow::BWindow(BRect frame, const char* title, window_type type, uint32 flags,
	uint32 workspace) :
	BLooper(title)
{
	window_look look = B_TITLED_WINDOW_LOOK;
	window_feel feel = B_NORMAL_WINDOW_FEEL;
	// Types without a case of their own keep the titled look and normal feel set above.
	switch (type) {
		case B_MODAL_WINDOW:
			look = B_MODAL_WINDOW_LOOK;
			feel = B_MODAL_APP_WINDOW_FEEL;
			break;
		case B_DOCUMENT_WINDOW:
			look = B_DOCUMENT_WINDOW_LOOK;
			break;
		case B_BORDERED_WINDOW:
			look = B_BORDERED_WINDOW_LOOK;
			break;
		case B_FLOATING_WINDOW:
			look = B_FLOATING_WINDOW_LOOK;
			feel = B_FLOATING_APP_WINDOW_FEEL;
			break;
		default:
			break;
	}
	_InitData(frame, title, look, feel, flags, workspace);
}


BWindow::BWindow(BRect frame, const char* title, window_look look,
	window_feel feel, uint32 flags, uint32 workspace) :
	BLooper(title)
{
	_InitData(frame, title, look, feel, flags, workspace);
}


void
BWindow::_InitData(BRect frame, const char* title, window_look look,
	window_feel feel, uint32 flags, uint32 workspace)
{
	fData = new WindowData;
	// Each edge is rounded on its own, so 0.4 to 99.6 becomes 0 to 100. An inverted frame then
	// collapses to width or height 0, which still covers one pixel.
	fFrame = BRect(roundf(frame.left), roundf(frame.top), roundf(frame.right),
		roundf(frame.bottom));
	if (fFrame.Width() < 0)
		fFrame.right = fFrame.left;
	if (fFrame.Height() < 0)
		fFrame.bottom = fFrame.top;
	fTitle = strdup(title != NULL ? title : "");
	fLook = look;
	fFeel = feel;
	fFlags = flags;
	fWorkspaces = workspace;
	// Counts outstanding hides: above 0 means hidden, so a new window stays hidden until its first
	// Show().
	fShowLevel = 1;
	fActive = false;
	fPulseRate = kDefaultPulseRate;
	fFocus = NULL;
	fMouseView = NULL;
	fLastMouseView = NULL;
	fDefaultButton = NULL;

	// A picture that cannot be sized stays as it was; drawing clips to it.
	(void)fData->buffer.SetSize(fFrame.IntegerWidth() + 1,
		fFrame.IntegerHeight() + 1);
	// Made before any host window exists, so that the frame, flags and pointer have a keeper from
	// the start. Show() later hands the same object to the display, which shares its ownership.
	fData->client = std::make_shared<WindowClient>(BMessenger(this), flags,
		host_frame(fFrame));

	// The top view has no parent, so it is attached to the window directly. It follows all sides,
	// and _Resize() sets its frame to the new bounds.
	fTopView = new BView(Bounds(), "_top_", B_FOLLOW_ALL_SIDES, 0);
	fTopView->_Attach(this);
}


BWindow::~BWindow()
{
	// The order matters: stopping the pulse and dropping the host both go through fData, and the
	// views are detached while the window's data still exists, so fData is deleted last.
	_StopPulse();
	fData->host.reset();
	fTopView->_CallAllDetached();
	fTopView->_Detach();
	delete fTopView;
	fTopView = NULL;
	free(fTitle);
	delete fData;
}


void
BWindow::Quit()
{
	_StopPulse();
	if (fData->host)
		fData->host->Hide();
	// Must come last, as BLooper::Quit() ends the looper and destroys the object; no member may be
	// used after it.
	BLooper::Quit();
}


bool
BWindow::QuitRequested()
{
	return true;
}


thread_id
BWindow::Run()
{
	return BLooper::Run();
}


void
BWindow::DispatchMessage(BMessage* message, BHandler* target)
{
	if (target != this) {
		BLooper::DispatchMessage(message, target);
		// Whatever a message changed is drawn and shown before the next.
		_Update();
		_Present();
		_UpdatePulse();
		return;
	}
	switch (message->what) {
		case BPrivate::kMsgUpdate:
			// Cleared before _Update() runs below, so that a view invalidating during its own
			// drawing can post a fresh update message instead of being taken as already announced.
			fData->updatePosted = false;
			break;
		case B_MOUSE_DOWN:
		case B_MOUSE_UP:
		case B_MOUSE_MOVED:
			_DispatchMouse(message);
			break;
		case B_MOUSE_WHEEL_CHANGED: {
			float delta = 0;
			// Messages without these fields give the defaults above.
			(void)message->FindFloat("be:wheel_delta_y", &delta);
			BPoint where;
			uint32 buttons;
			// The wheel message carries no position, so the client's last reported pointer is
			// used. From the view there, the search climbs through the parents and stops at the
			// first with a vertical scroll bar.
			fData->GetPointer(&where, &buttons);
			for (BView* view = FindView(where); view != NULL;
				 view = view->fParent) {
				BScrollBar* bar = view->ScrollBar(B_VERTICAL);
				if (bar != NULL) {
					float small, big;
					bar->GetSteps(&small, &big);
					// One unit of delta is three small steps: a delta of 2 with a small step of 10
					// adds 60 to the value.
					bar->SetValue(bar->Value() + delta * small * 3);
					break;
				}
			}
			break;
		}
		case B_KEY_DOWN:
		case B_KEY_UP:
			_DispatchKey(message);
			break;
		case B_WINDOW_RESIZED: {
			// The current size stands in for a field the message lacks, so an incomplete message
			// does not change that dimension.
			float width = fFrame.Width();
			float height = fFrame.Height();
			(void)message->FindFloat("width", &width);
			(void)message->FindFloat("height", &height);
			// The window's own resizing has already happened; the display's
			// happens now.
			if (!message->HasBool("_own"))
				_Resize(width, height);
			FrameResized(width, height);
			break;
		}
		case B_WINDOW_MOVED: {
			BPoint where = fFrame.LeftTop();
			(void)message->FindPoint("where", &where);
			// MoveTo() has already changed fFrame for the window's own moves. For the display's
			// moves the client recorded the new frame before posting, so it needs no SetFrame()
			// here.
			if (!message->HasBool("_own"))
				fFrame.OffsetTo(where);
			FrameMoved(where);
			break;
		}
		case B_WINDOW_ACTIVATED: {
			bool active = false;
			(void)message->FindBool("active", &active);
			fActive = active;
			WindowActivated(active);
			// Walks the tree with an explicit stack. The top view is internal and gets no hook
			// call; a view's children are read only after its own hook has returned.
			std::vector<BView*> views(1, fTopView);
			while (!views.empty()) {
				BView* view = views.back();
				views.pop_back();
				if (view != fTopView)
					view->WindowActivated(active);
				views.insert(views.end(), view->fChildren.begin(),
					view->fChildren.end());
			}
			break;
		}
		case B_PULSE:
			_Pulse(fTopView);
			break;
		default:
			BLooper::DispatchMessage(message, target);
			break;
	}
	// Painting comes first because it adds the painted area to toPresent, which _Present() then
	// hands over and clears.
	_Update();
	_Present();
	_UpdatePulse();
}


void
BWindow::MessageReceived(BMessage* message)
{
	BLooper::MessageReceived(message);
}


void
BWindow::FrameMoved(BPoint /*newPosition*/)
{
}
void
BWindow::FrameResized(float /*newWidth*/, float /*newHeight*/)
{
}
void
BWindow::WindowActivated(bool /*active*/)
{
}


void
BWindow::Minimize(bool minimize)
{
	// Minimizing is the window manager's; the closest the kits offer is
	// hiding the window.
	if (minimize)
		Hide();
	else
		Show();
}


void
BWindow::_Pulse(BView* view)
{
	// A hidden view cuts off its whole subtree, even children that are not hidden themselves.
	if (view->fHideLevel > 0)
		return;
	if (view != fTopView && (view->fFlags & B_PULSE_NEEDED) != 0)
		view->Pulse();
	// The size is read again on each pass, so a Pulse() hook that adds a child does not leave a
	// stale iterator.
	for (size_t i = 0; i < view->fChildren.size(); i++)
		_Pulse(view->fChildren[i]);
}


// #pragma mark - showing and hiding


void
BWindow::Show()
{
	// Calls nest: after two Hide() calls on a shown window, two Show() calls are needed. Show() on
	// a window already shown takes the level to -1, and then it takes two Hide() calls to hide it.
	fShowLevel--;
	if (fShowLevel == 0) {
		// The host window is created once, from the title, frame, look and flags held at that
		// moment, and is kept through later hides.
		if (!fData->host) {
			BPrivate::HostWindowSpec spec;
			IntRect frame = host_frame(fFrame);
			spec.title = fTitle;
			spec.x = frame.left;
			spec.y = frame.top;
			spec.width = frame.Width();
			spec.height = frame.Height();
			spec.utility = fLook == B_FLOATING_WINDOW_LOOK;
			spec.flags = host_flags(fFlags);
			spec.role = BPrivate::host_role_for_look(fLook);
			fData->host.reset(BPrivate::Display::Default()->CreateWindow(spec,
				fData->client));
			// A view may have taken the focus before there was a host to tell, so text input is
			// requested now.
			if (BPrivate::takes_text(fFocus))
				fData->host->TakeTextInput();
		}
		// Relies on the level already being 0: _Invalidate() records the area for a hidden window
		// but posts no update message.
		_Invalidate(Bounds());
		fData->host->Show();
		_StartPulse();
	}
	// The first Show() starts the window's thread, hidden or not.
	if (Thread() < 0)
		Run();
}


void
BWindow::Hide()
{
	// Only the step from shown to hidden touches the display; further calls just deepen the count.
	if (fShowLevel == 0) {
		_StopPulse();
		if (fData->host)
			fData->host->Hide();
	}
	fShowLevel++;
}


bool
BWindow::IsHidden() const
{
	return fShowLevel > 0;
}


void
BWindow::_StartPulse()
{
	if (fPulseRate <= 0 || fData->pulseRunning)
		return;
	fData->pulseRunning = true;
	// pulseInUse holds what the port was last told, while pulseRunning says the pulse is enabled
	// at all. _UpdatePulse() compares against the former to call the port only on a change.
	fData->pulseInUse = _UsesPulse(fTopView);
	_SetPortPulse(fData->pulseInUse ? fPulseRate : 0);
}


// A window that is busy misses a pulse rather than piling them up: the
// port answers one that is due when the window next waits.
void
BWindow::_SetPortPulse(bigtime_t rate)
{
	std::shared_ptr<BPrivate::LooperPort>
		port = BPrivate::LooperPort::ForLooper(this);
	if (port != nullptr)
		port->SetPulse(rate);
}


// After every message: the pulse runs while a shown view uses it, so that
// a window with none does not wake up for nothing.
void
BWindow::_UpdatePulse()
{
	if (!fData->pulseRunning)
		return;
	bool wanted = _UsesPulse(fTopView);
	if (wanted == fData->pulseInUse)
		return;
	fData->pulseInUse = wanted;
	_SetPortPulse(wanted ? fPulseRate : 0);
}


// Whether a shown view asks for the pulse and does something with it. A
// text view's pulse blinks the caret, which it has only while it is
// editable and has the focus; a class of its own may do more with it.
bool
BWindow::_UsesPulse(BView* view) const
{
	if (view->fHideLevel > 0)
		return false;
	if (view != fTopView && (view->fFlags & B_PULSE_NEEDED) != 0) {
		// The exact type is compared, so a class derived from BTextView gives NULL here and counts
		// as using its pulse whatever its focus.
		BTextView* text = typeid(*view) == typeid(BTextView)
			? static_cast<BTextView*>(view)
			: NULL;
		if (text == NULL || (text->IsEditable() && text->IsFocus()))
			return true;
	}
	for (size_t i = 0; i < view->fChildren.size(); i++) {
		if (_UsesPulse(view->fChildren[i]))
			return true;
	}
	return false;
}


void
BWindow::_StopPulse()
{
	if (!fData->pulseRunning)
		return;
	fData->pulseRunning = false;
	fData->pulseInUse = false;
	_SetPortPulse(0);
}


void
BWindow::SetPulseRate(bigtime_t rate)
{
	if (rate == fPulseRate)
		return;
	fPulseRate = rate;
	// _StartPulse() does nothing while the pulse is running, so it is stopped first for the new
	// rate to reach the port. A rate of 0 or less leaves it stopped.
	if (fData->pulseRunning) {
		_StopPulse();
		if (!IsHidden())
			_StartPulse();
	}
}


bigtime_t
BWindow::PulseRate() const
{
	return fPulseRate;
}


// #pragma mark - views


void
BWindow::AddChild(BView* child, BView* before)
{
	fTopView->AddChild(child, before);
}


bool
BWindow::RemoveChild(BView* child)
{
	return fTopView->RemoveChild(child);
}


int32
BWindow::CountChildren() const
{
	return fTopView->CountChildren();
}


BView*
BWindow::ChildAt(int32 index) const
{
	return fTopView->ChildAt(index);
}


BView*
BWindow::FindView(const char* name) const
{
	return fTopView->FindView(name);
}


BView*
BWindow::FindView(BPoint point) const
{
	return fTopView->_ViewAt(point);
}


BView*
BWindow::CurrentFocus() const
{
	return fFocus;
}


void
BWindow::SetDefaultButton(BButton* button)
{
	if (button == fDefaultButton)
		return;
	// The field changes before either button is told, so DefaultButton() already gives the new one
	// during both calls, and a nested call with that same button returns at once.
	BButton* old = fDefaultButton;
	fDefaultButton = button;
	if (old != NULL)
		old->MakeDefault(false);
	if (button != NULL)
		button->MakeDefault(true);
}


BButton*
BWindow::DefaultButton() const
{
	return fDefaultButton;
}


// #pragma mark - geometry


void
BWindow::Activate(bool active)
{
	// Only activation is passed on; fActive itself changes when the display's B_WINDOW_ACTIVATED
	// message is handled, so IsActive() does not follow at once.
	if (active && fData->host && !IsHidden())
		fData->host->Activate();
}


bool
BWindow::IsActive() const
{
	return fActive;
}


BRect
BWindow::Frame() const
{
	return fFrame;
}


BRect
BWindow::Bounds() const
{
	return BRect(0, 0, fFrame.Width(), fFrame.Height());
}


void
BWindow::MoveBy(float dx, float dy)
{
	MoveTo(fFrame.left + dx, fFrame.top + dy);
}


void
BWindow::MoveTo(BPoint point)
{
	MoveTo(point.x, point.y);
}


void
BWindow::MoveTo(float x, float y)
{
	x = roundf(x);
	y = roundf(y);
	if (x == fFrame.left && y == fFrame.top)
		return;
	fFrame.OffsetTo(x, y);
	// The client must know the frame before the host is moved; otherwise the display's report of
	// this move would look like a change and come back as a second B_WINDOW_MOVED.
	fData->client->SetFrame(host_frame(fFrame));
	if (fData->host) {
		IntRect frame = host_frame(fFrame);
		fData->host->SetFrame(frame.left, frame.top, frame.Width(),
			frame.Height());
	}
	// FrameMoved() is not called here but from DispatchMessage(), when the window handles this
	// message; "_own" keeps the move from being applied twice.
	BMessage moved(B_WINDOW_MOVED);
	// A window that has quit needs no notice.
	(void)moved.AddPoint("where", fFrame.LeftTop());
	(void)moved.AddBool("_own", true);
	(void)PostMessage(&moved);
}


void
BWindow::ResizeBy(float dx, float dy)
{
	ResizeTo(fFrame.Width() + dx, fFrame.Height() + dy);
}


void
BWindow::ResizeTo(float width, float height)
{
	// Sizes are whole and not negative: 199.6 by -5 becomes 200 by 0, a picture of 201 by 1
	// pixels.
	width = std::max(0.0f, roundf(width));
	height = std::max(0.0f, roundf(height));
	if (width == fFrame.Width() && height == fFrame.Height())
		return;
	_Resize(width, height);
	// As in MoveTo(), the client learns the frame before the host does, so that the display's echo
	// is not reported as another resize.
	fData->client->SetFrame(host_frame(fFrame));
	if (fData->host) {
		IntRect frame = host_frame(fFrame);
		fData->host->SetFrame(frame.left, frame.top, frame.Width(),
			frame.Height());
	}
	BMessage resized(B_WINDOW_RESIZED);
	// A window that has quit needs no notice.
	(void)resized.AddFloat("width", width);
	(void)resized.AddFloat("height", height);
	(void)resized.AddBool("_own", true);
	(void)PostMessage(&resized);
}


void
BWindow::_Resize(float width, float height)
{
	fFrame.right = fFrame.left + width;
	fFrame.bottom = fFrame.top + height;
	// A picture that cannot be sized stays as it was; drawing clips to it.
	(void)fData->buffer.SetSize(int32(width) + 1, int32(height) + 1);
	// Areas noted for the old size are dropped, since everything is invalidated below. The buffer
	// is sized before that because _Invalidate() clips to its bounds.
	fData->invalid = IntRect();
	fData->toPresent = IntRect();
	fTopView->_SetFrame(Bounds());
	_Invalidate(Bounds());
}


void
BWindow::SetTitle(const char* title)
{
	free(fTitle);
	fTitle = strdup(title != NULL ? title : "");
	SetName(fTitle);
	if (fData->host)
		fData->host->SetTitle(fTitle);
}


const char*
BWindow::Title() const
{
	return fTitle;
}


window_look
BWindow::Look() const
{
	return fLook;
}


status_t
BWindow::SetLook(window_look look)
{
	fLook = look;
	return B_OK;
}


window_feel
BWindow::Feel() const
{
	return fFeel;
}


status_t
BWindow::SetFeel(window_feel feel)
{
	fFeel = feel;
	return B_OK;
}


uint32
BWindow::Flags() const
{
	return fFlags;
}


status_t
BWindow::SetFlags(uint32 flags)
{
	fFlags = flags;
	// The client checks B_NOT_CLOSABLE whenever the display asks to close, so it needs its own
	// current copy of the flags.
	fData->client->SetFlags(flags);
	return B_OK;
}


uint32
BWindow::Workspaces() const
{
	return fWorkspaces;
}


void
BWindow::SetWorkspaces(uint32 workspaces)
{
	fWorkspaces = workspaces;
}


void
BWindow::ConvertToScreen(BPoint* point) const
{
	*point += fFrame.LeftTop();
}


BPoint
BWindow::ConvertToScreen(BPoint point) const
{
	// Window coordinates start at the frame's left top: with the window at (100, 50), the point
	// (10, 20) is (110, 70) on the screen.
	return point + fFrame.LeftTop();
}


void
BWindow::ConvertFromScreen(BPoint* point) const
{
	*point -= fFrame.LeftTop();
}


BPoint
BWindow::ConvertFromScreen(BPoint point) const
{
	return point - fFrame.LeftTop();
}


void
BWindow::ConvertToScreen(BRect* rect) const
{
	rect->OffsetBy(fFrame.LeftTop());
}


BRect
BWindow::ConvertToScreen(BRect rect) const
{
	return rect.OffsetByCopy(fFrame.LeftTop());
}


void
BWindow::ConvertFromScreen(BRect* rect) const
{
	// OffsetBy() adds its argument, so the left top is negated by subtracting it from the origin:
	// (100, 50) becomes (-100, -50).
	rect->OffsetBy(BPoint(0, 0) - fFrame.LeftTop());
}


BRect
BWindow::ConvertFromScreen(BRect rect) const
{
	return rect.OffsetByCopy(BPoint(0, 0) - fFrame.LeftTop());
}
