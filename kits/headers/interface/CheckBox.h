#ifndef _CHECK_BOX_H
#define _CHECK_BOX_H

#include <Control.h>

// A box that is ticked or not, with its label to the right. A click, or
// Space or Enter while it has the focus, turns it over and invokes its
// message.
class BCheckBox : public BControl {
public:
							BCheckBox(BRect frame, const char* name,
								const char* label, BMessage* message,
								uint32 resizingMode
									= B_FOLLOW_LEFT | B_FOLLOW_TOP,
								uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
	virtual					~BCheckBox();

	virtual void			Draw(BRect updateRect);
	virtual void			MouseDown(BPoint where);
	virtual void			MouseUp(BPoint where);
	virtual void			MouseMoved(BPoint where, uint32 transit,
								const BMessage* dragMessage);
	virtual void			GetPreferredSize(float* width, float* height);

private:
	// The box, 12 pixels square, at the left, centred in the height.
	BRect					_BoxFrame() const;

	bool					fPressed;
};

#endif
