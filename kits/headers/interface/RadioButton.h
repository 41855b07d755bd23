#ifndef _RADIO_BUTTON_H
#define _RADIO_BUTTON_H

#include <Control.h>

// One choice of several: radio buttons with the same parent exclude each
// other. A click, or Space or Enter while it has the focus, turns it on and
// invokes its message; it is turned off only by another one coming on.
class BRadioButton : public BControl {
public:
							BRadioButton(BRect frame, const char* name,
								const char* label, BMessage* message,
								uint32 resizingMode
									= B_FOLLOW_LEFT | B_FOLLOW_TOP,
								uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
	virtual					~BRadioButton();

	virtual void			Draw(BRect updateRect);
	virtual void			MouseDown(BPoint where);
	virtual void			MouseUp(BPoint where);
	virtual void			MouseMoved(BPoint where, uint32 transit,
								const BMessage* dragMessage);
	virtual void			KeyDown(const char* bytes, int32 numBytes);
	virtual void			GetPreferredSize(float* width, float* height);
	// Turning one on turns off its siblings that are radio buttons.
	virtual void			SetValue(int32 value);
	[[nodiscard]] virtual status_t	Invoke(BMessage* message = NULL);

private:
	BRect					_MarkFrame() const;

	bool					fPressed;
};

#endif
