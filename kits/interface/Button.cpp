/*
 * Draws a push button and sends its message on a click or on Space or Enter. MouseDown() starts
 * tracking and turns the value on, MouseMoved() switches it as the pointer leaves and returns, and
 * MouseUp() turns it off and invokes if the pointer is still inside. The value therefore serves
 * only as the pressed look while the mouse is down. MakeDefault() keeps the button's own flag and
 * the window's default button in step.
 */
#include <Button.h>

#include <math.h>
#include <string.h>

#include <Window.h>


BButton::BButton(BRect frame, const char* name, const char* label,
	BMessage* message, uint32 resizingMode, uint32 flags) :
	BControl(frame, name, label, message, resizingMode, flags),
	fDefault(false)
{
}


BButton::~BButton()
{
}


void
BButton::Draw(BRect /*updateRect*/)
{
	rgb_color panel = ui_color(B_PANEL_BACKGROUND_COLOR);
	rgb_color light = tint_color(panel, B_LIGHTEN_MAX_TINT);
	rgb_color shadow = tint_color(panel, B_DARKEN_2_TINT);
	rgb_color dark = tint_color(panel, B_DARKEN_4_TINT);
	bool pressed = Value() == B_CONTROL_ON;
	BRect r = Bounds();

	// The default ring takes the outermost pixel, and the rest of the button shrinks to fit inside
	// it.
	if (fDefault) {
		SetHighColor(dark);
		StrokeRect(r);
		r.InsetBy(1, 1);
	}
	SetHighColor(shadow);
	StrokeRect(r);
	r.InsetBy(1, 1);
	SetHighColor(pressed ? shadow : panel);
	FillRect(r);
	// Light at the left and top with shadow at the right and bottom looks raised; swapping them
	// when pressed looks sunken.
	SetHighColor(pressed ? dark : light);
	StrokeLine(r.LeftBottom(), r.LeftTop());
	StrokeLine(r.LeftTop(), r.RightTop());
	SetHighColor(pressed ? light : shadow);
	StrokeLine(r.RightTop(), r.RightBottom());
	StrokeLine(r.RightBottom(), r.LeftBottom());

	if (Label() != NULL) {
		font_height height;
		GetFontHeight(&height);
		float width = StringWidth(Label());
		BRect bounds = Bounds();
		// Centres the label and rounds to whole pixels. In bounds of 75 by 24, a label 30 wide
		// with ascent 10 and descent 3 starts at x = 23 with its baseline at y = 16.
		BPoint at(floorf((bounds.left + bounds.right - width) / 2 + 0.5f),
			floorf((bounds.top + bounds.bottom + height.ascent - height.descent)
					/ 2
				+ 0.5f));
		SetHighColor(IsEnabled() ? make_color(0, 0, 0)
								 : tint_color(panel, B_DISABLED_LABEL_TINT));
		SetLowColor(pressed ? shadow : panel);
		DrawString(Label(), at);
	}
	if (IsFocus() && IsEnabled()) {
		SetHighColor(ui_color(B_KEYBOARD_NAVIGATION_COLOR));
		BRect bounds = Bounds();
		float width = StringWidth(Label() != NULL ? Label() : "");
		float left = floorf((bounds.left + bounds.right - width) / 2);
		float y = bounds.bottom - 4;
		StrokeLine(BPoint(left, y), BPoint(left + width, y));
	}
}


void
BButton::MouseDown(BPoint /*where*/)
{
	if (!IsEnabled())
		return;
	SetTracking(true);
	SetValue(B_CONTROL_ON);
}


void
BButton::MouseMoved(BPoint where, uint32 /*transit*/,
	const BMessage* /*dragMessage*/)
{
	if (!IsTracking())
		return;
	SetValue(Bounds().Contains(where) ? B_CONTROL_ON : B_CONTROL_OFF);
}


void
BButton::MouseUp(BPoint where)
{
	if (!IsTracking())
		return;
	SetTracking(false);
	bool inside = Bounds().Contains(where);
	// Comes before Invoke(), which copies the value into the message, so a click reports
	// B_CONTROL_OFF.
	SetValue(B_CONTROL_OFF);
	// A button without a message has nothing to send.
	if (inside)
		(void)Invoke();
}


void
BButton::KeyDown(const char* bytes, int32 numBytes)
{
	// Differs from BControl::KeyDown(), which also toggles the value: a button has no lasting
	// state to change.
	if (IsEnabled() && numBytes == 1
		&& (bytes[0] == B_SPACE || bytes[0] == B_ENTER)) {
		// A button without a message has nothing to send.
		(void)Invoke();
		return;
	}
	BView::KeyDown(bytes, numBytes);
}


void
BButton::GetPreferredSize(float* width, float* height)
{
	font_height fontHeight;
	GetFontHeight(&fontHeight);
	float labelWidth = StringWidth(Label() != NULL ? Label() : "");
	// Either pointer may be NULL. A label 40 wide gets the minimum of 75, one 70 wide gets 90.
	if (width != NULL)
		*width = std::max(75.0f, ceilf(labelWidth + 20));
	if (height != NULL)
		*height = ceilf(fontHeight.ascent + fontHeight.descent + 12);
}


status_t
BButton::Invoke(BMessage* message)
{
	return BControl::Invoke(message);
}


void
BButton::MakeDefault(bool isDefault)
{
	if (isDefault == fDefault)
		return;
	// Set before the window is told, so a call back with the same state returns at the check above
	// instead of going round again.
	fDefault = isDefault;
	BWindow* window = Window();
	if (window != NULL) {
		if (isDefault && window->DefaultButton() != this)
			window->SetDefaultButton(this);
		else if (!isDefault && window->DefaultButton() == this)
			window->SetDefaultButton(NULL);
	}
	Invalidate();
}


bool
BButton::IsDefault() const
{
	return fDefault;
}
