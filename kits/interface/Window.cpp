#include <Window.h>

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include <Button.h>
#include <Message.h>
#include <ScrollBar.h>
#include <View.h>

#include "interface/WindowData.h"

using BPrivate::IntRect;
using BPrivate::WindowClient;
using BPrivate::WindowData;

static const bigtime_t kDefaultPulseRate = 500000;


static IntRect
to_pixels(BRect rect)
{
	return IntRect(int32(floorf(rect.left + 0.5f)),
		int32(floorf(rect.top + 0.5f)), int32(floorf(rect.right + 0.5f)),
		int32(floorf(rect.bottom + 0.5f)));
}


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


BWindow::BWindow(BRect frame, const char* title, window_type type,
	uint32 flags, uint32 workspace)
	:
	BLooper(title)
{
	window_look look = B_TITLED_WINDOW_LOOK;
	window_feel feel = B_NORMAL_WINDOW_FEEL;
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
	window_feel feel, uint32 flags, uint32 workspace)
	:
	BLooper(title)
{
	_InitData(frame, title, look, feel, flags, workspace);
}


void
BWindow::_InitData(BRect frame, const char* title, window_look look,
	window_feel feel, uint32 flags, uint32 workspace)
{
	fData = new WindowData;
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
	fShowLevel = 1;
	fActive = false;
	fPulseRate = kDefaultPulseRate;
	fFocus = NULL;
	fMouseView = NULL;
	fLastMouseView = NULL;
	fDefaultButton = NULL;

	fData->buffer.SetSize(fFrame.IntegerWidth() + 1,
		fFrame.IntegerHeight() + 1);
	fData->client = std::make_shared<WindowClient>(BMessenger(this), flags,
		host_frame(fFrame));

	fTopView = new BView(Bounds(), "_top_", B_FOLLOW_ALL_SIDES, 0);
	fTopView->_Attach(this);
}


BWindow::~BWindow()
{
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
		return;
	}
	switch (message->what) {
		case BPrivate::kMsgUpdate:
			fData->updatePosted = false;
			break;
		case B_MOUSE_DOWN:
		case B_MOUSE_UP:
		case B_MOUSE_MOVED:
			_DispatchMouse(message);
			break;
		case B_MOUSE_WHEEL_CHANGED:
		{
			float delta = 0;
			message->FindFloat("be:wheel_delta_y", &delta);
			BPoint where;
			uint32 buttons;
			fData->GetPointer(&where, &buttons);
			for (BView* view = FindView(where); view != NULL;
					view = view->fParent) {
				BScrollBar* bar = view->ScrollBar(B_VERTICAL);
				if (bar != NULL) {
					float small, big;
					bar->GetSteps(&small, &big);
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
		case B_WINDOW_RESIZED:
		{
			float width = fFrame.Width();
			float height = fFrame.Height();
			message->FindFloat("width", &width);
			message->FindFloat("height", &height);
			// The window's own resizing has already happened; the display's
			// happens now.
			if (!message->HasBool("_own"))
				_Resize(width, height);
			FrameResized(width, height);
			break;
		}
		case B_WINDOW_MOVED:
		{
			BPoint where = fFrame.LeftTop();
			message->FindPoint("where", &where);
			if (!message->HasBool("_own"))
				fFrame.OffsetTo(where);
			FrameMoved(where);
			break;
		}
		case B_WINDOW_ACTIVATED:
		{
			bool active = false;
			message->FindBool("active", &active);
			fActive = active;
			WindowActivated(active);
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
	_Update();
	_Present();
}


void
BWindow::MessageReceived(BMessage* message)
{
	BLooper::MessageReceived(message);
}


void BWindow::FrameMoved(BPoint newPosition) {}
void BWindow::FrameResized(float newWidth, float newHeight) {}
void BWindow::WindowActivated(bool active) {}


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
	if (view->fHideLevel > 0)
		return;
	if (view != fTopView && (view->fFlags & B_PULSE_NEEDED) != 0)
		view->Pulse();
	for (size_t i = 0; i < view->fChildren.size(); i++)
		_Pulse(view->fChildren[i]);
}


void
BWindow::_DispatchMouse(BMessage* message)
{
	BPoint where;
	if (message->FindPoint("where", &where) != B_OK)
		return;
	int32 buttons = 0;
	message->FindInt32("buttons", &buttons);
	fData->client->SetPointer(where, message->what == B_MOUSE_UP ? 0
		: buttons);

	BView* view = NULL;
	switch (message->what) {
		case B_MOUSE_DOWN:
			view = FindView(where);
			fMouseView = view;
			if (view != NULL)
				view->MouseDown(where - view->_WindowOffset());
			break;
		case B_MOUSE_UP:
			view = fMouseView != NULL ? fMouseView : FindView(where);
			fMouseView = NULL;
			if (view != NULL)
				view->MouseUp(where - view->_WindowOffset());
			break;
		case B_MOUSE_MOVED:
		{
			// While a button is held, the view that took the press follows
			// the pointer wherever it goes.
			view = buttons != 0 && fMouseView != NULL ? fMouseView
				: FindView(where);
			if (view != fLastMouseView && fLastMouseView != NULL) {
				fLastMouseView->MouseMoved(
					where - fLastMouseView->_WindowOffset(), B_EXITED_VIEW,
					NULL);
			}
			if (view != NULL) {
				BPoint local = where - view->_WindowOffset();
				uint32 transit = view != fLastMouseView ? B_ENTERED_VIEW
					: view->Bounds().Contains(local) ? B_INSIDE_VIEW
					: B_OUTSIDE_VIEW;
				fLastMouseView = view;
				view->MouseMoved(local, transit, NULL);
			}
			fLastMouseView = view;
			break;
		}
	}
}


void
BWindow::_DispatchKey(BMessage* message)
{
	const char* bytes = NULL;
	if (message->FindString("bytes", &bytes) != B_OK || bytes == NULL)
		return;
	int32 length = strlen(bytes);
	if (fFocus != NULL) {
		if (message->what == B_KEY_DOWN)
			fFocus->KeyDown(bytes, length);
		else
			fFocus->KeyUp(bytes, length);
		return;
	}
	if (message->what == B_KEY_DOWN && length == 1 && bytes[0] == B_TAB) {
		int32 modifiers = 0;
		message->FindInt32("modifiers", &modifiers);
		_Navigate((modifiers & B_SHIFT_KEY) != 0);
	}
}


void
BWindow::_Navigate(bool backwards)
{
	std::vector<BView*> navigable;
	std::vector<BView*> stack(1, fTopView);
	while (!stack.empty()) {
		BView* view = stack.back();
		stack.pop_back();
		if (view->fHideLevel > 0)
			continue;
		if (view != fTopView && (view->fFlags & B_NAVIGABLE) != 0)
			navigable.push_back(view);
		stack.insert(stack.end(), view->fChildren.rbegin(),
			view->fChildren.rend());
	}
	if (navigable.empty())
		return;
	auto current = std::find(navigable.begin(), navigable.end(), fFocus);
	size_t index;
	if (current == navigable.end())
		index = backwards ? navigable.size() - 1 : 0;
	else {
		size_t position = current - navigable.begin();
		index = backwards ? (position + navigable.size() - 1) % navigable.size()
			: (position + 1) % navigable.size();
	}
	navigable[index]->MakeFocus(true);
}


void
BWindow::_SetFocus(BView* view, bool focused)
{
	if (focused) {
		if (fFocus == view)
			return;
		BView* old = fFocus;
		fFocus = view;
		if (old != NULL)
			old->MakeFocus(false);
	} else if (fFocus == view)
		fFocus = NULL;
}


void
BWindow::_ViewRemoved(BView* view)
{
	if (fFocus == view)
		fFocus = NULL;
	if (fMouseView == view)
		fMouseView = NULL;
	if (fLastMouseView == view)
		fLastMouseView = NULL;
	if ((BView*)fDefaultButton == view)
		fDefaultButton = NULL;
}


// #pragma mark - showing and hiding


void
BWindow::Show()
{
	fShowLevel--;
	if (fShowLevel == 0) {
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
			fData->host.reset(BPrivate::Display::Default()->CreateWindow(spec,
				fData->client));
		}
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
	if (fPulseRate <= 0 || fData->pulseThread.joinable())
		return;
	fData->pulseStop = false;
	BMessenger target(this);
	bigtime_t rate = fPulseRate;
	WindowData* data = fData;
	fData->pulseThread = std::thread([data, target, rate] {
		std::unique_lock<std::mutex> guard(data->pulseLock);
		while (!data->pulseCondition.wait_for(guard,
				std::chrono::microseconds(rate),
				[data] { return data->pulseStop; })) {
			BMessage pulse(B_PULSE);
			// A window that is busy misses a pulse rather than piling
			// them up.
			target.SendMessage(&pulse, (BHandler*)NULL, 0);
		}
	});
}


void
BWindow::_StopPulse()
{
	if (!fData->pulseThread.joinable())
		return;
	{
		std::lock_guard<std::mutex> guard(fData->pulseLock);
		fData->pulseStop = true;
	}
	fData->pulseCondition.notify_all();
	fData->pulseThread.join();
}


void
BWindow::SetPulseRate(bigtime_t rate)
{
	if (rate == fPulseRate)
		return;
	fPulseRate = rate;
	if (fData->pulseThread.joinable()) {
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
	fData->client->SetFrame(host_frame(fFrame));
	if (fData->host) {
		IntRect frame = host_frame(fFrame);
		fData->host->SetFrame(frame.left, frame.top, frame.Width(),
			frame.Height());
	}
	BMessage moved(B_WINDOW_MOVED);
	moved.AddPoint("where", fFrame.LeftTop());
	moved.AddBool("_own", true);
	PostMessage(&moved);
}


void
BWindow::ResizeBy(float dx, float dy)
{
	ResizeTo(fFrame.Width() + dx, fFrame.Height() + dy);
}


void
BWindow::ResizeTo(float width, float height)
{
	width = std::max(0.0f, roundf(width));
	height = std::max(0.0f, roundf(height));
	if (width == fFrame.Width() && height == fFrame.Height())
		return;
	_Resize(width, height);
	fData->client->SetFrame(host_frame(fFrame));
	if (fData->host) {
		IntRect frame = host_frame(fFrame);
		fData->host->SetFrame(frame.left, frame.top, frame.Width(),
			frame.Height());
	}
	BMessage resized(B_WINDOW_RESIZED);
	resized.AddFloat("width", width);
	resized.AddFloat("height", height);
	resized.AddBool("_own", true);
	PostMessage(&resized);
}


void
BWindow::_Resize(float width, float height)
{
	fFrame.right = fFrame.left + width;
	fFrame.bottom = fFrame.top + height;
	fData->buffer.SetSize(int32(width) + 1, int32(height) + 1);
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
	rect->OffsetBy(BPoint(0, 0) - fFrame.LeftTop());
}


BRect
BWindow::ConvertFromScreen(BRect rect) const
{
	return rect.OffsetByCopy(BPoint(0, 0) - fFrame.LeftTop());
}


// #pragma mark - drawing


// From a view's drawing to the screen:
//   BView::Invalidate (ViewDrawing.cpp) hands the part in window
//     coordinates to _Invalidate, which posts one kMsgUpdate;
//   DispatchMessage ends every message with _Update and _Present;
//   _Update has BView::_Paint run each view's Draw() over the invalid part,
//     drawing into fData->buffer, the window's own picture;
//   _Present hands what changed to the display (HostWindow::Present,
//     kits/host/Display.h); on X11, X11Window::Present copies it into the
//     window's mailbox and the display thread puts it on the screen in
//     X11Display::PresentDirty (kits/host/x11/X11Presentation.cpp).
void
BWindow::_Invalidate(BRect windowRect)
{
	IntRect area = to_pixels(windowRect) & fData->buffer.Bounds();
	if (!area.IsValid())
		return;
	fData->invalid = fData->invalid | area;
	if (fData->updatePosted || IsHidden())
		return;
	BMessage update(BPrivate::kMsgUpdate);
	// Never waits: the thread that invalidates may hold the lock that the
	// window's thread needs to empty its port, and a full port means the
	// window is about to draw anyway.
	if (BMessenger(this).SendMessage(&update, (BHandler*)NULL, 0) == B_OK)
		fData->updatePosted = true;
}


// Moves the pixels of a view's visible rectangle for scrolling by (dx, dy)
// and invalidates what comes into sight. What was waiting to be drawn in
// it moves along.
void
BWindow::_Scroll(BRect windowClip, float dx, float dy)
{
	IntRect clip = to_pixels(windowClip) & fData->buffer.Bounds();
	if (!clip.IsValid())
		return;
	int32 x = int32(roundf(dx));
	int32 y = int32(roundf(dy));
	if (abs(x) >= clip.Width() || abs(y) >= clip.Height()) {
		_Invalidate(windowClip);
		return;
	}
	fData->buffer.CopyRect(clip, -x, -y, clip);
	fData->toPresent = fData->toPresent | clip;

	IntRect pending = fData->invalid & clip;
	IntRect exposed[2];
	if (pending.IsValid()) {
		exposed[0] = IntRect(pending.left - x, pending.top - y,
			pending.right - x, pending.bottom - y) & clip;
	}
	if (y > 0)
		exposed[1] = IntRect(clip.left, clip.bottom - y + 1, clip.right,
			clip.bottom);
	else if (y < 0)
		exposed[1] = IntRect(clip.left, clip.top, clip.right, clip.top - y - 1);
	if (x > 0) {
		exposed[1] = exposed[1] | IntRect(clip.right - x + 1, clip.top,
			clip.right, clip.bottom);
	} else if (x < 0) {
		exposed[1] = exposed[1] | IntRect(clip.left, clip.top,
			clip.left - x - 1, clip.bottom);
	}
	for (const IntRect& area : exposed) {
		if (area.IsValid()) {
			_Invalidate(BRect(area.left, area.top, area.right, area.bottom));
		}
	}
}


// Drawing outside an update (a view that draws on its own) is shown at the
// next _Present.
void
BWindow::_Painted(BRect windowRect)
{
	if (fData->inUpdate)
		return;
	IntRect area = to_pixels(windowRect) & fData->buffer.Bounds();
	fData->toPresent = fData->toPresent | area;
}


// Paints the invalid part into the picture, the views from the top down.
void
BWindow::_Update()
{
	if (!fData->invalid.IsValid() || IsHidden())
		return;
	IntRect area = fData->invalid;
	fData->invalid = IntRect();
	fData->inUpdate = true;
	fTopView->_Paint(BRect(area.left, area.top, area.right, area.bottom));
	fData->inUpdate = false;
	fData->toPresent = fData->toPresent | area;
}


// Hands what was painted to the display, which copies it and returns.
void
BWindow::_Present()
{
	if (!fData->toPresent.IsValid() || IsHidden() || !fData->host)
		return;
	fData->host->Present(fData->buffer, fData->toPresent);
	fData->toPresent = IntRect();
}


void
BWindow::UpdateIfNeeded()
{
	_Update();
	_Present();
}


bool
BWindow::NeedsUpdate() const
{
	return fData->invalid.IsValid();
}


void
BWindow::Flush() const
{
	const_cast<BWindow*>(this)->_Present();
}


void
BWindow::Sync() const
{
	const_cast<BWindow*>(this)->_Present();
	if (fData->host)
		fData->host->Sync();
}
