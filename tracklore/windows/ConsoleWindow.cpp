#include "ConsoleWindow.h"
#include "ViewNames.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <ScrollBar.h>
#include <ScrollView.h>
#include <TextView.h>

static const uint32 kConsoleFlags = B_NOT_ZOOMABLE | B_NO_WORKSPACE_ACTIVATION
	| B_NOT_MINIMIZABLE | B_ASYNCHRONOUS_CONTROLS;


ConsoleWindow::ConsoleWindow(BRect frame) :
	BWindow(frame, "Tracklore Console", B_FLOATING_WINDOW_LOOK,
		B_NORMAL_WINDOW_FEEL, kConsoleFlags, B_CURRENT_WORKSPACE),
	fTextView(NULL),
	fScrollView(NULL)
{
	InitGUI();
}


ConsoleWindow::~ConsoleWindow()
{
}


void
ConsoleWindow::InitGUI()
{
	BRect b = Bounds();
	fTextView = new BTextView(BRect(b.left, b.top,
								  b.right - B_V_SCROLL_BAR_WIDTH, b.bottom),
		kConsoleTextView, BRect(3, 3, 80, 12), B_FOLLOW_ALL_SIDES,
		B_WILL_DRAW | B_PULSE_NEEDED | B_FRAME_EVENTS);
	fTextView->SetViewColor(216, 216, 216, 255);
	fTextView->MakeEditable(false);
	fTextView->MakeSelectable(false);
	fTextView->MakeResizable(false);
	fTextView->SetWordWrap(true);
	fTextView->SetStylable(false);
	BRect textRect = fTextView->Bounds();
	textRect.InsetBy(3, 3);
	fTextView->SetTextRect(textRect);

	fScrollView = new BScrollView(kConsoleScrollView, fTextView,
		B_FOLLOW_ALL_SIDES, B_WILL_DRAW, false, true, B_FANCY_BORDER);
	AddChild(fScrollView);
}


void
ConsoleWindow::Print(const char* format, ...)
{
	char buffer[4096];
	va_list args;
	va_start(args, format);
	int length = vsnprintf(buffer, sizeof(buffer), format, args);
	va_end(args);
	// A format that cannot be expanded prints nothing rather than whatever
	// the buffer held.
	if (length < 0)
		buffer[0] = '\0';

	Lock();
	fTextView->Insert(buffer, strlen(buffer), NULL);
	Unlock();

	BScrollBar* bar = fScrollView->ScrollBar(B_VERTICAL);
	if (bar != NULL) {
		Lock();
		float min, max;
		bar->GetRange(&min, &max);
		bar->SetValue(max);
		Unlock();
	}
}


void
ConsoleWindow::Quit()
{
	// Closing only hides the window; a second close while it is hidden
	// must not hide it twice, or one Show would no longer bring it back.
	if (!IsHidden())
		Hide();
}


void
ConsoleWindow::RealQuit()
{
	BWindow::Quit();
}


void
ConsoleWindow::FrameResized(float width, float /*height*/)
{
	BRect textRect = fTextView->TextRect();
	textRect.right = textRect.left + width - B_V_SCROLL_BAR_WIDTH - 4;
	fTextView->SetTextRect(textRect);
}
