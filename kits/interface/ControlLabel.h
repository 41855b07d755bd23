#ifndef INTERFACE_CONTROL_LABEL_H
#define INTERFACE_CONTROL_LABEL_H

#include <View.h>

namespace BPrivate {

// Draws a control's label with its left end at x, centred in the view's
// height: black when enabled, greyed when not, and underlined in the
// keyboard navigation colour when the control has the focus.
void draw_control_label(BView* view, const char* label, float x, bool enabled,
	bool focused);

// The width a control needs for a mark of `markWidth` and its label.
float
control_label_width(const BView* view, const char* label, float markWidth);

// Makes *field a copy of text (NULL stays NULL) and answers true; answers
// false and changes nothing when they are the same, so that a setter
// redraws only for a new text.
bool replace_label(char** field, const char* text);

} // namespace BPrivate

#endif
