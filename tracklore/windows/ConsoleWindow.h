#ifndef CONSOLE_WINDOW_H
#define CONSOLE_WINDOW_H

#include <Window.h>

class BScrollView;
class BTextView;

// The console log: a read-only, scrolling text window that every lookup
// step prints to, shown or hidden. Closing it only hides it; the looper
// that owns it ends it with RealQuit().
class ConsoleWindow : public BWindow {
public:
	ConsoleWindow(BRect frame);
	virtual ~ConsoleWindow();

	virtual void Quit();
	virtual void FrameResized(float width, float height);

	void InitGUI();
	// Appends the formatted text (at most 4095 characters of it) and
	// scrolls to the end. Takes the window's lock itself; any thread.
	void Print(const char* format, ...) __attribute__((format(printf, 2, 3)));
	// Closes and destroys the window; the caller holds its lock.
	void RealQuit();

private:
	BTextView* fTextView;
	BScrollView* fScrollView;
};

#endif
