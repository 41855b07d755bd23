#ifndef INTERFACE_TEXT_CONTROL_FIELD_H
#define INTERFACE_TEXT_CONTROL_FIELD_H

#include <TextView.h>

class BTextControl;

namespace BPrivate {

// The one-line text view inside a BTextControl: Enter invokes the control
// instead of starting a line, its focus shows on the control's border, and
// what is pasted into it stays on one line.
class TextControlField : public BTextView {
public:
	TextControlField(BRect frame, BTextControl* owner);

	virtual void KeyDown(const char* bytes, int32 numBytes);
	virtual void MakeFocus(bool focused = true);

protected:
	// Line breaks and tabs become blanks, other control characters go; a
	// trailing line break goes too.
	virtual void InsertText(const char* text, int32 length, int32 offset,
		const text_run_array* runs);

private:
	BTextControl* fOwner;
};

} // namespace BPrivate

#endif
