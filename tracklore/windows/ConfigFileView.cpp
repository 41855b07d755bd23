/*
 * Builds a settings page in its constructor alone: a stack of help lines and, under them, one
 * editable field filled from the settings store. Nothing is written back here; the window's OK
 * finds the field by its name and stores its text.
 */
#include "ConfigFileView.h"

#include <String.h>
#include <StringView.h>
#include <TextControl.h>

#include "Settings.h"
#include "SettingsKeys.h"
#include "ViewNames.h"


ConfigFileView::ConfigFileView(BRect frame) :
	BView(frame, kFileNamePage, B_FOLLOW_ALL_SIDES, B_WILL_DRAW)
{
	SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	Settings* settings = Settings::get_settings();

	BRect r = Bounds().InsetByCopy(5, 10);
	BRect line(r.left, r.top, r.right, r.top + 16);
	const char* const texts[] = {"Available format arguments are:",
		"     %a: Artist name", "     %t: Track name", "     %n: Track number",
		"     %b: Album name"};
	const int count = sizeof(texts) / sizeof(texts[0]);
	for (int i = 0; i < count; i++) {
		AddChild(new BStringView(line, NULL, texts[i],
			B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW));
		if (i + 1 < count) {
			// The last line is left in place, as its bottom positions the field. With r.top at 10
			// the five lines end at 26, 42, 58, 74 and 90, so the field starts at 95.
			line.top = line.bottom;
			line.bottom = line.top + 16;
		}
	}

	// A stored empty format stays empty (the renaming reads it as "%t").
	BString format = settings_offered_text(kFileNameFormatKey);
	// HasString tells a stored empty format from an absent one; without a store or a stored value
	// the offered text stays.
	if (settings != NULL && settings->HasString(kFileNameFormatKey, 0))
		format = settings->GetString(kFileNameFormatKey);
	BTextControl* field = new BTextControl(BRect(r.left, line.bottom + 5,
											   r.right, r.bottom),
		kFileNameFormatControl, "Filename Format", format.String(), NULL,
		B_FOLLOW_LEFT_RIGHT, B_WILL_DRAW | B_NAVIGABLE);
	field->SetDivider(90);
	AddChild(field);
}


ConfigFileView::~ConfigFileView()
{
}
