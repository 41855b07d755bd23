/*
 * Draws a check box with its label and toggles its value on a click. While the mouse is down,
 * fPressed alone changes the look; the value flips only when the button is released inside the
 * view, and the message goes out after that. Only the square is redrawn while tracking, and clicks
 * on the label count as well. Keys are left to BControl, which toggles and invokes in the same
 * order.
 */
#include <CheckBox.h>

#include <math.h>

#include "ControlLabel.h"


namespace {

const float kBoxSize = 12;
const float kLabelLeft = kBoxSize + 4;

} // namespace


BCheckBox::BCheckBox(BRect frame, const char* name, const char* label,
	BMessage* message, uint32 resizingMode, uint32 flags) :
	BControl(frame, name, label, message, resizingMode, flags),
	fPressed(false)
{
}


BCheckBox::~BCheckBox()
{
}


BRect
BCheckBox::_BoxFrame() const
{
	BRect bounds = Bounds();
	// Centres the 12 pixel square in the height: bounds 18 high give floor(3.5) = 3, so it covers
	// rows 3 to 14.
	float top = floorf((bounds.top + bounds.bottom - kBoxSize) / 2 + 0.5f);
	return BRect(bounds.left + 1, top, bounds.left + kBoxSize,
		top + kBoxSize - 1);
}


void
BCheckBox::Draw(BRect /*updateRect*/)
{
	rgb_color panel = ui_color(B_PANEL_BACKGROUND_COLOR);
	bool enabled = IsEnabled();
	BRect box = _BoxFrame();

	// A sunken square: white when it can be changed, panel grey when not.
	SetHighColor(tint_color(panel, B_DARKEN_2_TINT));
	StrokeLine(box.LeftBottom(), box.LeftTop());
	StrokeLine(box.LeftTop(), box.RightTop());
	SetHighColor(tint_color(panel, B_LIGHTEN_MAX_TINT));
	StrokeLine(box.RightTop(), box.RightBottom());
	StrokeLine(box.RightBottom(), box.LeftBottom());
	BRect inside = box.InsetByCopy(1, 1);
	SetHighColor(enabled ? tint_color(panel, B_DARKEN_4_TINT)
						 : tint_color(panel, B_DARKEN_1_TINT));
	StrokeRect(inside);
	inside.InsetBy(1, 1);
	// A held box is shaded before its value changes, so the user can still move away and let go
	// without effect.
	SetHighColor(fPressed ? tint_color(panel, B_DARKEN_1_TINT)
			: enabled	  ? make_color(255, 255, 255)
						  : panel);
	FillRect(inside);

	if (Value() == B_CONTROL_ON) {
		// A cross, two pixels thick.
		BRect mark = inside.InsetByCopy(1, 1);
		SetHighColor(enabled ? make_color(0, 0, 0)
							 : tint_color(panel, B_DISABLED_LABEL_TINT));
		StrokeLine(mark.LeftTop(), mark.RightBottom());
		// The second stroke lies one pixel beside the first and is shortened to stay within the
		// mark.
		StrokeLine(mark.LeftTop() + BPoint(1, 0),
			mark.RightBottom() - BPoint(0, 1));
		StrokeLine(mark.LeftBottom(), mark.RightTop());
		StrokeLine(mark.LeftBottom() + BPoint(1, 0),
			mark.RightTop() + BPoint(0, 1));
	}
	BPrivate::draw_control_label(this, Label(), Bounds().left + kLabelLeft,
		enabled, IsFocus());
}


void
BCheckBox::MouseDown(BPoint /*where*/)
{
	if (!IsEnabled())
		return;
	SetTracking(true);
	fPressed = true;
	Invalidate(_BoxFrame());
}


void
BCheckBox::MouseMoved(BPoint where, uint32 /*transit*/,
	const BMessage* /*dragMessage*/)
{
	if (!IsTracking())
		return;
	bool pressed = Bounds().Contains(where);
	// Redraws only when the pointer crosses the view's edge, not on each move.
	if (pressed == fPressed)
		return;
	fPressed = pressed;
	Invalidate(_BoxFrame());
}


void
BCheckBox::MouseUp(BPoint where)
{
	if (!IsTracking())
		return;
	SetTracking(false);
	fPressed = false;
	Invalidate(_BoxFrame());
	if (Bounds().Contains(where)) {
		// The value changes first, as Invoke() puts the current value into the message.
		SetValue(Value() == B_CONTROL_ON ? B_CONTROL_OFF : B_CONTROL_ON);
		// A check box without a message has nothing to send.
		(void)Invoke();
	}
}


void
BCheckBox::GetPreferredSize(float* width, float* height)
{
	font_height fontHeight;
	GetFontHeight(&fontHeight);
	if (width != NULL)
		*width = BPrivate::control_label_width(this, Label(), kLabelLeft + 1);
	// The height fits both box and text: an ascent of 10 and a descent of 3 give 15, and a smaller
	// font gets no less than 14.
	if (height != NULL) {
		*height = std::max(kBoxSize + 2,
			ceilf(fontHeight.ascent + fontHeight.descent + 2));
	}
}
