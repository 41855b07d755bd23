#ifndef _SCROLL_VIEW_H
#define _SCROLL_VIEW_H

#include <View.h>

class BScrollBar;

// A frame around a target view, with scroll bars that scroll it. It is
// built around the target: its frame is the target's frame grown by the
// border and the bars, and the target moves inside it.
class BScrollView : public BView {
public:
							BScrollView(const char* name, BView* target,
								uint32 resizingMode
									= B_FOLLOW_LEFT | B_FOLLOW_TOP,
								uint32 flags = 0, bool horizontal = false,
								bool vertical = false,
								border_style border = B_FANCY_BORDER);
	virtual					~BScrollView();

	virtual void			Draw(BRect updateRect);
	virtual void			AttachedToWindow();

	BScrollBar*				ScrollBar(orientation direction) const;
	void					SetBorder(border_style border);
	border_style			Border() const;
	BView*					Target() const;

private:
	static BRect			_Frame(BView* target, bool horizontal,
								bool vertical, border_style border);
	static float			_BorderSize(border_style border);

	BView*					fTarget;
	BScrollBar*				fHorizontalBar;
	BScrollBar*				fVerticalBar;
	border_style			fBorder;
};

#endif
