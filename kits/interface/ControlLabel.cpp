/*
 * Measures, draws and stores the text of a control. Drawing uses the view's current font and
 * leaves the view's high and low colours changed, so a caller that draws afterwards must set its
 * own.
 */
#include "ControlLabel.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>


namespace BPrivate {

void
draw_control_label(BView* view, const char* label, float x, bool enabled,
	bool focused)
{
	if (label == NULL)
		return;
	rgb_color panel = ui_color(B_PANEL_BACKGROUND_COLOR);
	font_height height;
	view->GetFontHeight(&height);
	BRect bounds = view->Bounds();
	// Centres the ascent and descent, not the whole line spacing, and rounds to a whole pixel:
	// bounds 0 to 20, ascent 11 and descent 3 give floorf(14.5) = 14.
	float baseline = floorf(
		(bounds.top + bounds.bottom + height.ascent - height.descent) / 2
		+ 0.5f);
	view->SetHighColor(enabled ? make_color(0, 0, 0)
							   : tint_color(panel, B_DISABLED_LABEL_TINT));
	view->SetLowColor(view->ViewColor());
	view->DrawString(label, BPoint(x, baseline));
	if (focused && enabled) {
		float width = view->StringWidth(label);
		// In a low view the underline moves up to the last row instead of falling outside the
		// bounds.
		float y = std::min(bounds.bottom, baseline + 2);
		view->SetHighColor(ui_color(B_KEYBOARD_NAVIGATION_COLOR));
		view->StrokeLine(BPoint(x, y), BPoint(x + width, y));
	}
}


float
control_label_width(const BView* view, const char* label, float markWidth)
{
	return ceilf(markWidth + (label != NULL ? view->StringWidth(label) : 0));
}

bool
replace_label(char** field, const char* text)
{
	if ((text == NULL && *field == NULL)
		|| (text != NULL && *field != NULL && strcmp(text, *field) == 0)) {
		return false;
	}
	free(*field);
	*field = text != NULL ? strdup(text) : NULL;
	return true;
}

} // namespace BPrivate
