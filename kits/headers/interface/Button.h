#ifndef _BUTTON_H
#define _BUTTON_H

#include <Control.h>

// A push button: pressed while the primary button is held over it, it
// invokes its message when released over it, or on Enter or Space while it
// has the focus.
class BButton : public BControl {
public:
							BButton(BRect frame, const char* name,
								const char* label, BMessage* message,
								uint32 resizingMode
									= B_FOLLOW_LEFT | B_FOLLOW_TOP,
								uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
	virtual					~BButton();

	virtual void			Draw(BRect updateRect);
	virtual void			MouseDown(BPoint where);
	virtual void			MouseUp(BPoint where);
	virtual void			MouseMoved(BPoint where, uint32 transit,
								const BMessage* dragMessage);
	virtual void			KeyDown(const char* bytes, int32 numBytes);
	virtual void			GetPreferredSize(float* width, float* height);
	[[nodiscard]] virtual status_t	Invoke(BMessage* message = NULL);

	// The default button is drawn with a heavier frame and is the one the
	// window's Enter key presses.
	virtual void			MakeDefault(bool isDefault);
	bool					IsDefault() const;

private:
	bool					fDefault;
};

#endif
