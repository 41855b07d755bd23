/*
 * Draws a scroll bar and turns presses and drags on it into scrolling of a target view. Input ends
 * in SetValue(), which clamps and rounds the value, redraws the bar and calls ValueChanged() to
 * scroll the target. The bar and its target point at each other, so SetTarget() and the destructor
 * have to keep both sides in step. The thumb is not stored: _ThumbFrame() derives it from the
 * bounds, range, value and proportion each time, and _ValueFor() goes the other way during a drag.
 * fPressed holds the part under the press from MouseDown() to MouseUp().
 */
#include <ScrollBar.h>

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include <Window.h>

// Parts of the bar a press can land on.
enum {
	kNothing = 0,
	kArrowBack,
	kArrowForward,
	kTroughBack,
	kTroughForward,
	kThumb
};

static const float kMinimumThumb = 15.0f;


// A maximum below the minimum is raised to it, which leaves an empty range: the bar then draws
// disabled and ignores presses. fTarget starts as NULL so that SetTarget() sees no earlier target
// to detach from.
BScrollBar::BScrollBar(BRect frame, const char* name, BView* target, float min,
	float max, orientation direction) :
	BView(frame, name,
		direction == B_VERTICAL ? B_FOLLOW_TOP_BOTTOM | B_FOLLOW_RIGHT
								: B_FOLLOW_LEFT_RIGHT | B_FOLLOW_BOTTOM,
		B_WILL_DRAW | B_FRAME_EVENTS),
	fTarget(NULL),
	fMin(min),
	fMax(max < min ? min : max),
	fValue(min),
	fProportion(0),
	fSmallStep(1),
	fLargeStep(10),
	fOrientation(direction),
	fPressed(kNothing),
	fDragOffset(0),
	fTargetName(NULL)
{
	SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	SetTarget(target);
}


BScrollBar::~BScrollBar()
{
	// The target must not keep a pointer to a deleted bar. It is cleared only where it still names
	// this bar, as another one may have taken its place.
	if (fTarget != NULL) {
		if (fOrientation == B_VERTICAL && fTarget->fVerticalScrollBar == this)
			fTarget->fVerticalScrollBar = NULL;
		if (fOrientation == B_HORIZONTAL
			&& fTarget->fHorizontalScrollBar == this)
			fTarget->fHorizontalScrollBar = NULL;
	}
	free(fTargetName);
}


void
BScrollBar::AttachedToWindow()
{
	// A target given by name before the bar had a window can only be looked up now. One that is
	// already set is kept.
	if (fTarget == NULL && fTargetName != NULL && Window() != NULL)
		SetTarget(Window()->FindView(fTargetName));
}


void
BScrollBar::SetTarget(BView* target)
{
	// The old target lets go of the bar before the new one is linked, so that only one view refers
	// to it.
	if (fTarget != NULL) {
		if (fOrientation == B_VERTICAL)
			fTarget->fVerticalScrollBar = NULL;
		else
			fTarget->fHorizontalScrollBar = NULL;
	}
	fTarget = target;
	if (target != NULL) {
		if (fOrientation == B_VERTICAL)
			target->fVerticalScrollBar = this;
		else
			target->fHorizontalScrollBar = this;
	}
}


void
BScrollBar::SetTarget(const char* targetName)
{
	// The name is copied, so the caller's string need not outlive the call. NULL forgets the name
	// but leaves the current target in place.
	free(fTargetName);
	fTargetName = targetName != NULL ? strdup(targetName) : NULL;
	if (Window() != NULL && targetName != NULL)
		SetTarget(Window()->FindView(targetName));
}


BView*
BScrollBar::Target() const
{
	return fTarget;
}


orientation
BScrollBar::Orientation() const
{
	return fOrientation;
}


void
BScrollBar::SetValue(float value)
{
	_SetValue(value, true);
}


void
BScrollBar::_SetValue(float value, bool notify)
{
	// Values are whole numbers within the range. Stopping when nothing changed also ends the loop
	// that would arise if scrolling the target set the bar's value again.
	value = roundf(std::clamp(value, fMin, fMax));
	if (value == fValue)
		return;
	fValue = value;
	Invalidate();
	// Without `notify` the bar follows a new value but does not scroll its target.
	if (notify)
		ValueChanged(value);
}


void
BScrollBar::ValueChanged(float newValue)
{
	if (fTarget == NULL)
		return;
	// Starts from the target's present origin, so that scrolling along one axis leaves the other
	// where it is.
	BPoint origin = fTarget->Bounds().LeftTop();
	if (fOrientation == B_VERTICAL)
		origin.y = newValue;
	else
		origin.x = newValue;
	fTarget->ScrollTo(origin);
}


float
BScrollBar::Value() const
{
	return fValue;
}


void
BScrollBar::SetProportion(float proportion)
{
	proportion = std::clamp(proportion, 0.0f, 1.0f);
	if (proportion == fProportion)
		return;
	fProportion = proportion;
	Invalidate();
}


float
BScrollBar::Proportion() const
{
	return fProportion;
}


void
BScrollBar::SetRange(float min, float max)
{
	if (max < min)
		max = min;
	if (min == fMin && max == fMax)
		return;
	// The new limits must be stored before SetValue() below, which clamps to them: with a value of
	// 80, a new range of 0 to 50 moves the value to 50 and scrolls the target there.
	fMin = min;
	fMax = max;
	Invalidate();
	// A value outside the new range moves inside it, and the target with it.
	if (fValue < fMin || fValue > fMax)
		SetValue(fValue);
}


void
BScrollBar::GetRange(float* min, float* max) const
{
	if (min != NULL)
		*min = fMin;
	if (max != NULL)
		*max = fMax;
}


void
BScrollBar::SetSteps(float smallStep, float largeStep)
{
	fSmallStep = smallStep;
	fLargeStep = largeStep;
}


void
BScrollBar::GetSteps(float* smallStep, float* largeStep) const
{
	if (smallStep != NULL)
		*smallStep = fSmallStep;
	if (largeStep != NULL)
		*largeStep = fLargeStep;
}


void
BScrollBar::FrameResized(float /*newWidth*/, float /*newHeight*/)
{
	// The arrows, trough and thumb all depend on the bounds, so the whole bar is drawn again.
	Invalidate();
}


// The length along the bar of what lies between the arrows.
float
BScrollBar::_Length() const
{
	BRect bounds = Bounds();
	float whole = fOrientation == B_VERTICAL ? bounds.Height() : bounds.Width();
	float thickness = fOrientation == B_VERTICAL ? bounds.Width()
												 : bounds.Height();
	// Each arrow is a square as long as the bar is thick. For a vertical bar with width 14 and
	// height 199, this is 200 - 2 * 15 = 170 pixels.
	return whole + 1 - 2 * (thickness + 1);
}


BRect
BScrollBar::_TroughFrame() const
{
	BRect bounds = Bounds();
	if (fOrientation == B_VERTICAL) {
		float arrow = bounds.Width() + 1;
		return BRect(bounds.left, bounds.top + arrow, bounds.right,
			bounds.bottom - arrow);
	}
	float arrow = bounds.Height() + 1;
	return BRect(bounds.left + arrow, bounds.top, bounds.right - arrow,
		bounds.bottom);
}


BRect
BScrollBar::_ThumbFrame() const
{
	BRect trough = _TroughFrame();
	float length = _Length();
	// With nothing to scroll, or no room for the smallest thumb, there is no thumb; callers detect
	// this with IsValid().
	if (fMax <= fMin || length <= kMinimumThumb)
		return BRect();
	// A proportion of 0, the initial value, is shown as a tenth.
	float proportion = fProportion > 0 ? fProportion : 0.1f;
	float thumb = std::max(kMinimumThumb, floorf(length * proportion));
	thumb = std::min(thumb, length);
	// The value is mapped to the space the thumb can travel, not to the whole trough. With a
	// length of 170, proportion 0.5 and value 50 of 0 to 100, the thumb is 85 long and sits at 42;
	// in a trough starting at 15 it covers 57 to 141.
	float position = floorf((length - thumb) * (fValue - fMin) / (fMax - fMin));
	if (fOrientation == B_VERTICAL) {
		return BRect(trough.left, trough.top + position, trough.right,
			trough.top + position + thumb - 1);
	}
	return BRect(trough.left + position, trough.top,
		trough.left + position + thumb - 1, trough.bottom);
}


float
BScrollBar::_ValueFor(float position) const
{
	float length = _Length();
	BRect thumb = _ThumbFrame();
	float size = fOrientation == B_VERTICAL ? thumb.Height() + 1
											: thumb.Width() + 1;
	// A thumb that fills the trough cannot travel; returning here avoids dividing by zero.
	if (length - size <= 0)
		return fMin;
	// Reverses the mapping in _ThumbFrame(): with 85 pixels of travel, position 42 in a range of 0
	// to 100 gives about 49.4, which SetValue() rounds to 49. Positions beyond the ends give
	// values outside the range, which SetValue() clamps.
	return fMin + (fMax - fMin) * position / (length - size);
}


void
BScrollBar::Draw(BRect /*updateRect*/)
{
	rgb_color panel = ui_color(B_PANEL_BACKGROUND_COLOR);
	rgb_color light = tint_color(panel, B_LIGHTEN_MAX_TINT);
	rgb_color shadow = tint_color(panel, B_DARKEN_2_TINT);
	rgb_color dark = tint_color(panel, B_DARKEN_4_TINT);
	rgb_color trough = tint_color(panel, B_DARKEN_1_TINT);
	bool enabled = fMax > fMin;
	BRect bounds = Bounds();

	// Draws a raised box; when pressed, the light and dark edges change sides so that it looks
	// sunken.
	auto bevel = [&](BRect r, bool pressed) {
		SetHighColor(pressed ? shadow : panel);
		FillRect(r);
		SetHighColor(pressed ? dark : light);
		StrokeLine(r.LeftBottom(), r.LeftTop());
		StrokeLine(r.LeftTop(), r.RightTop());
		SetHighColor(pressed ? light : shadow);
		StrokeLine(r.RightTop(), r.RightBottom());
		StrokeLine(r.RightBottom(), r.LeftBottom());
	};

	BRect troughFrame = _TroughFrame();
	SetHighColor(trough);
	FillRect(troughFrame);
	SetHighColor(shadow);
	StrokeRect(bounds);

	// The arrows.
	float thickness = fOrientation == B_VERTICAL ? bounds.Width()
												 : bounds.Height();
	BRect back, forward;
	if (fOrientation == B_VERTICAL) {
		back = BRect(bounds.left, bounds.top, bounds.right,
			bounds.top + thickness);
		forward = BRect(bounds.left, bounds.bottom - thickness, bounds.right,
			bounds.bottom);
	} else {
		back = BRect(bounds.left, bounds.top, bounds.left + thickness,
			bounds.bottom);
		forward = BRect(bounds.right - thickness, bounds.top, bounds.right,
			bounds.bottom);
	}
	bevel(back, fPressed == kArrowBack);
	bevel(forward, fPressed == kArrowForward);
	SetHighColor(enabled ? dark : shadow);
	// A third of the thickness is left free around each arrowhead: with 14 the inset is 4, and the
	// head spans 4 to 10 of the square.
	float inset = floorf(thickness / 3);
	BRect b = back.InsetByCopy(inset, inset);
	BRect f = forward.InsetByCopy(inset, inset);
	if (fOrientation == B_VERTICAL) {
		FillTriangle(BPoint((b.left + b.right) / 2, b.top), b.LeftBottom(),
			b.RightBottom());
		FillTriangle(f.LeftTop(), f.RightTop(),
			BPoint((f.left + f.right) / 2, f.bottom));
	} else {
		FillTriangle(BPoint(b.left, (b.top + b.bottom) / 2), b.RightTop(),
			b.RightBottom());
		FillTriangle(f.LeftTop(), f.LeftBottom(),
			BPoint(f.right, (f.top + f.bottom) / 2));
	}

	if (enabled) {
		BRect thumb = _ThumbFrame();
		if (thumb.IsValid())
			bevel(thumb, false);
	}
}


void
BScrollBar::_Step(int32 part)
{
	// Steps past either end are clamped by SetValue(). The thumb has no case, since it moves by
	// dragging.
	switch (part) {
		case kArrowBack:
			SetValue(fValue - fSmallStep);
			break;
		case kArrowForward:
			SetValue(fValue + fSmallStep);
			break;
		case kTroughBack:
			SetValue(fValue - fLargeStep);
			break;
		case kTroughForward:
			SetValue(fValue + fLargeStep);
			break;
	}
}


void
BScrollBar::MouseDown(BPoint where)
{
	if (fMax <= fMin)
		return;
	BRect thumb = _ThumbFrame();
	BRect trough = _TroughFrame();
	float along = fOrientation == B_VERTICAL ? where.y : where.x;
	// The thumb is tested first because it lies inside the trough and would otherwise count as a
	// trough press.
	if (thumb.IsValid() && thumb.Contains(where)) {
		fPressed = kThumb;
		// Remembers where the thumb was grabbed, so that it does not jump to the pointer: a press
		// at 60 on a thumb starting at 57 stores 3.
		fDragOffset = along
			- (fOrientation == B_VERTICAL ? thumb.top : thumb.left);
		return;
	}
	float troughStart = fOrientation == B_VERTICAL ? trough.top : trough.left;
	float troughEnd = fOrientation == B_VERTICAL ? trough.bottom : trough.right;
	float thumbStart = fOrientation == B_VERTICAL ? thumb.top : thumb.left;
	if (along < troughStart)
		fPressed = kArrowBack;
	else if (along > troughEnd)
		fPressed = kArrowForward;
	else
		fPressed = along < thumbStart ? kTroughBack : kTroughForward;
	// A press makes one step; holding the button adds no more here.
	_Step(fPressed);
	// Needed even when the value did not change, as at the end of the range, so that a pressed
	// arrow is drawn sunken.
	Invalidate();
}


void
BScrollBar::MouseMoved(BPoint where, uint32 /*transit*/,
	const BMessage* /*dragMessage*/)
{
	if (fPressed != kThumb)
		return;
	BRect trough = _TroughFrame();
	float along = fOrientation == B_VERTICAL ? where.y - trough.top
											 : where.x - trough.left;
	// The pointer's place in the trough less the grab offset is the thumb's new position: pointer
	// 70, trough start 15 and offset 3 give 52.
	SetValue(_ValueFor(along - fDragOffset));
}


void
BScrollBar::MouseUp(BPoint /*where*/)
{
	if (fPressed == kNothing)
		return;
	fPressed = kNothing;
	// Draws a pressed arrow raised again.
	Invalidate();
}
