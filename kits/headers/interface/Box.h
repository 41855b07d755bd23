#ifndef _BOX_H
#define _BOX_H

#include <View.h>

// A frame around a group of views, with an optional label set into its top
// edge. B_FANCY_BORDER draws an etched line, B_PLAIN_BORDER a flat one,
// B_NO_BORDER nothing but the label.
class BBox : public BView {
public:
							BBox(BRect frame, const char* name = NULL,
								uint32 resizingMode
									= B_FOLLOW_LEFT | B_FOLLOW_TOP,
								uint32 flags = B_WILL_DRAW | B_FRAME_EVENTS
									| B_NAVIGABLE_JUMP,
								border_style border = B_FANCY_BORDER);
	virtual					~BBox();

	virtual void			AttachedToWindow();
	virtual void			Draw(BRect updateRect);
	virtual void			FrameResized(float newWidth, float newHeight);

	virtual void			SetBorder(border_style border);
	border_style			Border() const;
	// The label is copied; NULL removes it.
	void					SetLabel(const char* label);
	const char*				Label() const;

private:
	// Where the frame line runs: below the middle of the label's line when
	// there is a label, at the edge otherwise.
	float					_FrameTop() const;

	char*					fLabel;
	border_style			fBorder;
};

#endif
