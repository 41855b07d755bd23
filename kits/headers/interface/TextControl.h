#ifndef _TEXT_CONTROL_H
#define _TEXT_CONTROL_H

#include <Control.h>

class BTextView;

namespace BPrivate {
class TextControlField;
}

// A label and a one-line text field. The label takes the width of the
// divider; the field, a BTextView, the rest. Enter in the field invokes
// the control's message. The field takes the focus for the control, and a
// disabled control keeps its text but takes neither input nor the focus.
// A frame lower than one line of the font is made high enough for it.
class BTextControl : public BControl {
public:
							BTextControl(BRect frame, const char* name,
								const char* label, const char* initialText,
								BMessage* message,
								uint32 resizingMode
									= B_FOLLOW_LEFT | B_FOLLOW_TOP,
								uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
	virtual					~BTextControl();

	virtual void			AttachedToWindow();
	virtual void			Draw(BRect updateRect);
	virtual void			MouseDown(BPoint where);
	virtual void			MakeFocus(bool focused = true);
	virtual void			GetPreferredSize(float* width, float* height);
	virtual void			SetEnabled(bool enabled);
	// The field takes the font too.
	virtual void			SetFont(const BFont* font,
								uint32 mask = B_FONT_ALL);

	virtual void			SetText(const char* text);
	const char*				Text() const;
	BTextView*				TextView() const;

	virtual void			SetDivider(float position);
	float					Divider() const;

private:
	friend class BPrivate::TextControlField;

	// The field's rectangle in the control: from the divider to the right
	// edge, its border included.
	BRect					_FieldFrame() const;
	void					_LayoutField();
	void					_FieldFocusChanged();
	void					_FitHeight();

	BPrivate::TextControlField* fField;
	float					fDivider;
	// Whether the field is a stop of the keyboard navigation when enabled.
	bool					fFieldNavigable;
};

#endif
