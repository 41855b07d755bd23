#ifndef _SCROLL_BAR_H
#define _SCROLL_BAR_H

#include <View.h>

// A bar that scrolls its target view: its value is the target's scroll
// position in the bar's direction, between the range's minimum and
// maximum. The arrows step by the small step, a click in the trough by the
// big step, and the thumb can be dragged.
class BScrollBar : public BView {
public:
							BScrollBar(BRect frame, const char* name,
								BView* target, float min, float max,
								orientation direction);
	virtual					~BScrollBar();

	virtual void			AttachedToWindow();
	virtual void			Draw(BRect updateRect);
	virtual void			MouseDown(BPoint where);
	virtual void			MouseUp(BPoint where);
	virtual void			MouseMoved(BPoint where, uint32 transit,
								const BMessage* dragMessage);
	virtual void			FrameResized(float newWidth, float newHeight);
	// Scrolls the target to the new value.
	virtual void			ValueChanged(float newValue);

	// The value is kept within the range and whole.
	void					SetValue(float value);
	float					Value() const;
	// The part of the whole that the target shows, 0 to 1; the thumb's
	// length follows it.
	void					SetProportion(float proportion);
	float					Proportion() const;
	void					SetRange(float min, float max);
	void					GetRange(float* min, float* max) const;
	void					SetSteps(float smallStep, float largeStep);
	void					GetSteps(float* smallStep, float* largeStep) const;
	void					SetTarget(BView* target);
	void					SetTarget(const char* targetName);
	BView*					Target() const;
	orientation				Orientation() const;

private:
	friend class BView;

	void					_SetValue(float value, bool notify);
	float					_Length() const;
	BRect					_ThumbFrame() const;
	BRect					_TroughFrame() const;
	float					_ValueFor(float position) const;
	void					_Step(int32 part);

	BView*					fTarget;
	float					fMin;
	float					fMax;
	float					fValue;
	float					fProportion;
	float					fSmallStep;
	float					fLargeStep;
	orientation				fOrientation;
	int32					fPressed;
	float					fDragOffset;
	char*					fTargetName;
};

#endif
