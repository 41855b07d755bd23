#ifndef SCREEN_PIXELS_H
#define SCREEN_PIXELS_H

// Reads pixels of an X display's screen as 0xRRGGBB, as fast as Xlib
// answers: for figures that wait for something to appear on the screen,
// and tests that compare what is shown with what was drawn. Header only;
// the program that includes it links Xlib.

#include <string>
#include <vector>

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

	// A rectangle of the screen, row by row, in one request; empty when it
	// cannot be read.
	std::vector<unsigned long> Area(int x, int y, int width, int height)
	{
		std::vector<unsigned long> pixels;
		XImage* image = XGetImage(fDisplay, DefaultRootWindow(fDisplay), x, y,
			width, height, AllPlanes, ZPixmap);
		if (image == NULL)
			return pixels;
		pixels.reserve(size_t(width) * height);
		for (int row = 0; row < height; row++) {
			for (int column = 0; column < width; column++)
				pixels.push_back(XGetPixel(image, column, row) & 0xffffff);
		}
		XDestroyImage(image);
		return pixels;
	}

private:
	Display* fDisplay;
};

#endif
