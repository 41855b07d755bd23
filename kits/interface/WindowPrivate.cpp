// What tests and the desktop's scripting reach inside a window.

#include "interface/WindowPrivate.h"

#include <View.h>
#include <Window.h>

#include "host/PngWriter.h"
#include "interface/WindowData.h"

namespace BPrivate {


status_t
WindowPrivate::SavePNG(BWindow* window, const char* path)
{
	// Lock() failing returns before fData is touched, and from here on each path out of the method
	// has to unlock exactly once.
	if (window == NULL || !window->Lock())
		return B_BAD_VALUE;
	WindowData* data = window->fData;
	data->inUpdate = true;
	window->fTopView->_Paint(window->Bounds());
	data->inUpdate = false;
	// The whole bounds have just been painted, so the area recorded as invalid, which IsAtRest()
	// also reads, is dropped.
	data->invalid = IntRect();
	// The lock is still held here because the buffer could otherwise be redrawn or resized while
	// its rows are being written out.
	status_t status = write_png(path, data->buffer.Bits(), data->buffer.Width(),
		data->buffer.Height(), data->buffer.BytesPerRow());
	window->Unlock();
	return status;
}


status_t
WindowPrivate::Flush(BWindow* window)
{
	if (window == NULL || !window->Lock())
		return B_BAD_VALUE;
	window->_Update();
	window->_Present();
	HostWindow* host = window->fData->host.get();
	// Sync() waits for the display, so the lock is given up first and the window's thread can go
	// on working meanwhile.
	window->Unlock();
	// The host window lives as long as the window, which the caller keeps.
	return host != NULL ? host->Sync() : B_OK;
}


bool
WindowPrivate::IsAtRest(BWindow* window)
{
	if (window == NULL || !window->Lock())
		return false;
	bool atRest = !window->fData->invalid.IsValid()
		&& !window->fData->updatePosted;
	window->Unlock();
	return atRest;
}


uint32
WindowPrivate::PixelAt(BWindow* window, int32 x, int32 y)
{
	if (window == NULL || !window->Lock())
		return 0;
	// A window that cannot be locked gives 0, which a caller cannot tell from a black pixel.
	uint32 value = window->fData->buffer.PixelAt(x, y);
	window->Unlock();
	return value;
}


bool
WindowPrivate::GetPanel(BWindow* window, BRect* frame, bool* vertical)
{
	if (window == NULL || !window->Lock())
		return false;
	HostWindow* host = window->fData->host.get();
	IntRect panel;
	bool found = host != NULL && host->GetPanel(&panel, vertical);
	window->Unlock();
	// The caller's frame is written only when a panel was found; otherwise it keeps its old
	// contents.
	if (found)
		*frame = BRect(panel.left, panel.top, panel.right, panel.bottom);
	return found;
}


const char*
WindowPrivate::DisplayName()
{
	return Display::Default()->Name();
}


bool
WindowPrivate::DisplayConnected()
{
	return Display::Default()->IsConnected();
}


} // namespace BPrivate
