/*
 * Gives the interface headers a shared vocabulary: key characters, modifier and mouse button bits,
 * border, orientation and alignment choices, and names for the system colours. A color_which goes
 * through ui_color() to become an rgb_color, which tint_color() can then lighten or darken.
 * system_colors() answers a pointer to a const map, which callers read but do not fill in.
 */
#ifndef _INTERFACE_DEFS_H
#define _INTERFACE_DEFS_H

#include <GraphicsDefs.h>
#include <OS.h>

class BRect;

#define B_V_SCROLL_BAR_WIDTH	14.0f
#define B_H_SCROLL_BAR_HEIGHT	14.0f

// B_RETURN and B_ENTER are the same value, so a switch can have a case for only one of them.
enum {
	B_BACKSPACE = 0x08,
	B_RETURN = 0x0a,
	B_ENTER = 0x0a,
	B_SPACE = 0x20,
	B_TAB = 0x09,
	B_ESCAPE = 0x1b,
	B_LEFT_ARROW = 0x1c,
	B_RIGHT_ARROW = 0x1d,
	B_UP_ARROW = 0x1e,
	B_DOWN_ARROW = 0x1f,
	B_INSERT = 0x05,
	B_DELETE = 0x7f,
	B_HOME = 0x01,
	B_END = 0x04,
	B_PAGE_UP = 0x0b,
	B_PAGE_DOWN = 0x0c,
	B_FUNCTION_KEY = 0x10
};

// One bit each, so held modifiers combine in one word: shift with control is 0x01 | 0x04 = 0x05.
enum {
	B_SHIFT_KEY = 0x00000001,
	B_COMMAND_KEY = 0x00000002,
	B_CONTROL_KEY = 0x00000004,
	B_CAPS_LOCK = 0x00000008,
	B_SCROLL_LOCK = 0x00000010,
	B_NUM_LOCK = 0x00000020,
	B_OPTION_KEY = 0x00000040,
	B_MENU_KEY = 0x00000080
};

enum {
	B_PRIMARY_MOUSE_BUTTON = 0x01,
	B_SECONDARY_MOUSE_BUTTON = 0x02,
	B_TERTIARY_MOUSE_BUTTON = 0x04
};

typedef enum {
	B_PLAIN_BORDER,
	B_FANCY_BORDER,
	B_NO_BORDER
} border_style;

typedef enum {
	B_HORIZONTAL,
	B_VERTICAL
} orientation;

typedef enum {
	B_ALIGN_LEFT,
	B_ALIGN_RIGHT,
	B_ALIGN_CENTER
} alignment;

// The values have gaps (9 to 20, 21 to 100) and 0 names no colour, so they do not suit a densely
// packed table.
typedef enum {
	B_PANEL_BACKGROUND_COLOR = 1,
	B_MENU_BACKGROUND_COLOR = 2,
	B_WINDOW_TAB_COLOR = 3,
	B_KEYBOARD_NAVIGATION_COLOR = 4,
	B_DESKTOP_COLOR = 5,
	B_MENU_SELECTION_BACKGROUND_COLOR = 6,
	B_MENU_ITEM_TEXT_COLOR = 7,
	B_MENU_SELECTED_ITEM_TEXT_COLOR = 8,
	B_MENU_SELECTED_BORDER_COLOR = 9,
	B_TOOLTIP_BACKGROUND_COLOR = 20,
	B_TOOLTIP_TEXT_COLOR = 21,
	B_SUCCESS_COLOR = 100,
	B_FAILURE_COLOR = 101
} color_which;

// Tints for tint_color(): below 1 lightens, above 1 darkens.
#define B_LIGHTEN_MAX_TINT	0.0f
#define B_LIGHTEN_2_TINT	0.385f
#define B_LIGHTEN_1_TINT	0.590f
#define B_NO_TINT			1.0f
#define B_DARKEN_1_TINT		1.147f
#define B_DARKEN_2_TINT		1.295f
#define B_DARKEN_3_TINT		1.407f
#define B_DARKEN_4_TINT		1.63f
#define B_DARKEN_MAX_TINT	2.0f
#define B_DISABLED_LABEL_TINT	B_DARKEN_3_TINT
#define B_HIGHLIGHT_BACKGROUND_TINT	B_DARKEN_2_TINT
#define B_DISABLED_MARK_TINT	B_LIGHTEN_2_TINT

rgb_color ui_color(color_which which);
rgb_color tint_color(rgb_color color, float tint);

// The system's colour map, as BScreen::ColorMap() answers it.
const color_map* system_colors();

#endif
