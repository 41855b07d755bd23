/*
 * Supplies the fixed drawing patterns, the interface colours, the tinting of a colour, and the
 * 256-colour palette with its lookup tables. The palette is built on the first call of
 * system_colors() and shared from then on, so callers get a pointer they must not free.
 */
#include <InterfaceDefs.h>

#include <mutex>

const pattern B_SOLID_HIGH = {{0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}};
const pattern B_MIXED_COLORS = {
	{0xaa, 0x55, 0xaa, 0x55, 0xaa, 0x55, 0xaa, 0x55}};
const pattern B_SOLID_LOW = {{0, 0, 0, 0, 0, 0, 0, 0}};

const rgb_color B_TRANSPARENT_COLOR = {0x77, 0x74, 0x77, 0x00};
const rgb_color B_TRANSPARENT_32_BIT = {0x77, 0x74, 0x77, 0x00};
const uint8 B_TRANSPARENT_8_BIT = B_TRANSPARENT_MAGIC_CMAP8;


// Returns fixed values; a constant without a case below gives black.
rgb_color
ui_color(color_which which)
{
	// clang-format off
	switch (which) {
		case B_PANEL_BACKGROUND_COLOR: return make_color(216, 216, 216);
		case B_MENU_BACKGROUND_COLOR: return make_color(216, 216, 216);
		case B_WINDOW_TAB_COLOR: return make_color(255, 203, 0);
		case B_KEYBOARD_NAVIGATION_COLOR: return make_color(0, 0, 229);
		case B_DESKTOP_COLOR: return make_color(51, 102, 152);
		case B_MENU_SELECTION_BACKGROUND_COLOR: return make_color(115, 120, 184);
		case B_MENU_ITEM_TEXT_COLOR: return make_color(0, 0, 0);
		case B_MENU_SELECTED_ITEM_TEXT_COLOR: return make_color(255, 255, 255);
		case B_MENU_SELECTED_BORDER_COLOR: return make_color(0, 0, 0);
		case B_TOOLTIP_BACKGROUND_COLOR: return make_color(255, 255, 0);
		case B_TOOLTIP_TEXT_COLOR: return make_color(0, 0, 0);
		case B_SUCCESS_COLOR: return make_color(0, 255, 0);
		case B_FAILURE_COLOR: return make_color(255, 0, 0);
	}
	// clang-format on
	return make_color(0, 0, 0);
}


rgb_color
tint_color(rgb_color color, float tint)
{
	// Below 1 the colour moves towards white, above 1 towards black.
	rgb_color result;
	// A channel of 216 becomes 236 for a tint of 0.5 (216 + 39 * 0.5, rounded) and 108 for 1.5. A
	// tint of 0 gives white, 1 leaves the value alone and 2 gives black; beyond that range the
	// clamps apply. Alpha is not tinted.
	auto apply = [tint](uint8 value) -> uint8 {
		float v;
		if (tint < 1.0f)
			v = value + (255 - value) * (1.0f - tint);
		else
			v = value * (2.0f - tint);
		if (v < 0)
			v = 0;
		if (v > 255)
			v = 255;
		return uint8(v + 0.5f);
	};
	result.red = apply(color.red);
	result.green = apply(color.green);
	result.blue = apply(color.blue);
	result.alpha = color.alpha;
	return result;
}


// The kits' own 256 colours: a ramp of 32 greys, the 6 by 6 by 6 colour
// cube, a few greys of the desktop's look, and index 0xff as the
// transparent colour.
static void
build_system_colors(color_map& map)
{
	map.id = 0;
	int index = 0;
	for (int i = 0; i < 32; i++) {
		uint8 v = uint8(i * 255 / 31);
		map.color_list[index++] = make_color(v, v, v);
	}
	// The cube fills indices 32 to 247, with blue running fastest: red 255, green 0, blue 0 lands
	// at 32 + 5 * 36 = 212.
	static const uint8 kLevels[6] = {0, 51, 102, 153, 204, 255};
	for (int r = 0; r < 6; r++) {
		for (int g = 0; g < 6; g++) {
			for (int b = 0; b < 6; b++) {
				map.color_list[index++] = make_color(kLevels[r], kLevels[g],
					kLevels[b]);
			}
		}
	}
	// These seven fill 248 to 254, which leaves 255 as the last free index.
	static const uint8 kGreys[7] = {96, 152, 184, 190, 216, 232, 240};
	for (int i = 0; i < 7; i++)
		map.color_list[index++] = make_color(kGreys[i], kGreys[i], kGreys[i]);
	map.color_list[B_TRANSPARENT_MAGIC_CMAP8] = B_TRANSPARENT_32_BIT;

	// The key holds five bits each of red, green and blue, from high to low. Each part is scaled
	// back to 0 to 255, so 0x7c00 looks for the entry nearest to pure red.
	for (int32 i = 0; i < 32768; i++) {
		int32 red = ((i >> 10) & 0x1f) * 255 / 31;
		int32 green = ((i >> 5) & 0x1f) * 255 / 31;
		int32 blue = (i & 0x1f) * 255 / 31;
		int32 best = 0;
		int32 bestDistance = 0x7fffffff;
		// Stops before 255, so that no opaque colour is matched to the transparent entry.
		for (int32 c = 0; c < 255; c++) {
			const rgb_color& color = map.color_list[c];
			int32 dr = color.red - red;
			int32 dg = color.green - green;
			int32 db = color.blue - blue;
			int32 distance = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
			// On a tie the lower index wins: black is found at 0 in the grey ramp, not at 32 in
			// the cube.
			if (distance < bestDistance) {
				bestDistance = distance;
				best = c;
			}
		}
		map.index_map[i] = uint8(best);
	}
	// Needs index_map complete, since the inverted colour is looked up there. White at index 31
	// inverts to key 0 and so to index 0, black.
	for (int32 c = 0; c < 256; c++) {
		const rgb_color& color = map.color_list[c];
		int32 key = ((255 - color.red) >> 3) << 10
			| ((255 - color.green) >> 3) << 5 | ((255 - color.blue) >> 3);
		map.inversion_map[c] = c == B_TRANSPARENT_MAGIC_CMAP8
			? B_TRANSPARENT_MAGIC_CMAP8
			: map.index_map[key];
	}
}


const color_map*
system_colors()
{
	static color_map map;
	static std::once_flag once;
	// Concurrent first callers wait here until the tables are filled.
	std::call_once(once, [] { build_system_colors(map); });
	return &map;
}
