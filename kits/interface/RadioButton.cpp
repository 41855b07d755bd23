/*
 * Draws a round on/off button and keeps at most one lit among the radio buttons that share a
 * parent. A mouse press starts tracking, moves in and out of the bounds only change the pressed
 * look, and a release inside turns the button on and invokes it; Space and Enter do the same
 * without tracking. SetValue() is where the siblings are switched off, so a change from code obeys
 * the same rule as a click.
 */
#include <RadioButton.h>

#include <math.h>

#include <Window.h>

#include "ControlLabel.h"


namespace {

const float kMarkSize = 12;
const float kLabelLeft = kMarkSize + 4;


// Fills the disc inscribed in the rectangle, one row of pixels at a time
// (views draw no ellipses).
void
fill_disc(BView* view, BRect frame)
{
	// Rectangle edges are inclusive, hence the + 1: a frame from 0 to 11 is 12 pixels wide and has
	// a radius of 6.
	float radius = (frame.Width() + 1) / 2;
	float cx = frame.left + radius;
	float cy = frame.top + radius;
	for (float y = frame.top; y <= frame.bottom; y++) {
		float dy = y + 0.5f - cy;
		float half = sqrtf(std::max(0.0f, radius * radius - dy * dy));
		// Takes the pixels whose centres lie inside the circle. In the top row of a disc with
		// radius 6 at 0, dy is -5.5 and half about 2.4, which gives columns 4 to 7.
		float left = floorf(cx - half + 0.5f);
		float right = ceilf(cx + half - 0.5f) - 1;
		if (right >= left)
			view->FillRect(BRect(left, y, right, y));
	}
}

} // namespace


BRadioButton::BRadioButton(BRect frame, const char* name, const char* label,
	BMessage* message, uint32 resizingMode, uint32 flags) :
	BControl(frame, name, label, message, resizingMode, flags),
	fPressed(false)
{
}


BRadioButton::~BRadioButton()
{
}


BRect
BRadioButton::_MarkFrame() const
{
	BRect bounds = Bounds();
	// Centres the mark and rounds to whole pixels: bounds from 0 to 17 put it at rows 3 to 14,
	// with three rows free on either side.
	float top = floorf((bounds.top + bounds.bottom - kMarkSize) / 2 + 0.5f);
	return BRect(bounds.left + 1, top, bounds.left + kMarkSize,
		top + kMarkSize - 1);
}


void
BRadioButton::Draw(BRect /*updateRect*/)
{
	rgb_color panel = ui_color(B_PANEL_BACKGROUND_COLOR);
	bool enabled = IsEnabled();
	BRect mark = _MarkFrame();

	// A sunken ring around a white (or, disabled, grey) face.
	SetHighColor(tint_color(panel, B_DARKEN_2_TINT));
	// Each smaller disc paints over the middle of the one before, so the order matters; the discs
	// are 12, 10, 8 and, for the dot, 4 pixels across.
	fill_disc(this, mark);
	SetHighColor(enabled ? tint_color(panel, B_DARKEN_4_TINT)
						 : tint_color(panel, B_DARKEN_1_TINT));
	fill_disc(this, mark.InsetByCopy(1, 1));
	SetHighColor(fPressed ? tint_color(panel, B_DARKEN_1_TINT)
			: enabled	  ? make_color(255, 255, 255)
						  : panel);
	fill_disc(this, mark.InsetByCopy(2, 2));
	if (Value() == B_CONTROL_ON) {
		SetHighColor(enabled ? make_color(0, 0, 0)
							 : tint_color(panel, B_DISABLED_LABEL_TINT));
		fill_disc(this, mark.InsetByCopy(4, 4));
	}
	BPrivate::draw_control_label(this, Label(), Bounds().left + kLabelLeft,
		enabled, IsFocus());
}


void
BRadioButton::MouseDown(BPoint /*where*/)
{
	if (!IsEnabled())
		return;
	SetTracking(true);
	fPressed = true;
	Invalidate(_MarkFrame());
}


void
BRadioButton::MouseMoved(BPoint where, uint32 /*transit*/,
	const BMessage* /*dragMessage*/)
{
	if (!IsTracking())
		return;
	bool pressed = Bounds().Contains(where);
	// Redraws only when the pointer crosses the edge of the button, not on each move.
	if (pressed == fPressed)
		return;
	fPressed = pressed;
	Invalidate(_MarkFrame());
}


void
BRadioButton::MouseUp(BPoint where)
{
	if (!IsTracking())
		return;
	SetTracking(false);
	fPressed = false;
	Invalidate(_MarkFrame());
	if (Bounds().Contains(where)) {
		// The value is set before Invoke(), so that whoever receives the message finds the button
		// already on.
		SetValue(B_CONTROL_ON);
		// A radio button without a message has nothing to send.
		(void)Invoke();
	}
}


void
BRadioButton::KeyDown(const char* bytes, int32 numBytes)
{
	if (IsEnabled() && numBytes == 1
		&& (bytes[0] == B_SPACE || bytes[0] == B_ENTER)) {
		SetValue(B_CONTROL_ON);
		// A radio button without a message has nothing to send.
		(void)Invoke();
		return;
	}
	BView::KeyDown(bytes, numBytes);
}


void
BRadioButton::GetPreferredSize(float* width, float* height)
{
	font_height fontHeight;
	GetFontHeight(&fontHeight);
	if (width != NULL)
		*width = BPrivate::control_label_width(this, Label(), kLabelLeft + 1);
	if (height != NULL) {
		*height = std::max(kMarkSize + 2,
			ceilf(fontHeight.ascent + fontHeight.descent + 2));
	}
}


void
BRadioButton::SetValue(int32 value)
{
	// Any value other than off counts as on, so 5 is stored as B_CONTROL_ON.
	if (value != B_CONTROL_OFF)
		value = B_CONTROL_ON;
	if (value == B_CONTROL_ON) {
		// The siblings of a view added to the window itself are the
		// window's other children.
		BView* parent = Parent();
		BWindow* window = Window();
		int32 count = parent != NULL ? parent->CountChildren()
			: window != NULL		 ? window->CountChildren()
									 : 0;
		for (int32 i = 0; i < count; i++) {
			BRadioButton* sibling = dynamic_cast<BRadioButton*>(
				parent != NULL ? parent->ChildAt(i) : window->ChildAt(i));
			// Children of other classes are skipped. The call names BControl so that it goes
			// straight to the base and runs no SetValue() override of the sibling.
			if (sibling != NULL && sibling != this)
				sibling->BControl::SetValue(B_CONTROL_OFF);
		}
	}
	BControl::SetValue(value);
}


status_t
BRadioButton::Invoke(BMessage* message)
{
	return BControl::Invoke(message);
}
