#ifndef _GRAPHICS_DEFS_H
#define _GRAPHICS_DEFS_H

#include <SupportDefs.h>

typedef struct pattern {
	uint8					data[8];
} pattern;

extern const pattern B_SOLID_HIGH;
extern const pattern B_MIXED_COLORS;
extern const pattern B_SOLID_LOW;

typedef struct rgb_color {
	uint8					red;
	uint8					green;
	uint8					blue;
	uint8					alpha;
} rgb_color;

inline bool
operator==(const rgb_color& a, const rgb_color& b)
{
	return a.red == b.red && a.green == b.green && a.blue == b.blue
		&& a.alpha == b.alpha;
}

inline bool
operator!=(const rgb_color& a, const rgb_color& b)
{
	return !(a == b);
}

inline rgb_color
make_color(uint8 red, uint8 green, uint8 blue, uint8 alpha = 255)
{
	rgb_color color = {red, green, blue, alpha};
	return color;
}

// The colour that marks "no colour": a view with this view colour is not
// erased before it draws, and a pixel of this value in a 32-bit bitmap is
// not drawn in B_OP_OVER.
extern const rgb_color B_TRANSPARENT_COLOR;
extern const rgb_color B_TRANSPARENT_32_BIT;
extern const uint8 B_TRANSPARENT_8_BIT;

#define B_TRANSPARENT_MAGIC_CMAP8	0xff
#define B_TRANSPARENT_MAGIC_RGBA32	0x00777477

// The system's 256-colour map: the colour of every B_CMAP8 index, and for
// every 15-bit colour (5 bits each of red, green and blue, red highest) the
// index that comes nearest.
typedef struct color_map {
	int32					id;
	rgb_color				color_list[256];
	uint8					inversion_map[256];
	uint8					index_map[32768];
} color_map;

typedef enum {
	B_NO_COLOR_SPACE = 0x0000,
	B_RGB32 = 0x0008,
	B_RGBA32 = 0x2008,
	B_RGB24 = 0x0003,
	B_RGB16 = 0x0005,
	B_RGB15 = 0x0010,
	B_RGBA15 = 0x2010,
	B_CMAP8 = 0x0004,
	B_GRAY8 = 0x0002,
	B_GRAY1 = 0x0001
} color_space;

typedef enum {
	B_OP_COPY,
	B_OP_OVER,
	B_OP_ERASE,
	B_OP_INVERT,
	B_OP_ADD,
	B_OP_SUBTRACT,
	B_OP_BLEND,
	B_OP_MIN,
	B_OP_MAX,
	B_OP_SELECT,
	B_OP_ALPHA
} drawing_mode;

typedef enum {
	B_PIXEL_ALPHA = 0,
	B_CONSTANT_ALPHA
} source_alpha;

typedef enum {
	B_ALPHA_OVERLAY = 0,
	B_ALPHA_COMPOSITE
} alpha_function;

#endif
