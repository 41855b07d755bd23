/*
 * Describes the single screen: its frame comes from the display, its colours from the system
 * colour map.
 */
#include <Screen.h>

#include <Window.h>

#include "host/Display.h"

const screen_id B_MAIN_SCREEN_ID = {0};


// Any id but the main screen's makes the object invalid; the other calls do not check this and
// still answer for the main screen.
BScreen::BScreen(screen_id id) :
	fValid(id.id == B_MAIN_SCREEN_ID.id)
{
}


BScreen::BScreen(BWindow* /*window*/) :
	fValid(true)
{
}


BScreen::~BScreen()
{
}


bool
BScreen::IsValid()
{
	return fValid;
}


status_t
BScreen::SetToNext()
{
	// There is one screen.
	return B_ERROR;
}


screen_id
BScreen::ID()
{
	return B_MAIN_SCREEN_ID;
}


BRect
BScreen::Frame()
{
	BPrivate::IntRect frame = BPrivate::Display::Default()->ScreenFrame();
	return BRect(frame.left, frame.top, frame.right, frame.bottom);
}


color_space
BScreen::ColorSpace()
{
	return B_RGB32;
}


const color_map*
BScreen::ColorMap()
{
	return system_colors();
}


uint8
BScreen::IndexForColor(rgb_color color)
{
	return IndexForColor(color.red, color.green, color.blue, color.alpha);
}


uint8
BScreen::IndexForColor(uint8 red, uint8 green, uint8 blue, uint8 alpha)
{
	// Mostly transparent colours, and the magic transparent colour whatever its alpha, map to the
	// transparent index.
	if (alpha < 128
		|| (red == B_TRANSPARENT_32_BIT.red
			&& green == B_TRANSPARENT_32_BIT.green
			&& blue == B_TRANSPARENT_32_BIT.blue))
		return B_TRANSPARENT_MAGIC_CMAP8;
	// The top five bits of each channel form a 15-bit index: pure red gives 31 << 10 = 31744.
	return system_colors()
		->index_map[((red >> 3) << 10) | ((green >> 3) << 5) | (blue >> 3)];
}


rgb_color
BScreen::ColorForIndex(uint8 index)
{
	return system_colors()->color_list[index];
}


uint8
BScreen::InvertIndex(uint8 index)
{
	return system_colors()->inversion_map[index];
}
