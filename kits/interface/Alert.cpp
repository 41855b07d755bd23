/*
 * Shows a modal window with a text and up to three buttons, and reports which button was chosen.
 * Both constructors end in _Init(), which measures the buttons, lays the text out above them and
 * then sizes and places the window. A press comes back as a kButtonPressed message with the
 * button's index; MessageReceived() hands that index to the invoker or to a waiting Go() and then
 * quits the window. The blocking Go() and the alert share a Result through a shared_ptr, so the
 * answer outlives the window.
 */
#include <Alert.h>

#include <math.h>
#include <string.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>

#include <Button.h>
#include <Invoker.h>
#include <Message.h>
#include <Screen.h>
#include <TextView.h>

namespace {

const uint32 kButtonPressed = 'ALTB';
const float kIconStrip = 50;
const float kMargin = 10;
const float kTextWidth = 250;


// The alert's grey background with the icon strip at its left and a
// plain icon for its kind.
class AlertView : public BView {
public:
	AlertView(BRect frame, alert_type type) :
		BView(frame, "_master_", B_FOLLOW_ALL_SIDES, B_WILL_DRAW),
		fType(type)
	{
		SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	}

	void Draw(BRect /*update*/) override
	{
		// An empty alert has neither strip nor icon; _Init() starts its text further left to
		// match.
		if (fType == B_EMPTY_ALERT)
			return;
		rgb_color panel = ui_color(B_PANEL_BACKGROUND_COLOR);
		SetHighColor(tint_color(panel, B_DARKEN_1_TINT));
		FillRect(BRect(0, 0, kIconStrip - 20, Bounds().bottom));

		rgb_color color;
		const char* mark;
		switch (fType) {
			case B_WARNING_ALERT:
				color = make_color(255, 204, 0);
				mark = "!";
				break;
			case B_STOP_ALERT:
				color = make_color(204, 0, 0);
				mark = "!";
				break;
			case B_IDEA_ALERT:
				color = make_color(255, 255, 102);
				mark = "?";
				break;
			default:
				color = make_color(51, 102, 204);
				mark = "i";
				break;
		}
		// The icon overlaps the strip's right edge: the strip ends at x = 30, the icon runs from
		// 18 to 49.
		BRect icon(18, 6, 49, 37);
		SetHighColor(color);
		FillRect(icon);
		SetHighColor(tint_color(color, B_DARKEN_2_TINT));
		StrokeRect(icon);
		BFont font(be_bold_font);
		font.SetSize(22);
		SetFont(&font);
		SetHighColor(fType == B_WARNING_ALERT || fType == B_IDEA_ALERT
				? make_color(0, 0, 0)
				: make_color(255, 255, 255));
		float width = font.StringWidth(mark);
		// Centres the mark in the icon: one 9 wide starts at 18 + (31 - 9) / 2 = 29.
		DrawString(mark,
			BPoint(floorf(icon.left + (icon.Width() - width) / 2),
				icon.bottom - 7));
	}

private:
	alert_type fType;
};

} // namespace


// What a waiting Go() shares with the alert, which deletes itself.
struct BAlert::Result {
	std::mutex lock;
	std::condition_variable condition;
	bool done = false;
	int32 which = -1;
	// Taken on the alert's thread, as the alert may be gone once Show()
	// returns to Go().
	thread_id thread = -1;

	// The first answer counts.
	void Finish(int32 button, thread_id alertThread)
	{
		std::lock_guard<std::mutex> guard(lock);
		// After a press the destructor calls Finish() again with -1; returning here keeps the
		// button's index.
		if (done)
			return;
		which = button;
		thread = alertThread;
		done = true;
		condition.notify_all();
	}
};


BAlert::BAlert(const char* title, const char* text, const char* button1,
	const char* button2, const char* button3, button_width width,
	alert_type type) :
	BWindow(BRect(0, 0, 100, 100), title, B_MODAL_WINDOW_LOOK,
		B_MODAL_APP_WINDOW_FEEL,
		B_NOT_CLOSABLE | B_NOT_RESIZABLE | B_NOT_ZOOMABLE | B_NOT_MINIMIZABLE
			| B_ASYNCHRONOUS_CONTROLS)
{
	_Init(text, button1, button2, button3, width, B_EVEN_SPACING, type);
}


BAlert::BAlert(const char* title, const char* text, const char* button1,
	const char* button2, const char* button3, button_width width,
	button_spacing spacing, alert_type type) :
	BWindow(BRect(0, 0, 100, 100), title, B_MODAL_WINDOW_LOOK,
		B_MODAL_APP_WINDOW_FEEL,
		B_NOT_CLOSABLE | B_NOT_RESIZABLE | B_NOT_ZOOMABLE | B_NOT_MINIMIZABLE
			| B_ASYNCHRONOUS_CONTROLS)
{
	_Init(text, button1, button2, button3, width, spacing, type);
}


void
BAlert::_Init(const char* text, const char* button1, const char* button2,
	const char* button3, button_width width, button_spacing spacing,
	alert_type type)
{
	fInvoker = NULL;
	fTextView = NULL;
	fButtonCount = 0;
	const char* labels[3] = {button1, button2, button3};
	for (int32 i = 0; i < 3; i++) {
		fButtons[i] = NULL;
		fShortcuts[i] = 0;
	}

	// The text starts at x = 65 beside an icon and at x = 10 without one.
	float left = type == B_EMPTY_ALERT ? kMargin : kIconStrip + kMargin + 5;
	float right = left + kTextWidth;

	// The buttons' sizes first: the text sits above them.
	BButton* probe = new BButton(BRect(0, 0, 10, 10), NULL, "", NULL);
	float usual, buttonHeight;
	// With an empty label this yields the least button width, 75, and the height that the whole
	// button row uses.
	probe->GetPreferredSize(&usual, &buttonHeight);
	float widths[3] = {0, 0, 0};
	float widest = 0;
	// The first NULL label ends the list, so a third label after a NULL second one is ignored.
	for (int32 i = 0; i < 3 && labels[i] != NULL; i++) {
		// Adds 20 for the room around the label. A label 40 wide gives 60 with B_WIDTH_FROM_LABEL,
		// and otherwise the usual 75.
		float labelWidth = ceilf(probe->StringWidth(labels[i]) + 20);
		widths[i] = width == B_WIDTH_FROM_LABEL ? labelWidth
												: std::max(usual, labelWidth);
		widest = std::max(widest, widths[i]);
		fButtonCount++;
	}
	delete probe;
	if (width == B_WIDTH_FROM_WIDEST) {
		for (int32 i = 0; i < fButtonCount; i++)
			widths[i] = widest;
	}
	float buttonsWidth = 0;
	for (int32 i = 0; i < fButtonCount; i++)
		buttonsWidth += widths[i] + (i > 0 ? kMargin : 0);
	// A wide button row widens the text column too: three buttons of 100 with two gaps need 320,
	// so right becomes 385 instead of 315 beside an icon.
	right = std::max(right, left + buttonsWidth);

	fTextView = new BTextView(BRect(left, kMargin, right, kMargin + 20), "_tv_",
		BRect(0, 0, right - left, 20), B_FOLLOW_LEFT | B_FOLLOW_TOP,
		B_WILL_DRAW);
	fTextView->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	fTextView->MakeEditable(false);
	fTextView->MakeSelectable(false);
	fTextView->SetWordWrap(true);
	fTextView->SetText(text != NULL ? text : "");
	// Read only after the width, the word wrap and the text are set, as the number of lines
	// depends on all three.
	float textHeight = fTextView->TextHeight(0, fTextView->CountLines() - 1);
	fTextView->ResizeTo(right - left, textHeight);

	float buttonsTop = std::max(kMargin + textHeight + kMargin, 48.0f);
	float windowWidth = right + kMargin;
	float windowHeight = buttonsTop + buttonHeight + kMargin;
	ResizeTo(windowWidth, windowHeight);
	BPoint where = AlertPosition(windowWidth, windowHeight);
	MoveTo(where);

	AlertView* master = new AlertView(Bounds(), type);
	AddChild(master);
	master->AddChild(fTextView);

	// Buttons line up at the right; with B_OFFSET_SPACING the first stands
	// apart at the left.
	float x = right;
	// Works from the last button leftwards. With right at 315 and widths of 75, the last takes 240
	// to 315 and the next 155 to 230.
	for (int32 i = fButtonCount - 1; i >= 0; i--) {
		BRect frame(x - widths[i], buttonsTop, x, buttonsTop + buttonHeight);
		// A single button stays at the right even with this spacing.
		if (spacing == B_OFFSET_SPACING && i == 0 && fButtonCount > 1)
			frame.OffsetTo(left, buttonsTop);
		BMessage* message = new BMessage(kButtonPressed);
		// A fresh message takes any field.
		(void)message->AddInt32("which", i);
		fButtons[i] = new BButton(frame, NULL, labels[i], message);
		master->AddChild(fButtons[i]);
		x -= widths[i] + kMargin;
	}
	if (fButtonCount > 0) {
		// The last button is the rightmost one; it becomes the default and takes the focus.
		SetDefaultButton(fButtons[fButtonCount - 1]);
		fButtons[fButtonCount - 1]->MakeFocus(true);
	}
}


BAlert::~BAlert()
{
	// The alert owns the invoker given to Go(), so that must come from new and must not be deleted
	// by the caller.
	delete fInvoker;
	// Wakes a waiting Go() with -1 when the window goes away without a press. Only the blocking
	// Go() sets fResult.
	if (fResult)
		fResult->Finish(-1, Thread());
}


void
BAlert::DispatchMessage(BMessage* message, BHandler* target)
{
	const char* bytes;
	// Shortcuts are caught here, before the focused view sees the key. Only keys that yield a
	// single byte can match, and the comparison is exact, so 'a' and 'A' differ.
	if (message->what == B_KEY_DOWN
		&& message->FindString("bytes", &bytes) == B_OK && bytes[0] != '\0'
		&& bytes[1] == '\0') {
		for (int32 i = 0; i < fButtonCount; i++) {
			if (fShortcuts[i] != 0 && fShortcuts[i] == bytes[0]) {
				// A button without a message has nothing to send.
				(void)fButtons[i]->Invoke();
				// The key is used up. The button's message takes the same way through
				// MessageReceived() as a click does.
				return;
			}
		}
	}
	BWindow::DispatchMessage(message, target);
}


BPoint
BAlert::AlertPosition(float width, float height)
{
	// Centred, a little above the middle.
	BRect screen = BScreen().Frame();
	// A third of the spare height goes above the window: a screen 767 high and a window 167 high
	// leave 600, so the top is 200 below the screen's.
	return BPoint(floorf(screen.left + (screen.Width() - width) / 2),
		floorf(screen.top + (screen.Height() - height) / 3));
}


void
BAlert::MessageReceived(BMessage* message)
{
	if (message->what != kButtonPressed) {
		BWindow::MessageReceived(message);
		return;
	}
	int32 which = -1;
	// A press without its index reports -1.
	(void)message->FindInt32("which", &which);
	if (fInvoker != NULL && fInvoker->Message() != NULL) {
		// The index goes into a copy, so the invoker's own message stays as its maker set it up.
		BMessage copy(*fInvoker->Message());
		// A copy of the invoker's message takes any new field.
		(void)copy.AddInt32("which", which);
		// An invoker without a target has nothing to send.
		(void)fInvoker->Invoke(&copy);
	}
	if (fResult)
		fResult->Finish(which, Thread());
	// Must come last: quitting from the window's own thread deletes the alert and does not return.
	Quit();
}


void
BAlert::SetShortcut(int32 index, char shortcut)
{
	// A shortcut of 0 means none. One set for an index without a button is kept, but
	// DispatchMessage() does not look at it.
	if (index >= 0 && index < 3)
		fShortcuts[index] = shortcut;
}


char
BAlert::Shortcut(int32 index) const
{
	return index >= 0 && index < 3 ? fShortcuts[index] : 0;
}


int32
BAlert::Go()
{
	std::shared_ptr<Result> result = std::make_shared<Result>();
	// Must be set before Show(), as the window's thread may answer at once. After Show() only the
	// local pointer may be used, since the alert and its fResult may be gone.
	fResult = result;
	Show();
	thread_id thread;
	{
		std::unique_lock<std::mutex> guard(result->lock);
		// Testing done covers both an answer that came before the wait began and a wakeup without
		// one.
		result->condition.wait(guard, [&] { return result->done; });
		thread = result->thread;
	}
	// The alert deletes itself on its thread; it is gone once that ends.
	// A thread that has already ended has nothing to wait for.
	if (thread >= 0 && thread != find_thread(NULL))
		(void)wait_for_thread(thread, NULL);
	// The value no longer changes once done is set, so it can be read without the lock.
	return result->which;
}


status_t
BAlert::Go(BInvoker* invoker)
{
	// Returns without waiting for an answer; the choice arrives through the invoker's message.
	fInvoker = invoker;
	Show();
	return B_OK;
}


BButton*
BAlert::ButtonAt(int32 index) const
{
	return index >= 0 && index < fButtonCount ? fButtons[index] : NULL;
}


BTextView*
BAlert::TextView() const
{
	return fTextView;
}
