#ifndef _STRING_VIEW_H
#define _STRING_VIEW_H

#include <View.h>

// One line of text that the user cannot change, drawn on the view colour.
class BStringView : public BView {
public:
							BStringView(BRect frame, const char* name,
								const char* text,
								uint32 resizingMode
									= B_FOLLOW_LEFT | B_FOLLOW_TOP,
								uint32 flags = B_WILL_DRAW);
	virtual					~BStringView();

	virtual void			AttachedToWindow();
	virtual void			Draw(BRect updateRect);
	virtual void			GetPreferredSize(float* width, float* height);

	// The text is copied; NULL shows nothing.
	void					SetText(const char* text);
	const char*				Text() const;
	void					SetAlignment(alignment flag);
	alignment				Alignment() const;

private:
	char*					fText;
	alignment				fAlignment;
};

#endif
