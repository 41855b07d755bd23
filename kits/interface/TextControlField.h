#ifndef INTERFACE_TEXT_CONTROL_FIELD_H
#define INTERFACE_TEXT_CONTROL_FIELD_H

#include <TextView.h>

class BTextControl;

namespace BPrivate {

// The one-line text view inside a BTextControl: Enter invokes the control
// instead of starting a line, and its focus shows on the control's border.
class TextControlField : public BTextView {
public:
							TextControlField(BRect frame, BTextControl* owner);

	virtual void			KeyDown(const char* bytes, int32 numBytes);
	virtual void			MakeFocus(bool focused = true);

private:
	BTextControl*			fOwner;
};

}	// namespace BPrivate

#endif
