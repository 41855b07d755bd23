/*
 * Pairs a label with a one-line text view, the field, which holds the text and takes the keyboard
 * focus for the control. The control draws the label and the frame around the field, and passes
 * text, font, focus and enabled state on to it. The field calls back when Enter should invoke the
 * control and when a change of focus needs the frame redrawn. Geometry follows from fDivider and
 * the control's bounds: _FieldFrame gives the framed area and _LayoutField fits the field inside
 * it, so a change of divider or font must be followed by _LayoutField.
 */
#include <TextControl.h>

#include <math.h>
#include <string.h>

#include <algorithm>
#include <string>

#include <TextView.h>
#include <Window.h>

#include "TextControlField.h"


namespace {

// The field's border, and the room between it and the text.
const float kBorder = 1;
const float kTextInset = 2;


float
line_height(const BView* view)
{
	font_height height;
	view->GetFontHeight(&height);
	return ceilf(height.ascent + height.descent + height.leading);
}

} // namespace


namespace BPrivate {

TextControlField::TextControlField(BRect frame, BTextControl* owner) :
	BTextView(frame, "_input_",
		BRect(kTextInset, 0, frame.Width() - kTextInset, frame.Height()),
		B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE),
	fOwner(owner)
{
	SetWordWrap(false);
}


void
TextControlField::KeyDown(const char* bytes, int32 numBytes)
{
	// Enter is swallowed even when the control is disabled, so the base class never sees it and
	// cannot insert a line break.
	if (numBytes == 1 && bytes[0] == B_ENTER) {
		// A text control without a message has nothing to send.
		if (fOwner->IsEnabled())
			(void)fOwner->Invoke();
		return;
	}
	BTextView::KeyDown(bytes, numBytes);
}


void
TextControlField::MakeFocus(bool focused)
{
	// Only gaining the focus is refused; a disabled field can still give it up.
	if (focused && !fOwner->IsEnabled())
		return;
	// Has to be read before the base call, after which IsFocus() may already give the new state.
	bool changed = focused != IsFocus();
	BTextView::MakeFocus(focused);
	if (changed)
		fOwner->_FieldFocusChanged();
}

void
TextControlField::InsertText(const char* text, int32 length, int32 offset,
	const text_run_array* runs)
{
	// Trailing breaks go first, or they would turn into blanks below: "a\tb\n" becomes "a b",
	// without a blank at the end.
	while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r'))
		length--;
	std::string line;
	line.reserve(length);
	for (int32 i = 0; i < length; i++) {
		// Unsigned, so that the bytes of multi-byte UTF-8 characters, 0x80 and up, pass the test
		// against 0x20 instead of counting as negative.
		uint8 c = text[i];
		if (c == '\n' || c == '\r' || c == '\t')
			line += ' ';
		else if (c >= 0x20 && c != 0x7f)
			line += char(c);
	}
	BTextView::InsertText(line.data(), line.size(), offset, runs);
}

} // namespace BPrivate


BTextControl::BTextControl(BRect frame, const char* name, const char* label,
	const char* initialText, BMessage* message, uint32 resizingMode,
	uint32 flags) :
	BControl(frame, name, label, message, resizingMode,
		// The field, not the control, is the stop of the keyboard
		// navigation.
		flags & ~B_NAVIGABLE),
	fField(NULL),
	fDivider(0),
	fFieldNavigable((flags & B_NAVIGABLE) != 0)
{
	// The height must be settled before the field's frame is derived from the bounds.
	_FitHeight();
	if (label != NULL)
		fDivider = ceilf(StringWidth(label) + 6);

	BRect field = _FieldFrame().InsetByCopy(kBorder, kBorder);
	fField = new BPrivate::TextControlField(field, this);
	if (!fFieldNavigable)
		fField->SetFlags(fField->Flags() & ~B_NAVIGABLE);
	fField->SetText(initialText);
	_LayoutField();
	AddChild(fField);
}


BTextControl::~BTextControl()
{
}


void
BTextControl::_FitHeight()
{
	// A BRect's Height() is one less than its rows of pixels. A line height of 15 needs 17 rows,
	// so a lower control is resized to a height of 16; a taller one is left alone.
	float needed = line_height(this) + 2 * kBorder;
	if (Bounds().Height() + 1 < needed)
		ResizeTo(Bounds().Width(), needed - 1);
}


BRect
BTextControl::_FieldFrame() const
{
	BRect bounds = Bounds();
	// A divider beyond the right edge is held at that edge. The inset by the border then makes the
	// width negative, which _LayoutField raises to 0.
	return BRect(std::min(bounds.right, bounds.left + fDivider), bounds.top,
		bounds.right, bounds.bottom);
}


void
BTextControl::_LayoutField()
{
	BRect frame = _FieldFrame().InsetByCopy(kBorder, kBorder);
	fField->MoveTo(frame.LeftTop());
	fField->ResizeTo(std::max(0.0f, frame.Width()),
		std::max(0.0f, frame.Height()));
	// The line is centred in the field's height.
	float top = floorf((frame.Height() + 1 - fField->LineHeight()) / 2);
	// In a frame of height 18, which is 19 rows, a line of 15 gets top = 2 and the rectangle runs
	// from 2 to 16. The right edge is kept from falling left of the inset in a very narrow field.
	fField->SetTextRect(
		BRect(kTextInset, top, std::max(kTextInset, frame.Width() - kTextInset),
			top + fField->LineHeight() - 1));
}


void
BTextControl::AttachedToWindow()
{
	BControl::AttachedToWindow();
	// BControl took the parent's colour; the field keeps its own.
	fField->SetViewColor(IsEnabled() ? make_color(255, 255, 255)
									 : ui_color(B_PANEL_BACKGROUND_COLOR));
}


void
BTextControl::Draw(BRect /*updateRect*/)
{
	rgb_color panel = ui_color(B_PANEL_BACKGROUND_COLOR);
	bool enabled = IsEnabled();
	BRect field = _FieldFrame();

	if (fField->IsFocus()) {
		SetHighColor(ui_color(B_KEYBOARD_NAVIGATION_COLOR));
		StrokeRect(field);
	} else {
		// A sunken frame around the field.
		SetHighColor(
			tint_color(panel, enabled ? B_DARKEN_2_TINT : B_DARKEN_1_TINT));
		StrokeLine(field.LeftBottom(), field.LeftTop());
		StrokeLine(field.LeftTop(), field.RightTop());
		SetHighColor(tint_color(panel, B_LIGHTEN_MAX_TINT));
		StrokeLine(field.RightTop(), field.RightBottom());
		StrokeLine(field.RightBottom(), field.LeftBottom());
	}

	if (Label() != NULL && fDivider > 0) {
		// On the baseline of the field's text.
		font_height height;
		GetFontHeight(&height);
		// The text rectangle is in the field's coordinates; adding the field's own top, field.top
		// + kBorder, brings it into the control's. The ascent is rounded up just as BTextView
		// rounds it, which keeps label and text level when both use the same font.
		float baseline = field.top + kBorder + fField->TextRect().top
			+ ceilf(height.ascent);
		SetHighColor(enabled ? make_color(0, 0, 0)
							 : tint_color(panel, B_DISABLED_LABEL_TINT));
		SetLowColor(ViewColor());
		DrawString(Label(), BPoint(Bounds().left + 1, baseline));
	}
}


void
BTextControl::MouseDown(BPoint /*where*/)
{
	// A click on the label puts the caret into the field.
	if (IsEnabled())
		fField->MakeFocus(true);
}


void
BTextControl::MakeFocus(bool focused)
{
	fField->MakeFocus(focused);
}


void
BTextControl::_FieldFocusChanged()
{
	Invalidate(_FieldFrame());
}


void
BTextControl::GetPreferredSize(float* width, float* height)
{
	// With a divider at 40 and a text 30 wide, the minimum of 60 wins over 38 and the width is
	// 100.
	if (width != NULL)
		*width = ceilf(fDivider + std::max(60.0f, StringWidth(Text()) + 8));
	if (height != NULL)
		*height = line_height(this) + 2 * kBorder;
}


void
BTextControl::SetEnabled(bool enabled)
{
	if (enabled == IsEnabled())
		return;
	if (!enabled && fField->IsFocus())
		fField->MakeFocus(false);
	BControl::SetEnabled(enabled);
	rgb_color panel = ui_color(B_PANEL_BACKGROUND_COLOR);
	fField->MakeEditable(enabled);
	fField->MakeSelectable(enabled);
	fField->SetViewColor(enabled ? make_color(255, 255, 255) : panel);
	rgb_color text = enabled ? make_color(0, 0, 0)
							 : tint_color(panel, B_DISABLED_LABEL_TINT);
	fField->SetFontAndColor(NULL, 0, &text);
	// A disabled field is no stop for keyboard navigation, and enabling restores the stop only if
	// the control was created with B_NAVIGABLE.
	if (enabled && fFieldNavigable)
		fField->SetFlags(fField->Flags() | B_NAVIGABLE);
	else
		fField->SetFlags(fField->Flags() & ~B_NAVIGABLE);
	fField->Invalidate();
}


void
BTextControl::SetFont(const BFont* font, uint32 mask)
{
	BControl::SetFont(font, mask);
	// Until the constructor has made the field there is nothing more to lay out.
	if (fField == NULL)
		return;
	fField->SetFontAndColor(font, mask);
	_FitHeight();
	_LayoutField();
	Invalidate();
}


void
BTextControl::SetText(const char* text)
{
	// Setting the same text again leaves caret, selection and scroll position alone, which
	// BTextView::SetText would reset. NULL counts as the empty text.
	if (strcmp(text != NULL ? text : "", fField->Text()) == 0)
		return;
	fField->SetText(text);
}


const char*
BTextControl::Text() const
{
	return fField->Text();
}


BTextView*
BTextControl::TextView() const
{
	return fField;
}


void
BTextControl::SetDivider(float position)
{
	// Rounded before the comparison: 40.6 becomes 41, and asking for 40.6 again changes nothing.
	position = std::max(0.0f, floorf(position + 0.5f));
	if (position == fDivider)
		return;
	fDivider = position;
	_LayoutField();
	Invalidate();
}


float
BTextControl::Divider() const
{
	return fDivider;
}
