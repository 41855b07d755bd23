// A window's drawing: what is invalid, painting it into the window's
// picture and handing the picture to the display.

#include <Window.h>

#include <math.h>
#include <stdlib.h>

#include <Message.h>
#include <View.h>

#include "interface/WindowData.h"

using BPrivate::IntRect;
using BPrivate::to_pixels;
using BPrivate::WindowData;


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
						 pending.right - x, pending.bottom - y)
			& clip;
	}
	if (y > 0)
		exposed[1] = IntRect(clip.left, clip.bottom - y + 1, clip.right,
			clip.bottom);
	else if (y < 0)
		exposed[1] = IntRect(clip.left, clip.top, clip.right, clip.top - y - 1);
	if (x > 0) {
		exposed[1] = exposed[1]
			| IntRect(clip.right - x + 1, clip.top, clip.right, clip.bottom);
	} else if (x < 0) {
		exposed[1] = exposed[1]
			| IntRect(clip.left, clip.top, clip.left - x - 1, clip.bottom);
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
	// A display that has gone has nothing to wait for.
	if (fData->host)
		(void)fData->host->Sync();
}
