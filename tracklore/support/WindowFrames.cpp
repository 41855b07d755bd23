/*
 * Both functions go through the shared Settings object, fetched anew on each call and checked for
 * NULL before use.
 */
#include "WindowFrames.h"

#include "Settings.h"


BRect
stored_frame(const char* key, BRect fallback)
{
	Settings* settings = Settings::get_settings();
	// A default BRect has width -1, so without a store the test below picks the fallback.
	BRect frame;
	if (settings != NULL)
		frame = settings->GetRect(key);
	return frame.Width() < 1 ? fallback : frame;
}


void
store_frame(const char* key, BRect frame)
{
	Settings* settings = Settings::get_settings();
	if (settings != NULL)
		settings->SetRect(key, frame);
}
