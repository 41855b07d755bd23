#ifndef _SCREEN_H
#define _SCREEN_H

#include <InterfaceDefs.h>
#include <Rect.h>

class BWindow;

typedef struct {
	int32					id;
} screen_id;

extern const screen_id B_MAIN_SCREEN_ID;

// The one screen of the desktop: the X display's root window, or a
// 1024 by 768 screen when windows are drawn offscreen.
class BScreen {
public:
							BScreen(screen_id id = B_MAIN_SCREEN_ID);
							BScreen(BWindow* window);
							~BScreen();

	bool					IsValid();
	[[nodiscard]] status_t	SetToNext();
	screen_id				ID();

	BRect					Frame();
	color_space				ColorSpace();
	const color_map*		ColorMap();

	uint8					IndexForColor(rgb_color color);
	uint8					IndexForColor(uint8 red, uint8 green, uint8 blue,
								uint8 alpha = 255);
	rgb_color				ColorForIndex(uint8 index);
	uint8					InvertIndex(uint8 index);

private:
	bool					fValid;
};

#endif
