#ifndef _ALERT_H
#define _ALERT_H

#include <memory>

#include <Window.h>

class BButton;
class BInvoker;
class BTextView;

typedef enum {
	B_EMPTY_ALERT = 0,
	B_INFO_ALERT,
	B_IDEA_ALERT,
	B_WARNING_ALERT,
	B_STOP_ALERT
} alert_type;

typedef enum {
	B_WIDTH_AS_USUAL,
	B_WIDTH_FROM_WIDEST,
	B_WIDTH_FROM_LABEL
} button_width;

typedef enum {
	B_EVEN_SPACING,
	B_OFFSET_SPACING
} button_spacing;

// A small window with an icon, a text and up to three buttons, the last
// of them the default. It closes itself when a button is chosen.
class BAlert : public BWindow {
public:
							BAlert(const char* title, const char* text,
								const char* button1,
								const char* button2 = NULL,
								const char* button3 = NULL,
								button_width width = B_WIDTH_AS_USUAL,
								alert_type type = B_INFO_ALERT);
							BAlert(const char* title, const char* text,
								const char* button1, const char* button2,
								const char* button3, button_width width,
								button_spacing spacing,
								alert_type type = B_INFO_ALERT);
	virtual					~BAlert();

	virtual void			MessageReceived(BMessage* message);
	// A key that is a button's shortcut presses that button.
	virtual void			DispatchMessage(BMessage* message,
								BHandler* target);

	void					SetShortcut(int32 index, char shortcut);
	char					Shortcut(int32 index) const;

	// Shows the alert and waits for a button: answers its index (0 for
	// the first), or -1 when the alert went without one. The alert is gone
	// when Go() returns. Not from a window's own thread, which could not
	// draw the alert meanwhile.
	int32					Go();
	// Shows the alert and returns at once; the chosen button's index goes
	// to the invoker's target as "which" in a copy of its message. With
	// NULL nothing is sent; either way the alert closes itself.
	[[nodiscard]] status_t	Go(BInvoker* invoker);

	BButton*				ButtonAt(int32 index) const;
	BTextView*				TextView() const;

	static BPoint			AlertPosition(float width, float height);

private:
	struct Result;

	void					_Init(const char* text, const char* button1,
								const char* button2, const char* button3,
								button_width width, button_spacing spacing,
								alert_type type);

	BButton*				fButtons[3];
	char					fShortcuts[3];
	int32					fButtonCount;
	BTextView*				fTextView;
	BInvoker*				fInvoker;
	std::shared_ptr<Result>	fResult;
};

#endif
