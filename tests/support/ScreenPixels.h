#ifndef SCREEN_PIXELS_H
#define SCREEN_PIXELS_H

// Reads pixels of an X display's screen as 0xRRGGBB, as fast as Xlib
// answers: for figures that wait for something to appear on the screen.
// Header only; the program that includes it links Xlib.

#include <string>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

class ScreenPixels {
public:
	explicit ScreenPixels(const std::string& display) :
		fDisplay(XOpenDisplay(display.c_str()))
	{
	}

	~ScreenPixels()
	{
		if (fDisplay != NULL)
			XCloseDisplay(fDisplay);
	}

	ScreenPixels(const ScreenPixels&) = delete;
	ScreenPixels& operator=(const ScreenPixels&) = delete;

	bool IsOpen() const { return fDisplay != NULL; }

	// ~0 when the pixel cannot be read.
	unsigned long At(int x, int y)
	{
		XImage* image = XGetImage(fDisplay, DefaultRootWindow(fDisplay), x, y,
			1, 1, AllPlanes, ZPixmap);
		if (image == NULL)
			return ~0ul;
		unsigned long pixel = XGetPixel(image, 0, 0) & 0xffffff;
		XDestroyImage(image);
		return pixel;
	}

private:
	Display* fDisplay;
};

#endif
