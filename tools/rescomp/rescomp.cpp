// Compiles a resource definition (text a person can edit: strings, and
// icons drawn as character pictures) into the resource table that the
// build puts into a program file and BResources reads back.
//
//   rescomp DEFINITION OUTPUT
//   rescomp --png PROGRAM TYPE ID SIZE OUTPUT
//
// The second form draws an icon of a built program file, read back from
// its resources as the program reads it, as a PNG picture of SIZE pixels
// (a whole multiple of the icon's own size, each pixel a square), for the
// desktop's icon theme.
//
// The definition, one statement per line ('#' starts a comment line):
//   string 'TYPE' ID "NAME" "TEXT"        a NUL-terminated string
//   colors                                 the characters of the pictures
//     C transparent | C R G B              (one per line), up to "end"
//   icon 'TYPE' ID "NAME" SIZE             SIZE lines of SIZE characters,
//     ...                                  then "end": a B_CMAP8 icon
// A name of "" gives the resource no name. Colours become the nearest
// entry of the system colour map; "transparent" is its transparent index.

#include <errno.h>
#include <stdio.h>
#include <string.h>

#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <Errors.h>
#include <File.h>
#include <GraphicsDefs.h>
#include <InterfaceDefs.h>
#include <Resources.h>

#include "host/PngWriter.h"
#include "storage/ResourceTable.h"

using BPrivate::ResourceEntry;

namespace {

struct Parser {
	std::string path;
	int line = 0;
	std::map<char, uint8> colors;
	std::vector<ResourceEntry> entries;
	std::string error;

	bool Fail(const std::string& what)
	{
		error = path + ":" + std::to_string(line) + ": " + what;
		return false;
	}
};


// The characters between a pair of quotes, from `at` on; advances past it.
bool
read_quoted(const std::string& text, size_t& at, char quote, std::string& out)
{
	while (at < text.size() && text[at] == ' ')
		at++;
	if (at >= text.size() || text[at] != quote)
		return false;
	size_t end = text.find(quote, at + 1);
	if (end == std::string::npos)
		return false;
	out = text.substr(at + 1, end - at - 1);
	at = end + 1;
	return true;
}


bool
read_number(const std::string& text, size_t& at, long& value)
{
	while (at < text.size() && text[at] == ' ')
		at++;
	const char* start = text.c_str() + at;
	char* end;
	errno = 0;
	value = strtol(start, &end, 10);
	if (end == start || errno != 0)
		return false;
	at += end - start;
	return true;
}


// Four characters as the type code they spell.
type_code
four_char_type(const std::string& text)
{
	type_code type = 0;
	for (char c : text)
		type = (type << 8) | (uint8)c;
	return type;
}


// 'TYPE' ID "NAME": the head of every resource statement.
bool
read_head(Parser& parser, const std::string& text, size_t& at,
	ResourceEntry& entry)
{
	std::string type;
	long id;
	if (!read_quoted(text, at, '\'', type) || type.size() != 4)
		return parser.Fail("expected a four-character type in single quotes");
	entry.type = four_char_type(type);
	if (!read_number(text, at, id))
		return parser.Fail("expected a resource id");
	entry.id = (int32)id;
	if (!read_quoted(text, at, '"', entry.name))
		return parser.Fail("expected a name in double quotes");
	for (const ResourceEntry& other : parser.entries) {
		if (other.type == entry.type && other.id == entry.id)
			return parser.Fail("a resource of this type and id exists already");
	}
	return true;
}


uint8
nearest_index(int red, int green, int blue)
{
	const color_map* map = system_colors();
	int best = 0;
	long bestDistance = -1;
	for (int c = 0; c < B_TRANSPARENT_MAGIC_CMAP8; c++) {
		const rgb_color& color = map->color_list[c];
		long dr = color.red - red;
		long dg = color.green - green;
		long db = color.blue - blue;
		long distance = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
		if (bestDistance < 0 || distance < bestDistance) {
			bestDistance = distance;
			best = c;
		}
	}
	return (uint8)best;
}


bool
parse(Parser& parser, std::istream& in)
{
	std::string text;
	while (std::getline(in, text)) {
		parser.line++;
		size_t at = text.find_first_not_of(" \t");
		if (at == std::string::npos || text[at] == '#')
			continue;
		std::string word = text.substr(at, text.find_first_of(" \t", at) - at);
		at += word.size();

		if (word == "string") {
			ResourceEntry entry;
			std::string value;
			if (!read_head(parser, text, at, entry))
				return false;
			if (!read_quoted(text, at, '"', value))
				return parser.Fail("expected the text in double quotes");
			entry.data = value;
			entry.data += '\0';
			parser.entries.push_back(entry);
		} else if (word == "colors") {
			while (std::getline(in, text)) {
				parser.line++;
				std::istringstream fields(text);
				std::string key;
				if (!(fields >> key) || key[0] == '#')
					continue;
				if (key == "end")
					break;
				if (key.size() != 1)
					return parser.Fail("a colour's key is one character");
				std::string rest;
				fields >> rest;
				if (rest == "transparent") {
					parser.colors[key[0]] = B_TRANSPARENT_MAGIC_CMAP8;
					continue;
				}
				int red, green, blue;
				std::istringstream numbers(text.substr(text.find(key) + 1));
				if (!(numbers >> red >> green >> blue) || red < 0 || red > 255
					|| green < 0 || green > 255 || blue < 0 || blue > 255)
					return parser.Fail("expected \"transparent\" or R G B");
				parser.colors[key[0]] = nearest_index(red, green, blue);
			}
		} else if (word == "icon") {
			ResourceEntry entry;
			long size;
			if (!read_head(parser, text, at, entry))
				return false;
			if (!read_number(text, at, size) || (size != 16 && size != 32))
				return parser.Fail("an icon is 16 or 32 pixels square");
			for (long row = 0; row < size; row++) {
				if (!std::getline(in, text))
					return parser.Fail("the picture ends early");
				parser.line++;
				size_t start = text.find_first_not_of(" \t");
				std::string pixels = start == std::string::npos
					? ""
					: text.substr(start);
				if ((long)pixels.size() != size)
					return parser.Fail("a picture row of "
						+ std::to_string(size) + " characters expected");
				for (char c : pixels) {
					auto color = parser.colors.find(c);
					if (color == parser.colors.end())
						return parser.Fail(
							std::string("no colour for '") + c + "'");
					entry.data += (char)color->second;
				}
			}
			if (!std::getline(in, text)
				|| text.find("end") == std::string::npos)
				return parser.Fail("expected \"end\" after the picture");
			parser.line++;
			parser.entries.push_back(entry);
		} else
			return parser.Fail("unknown statement \"" + word + "\"");
	}
	return true;
}


// The whole text as a number.
bool
whole_number(const std::string& text, long& value)
{
	size_t at = 0;
	return read_number(text, at, value) && at == text.size();
}


// ABCD, or 'ABCD' as in a definition, as a type code.
bool
parse_type(std::string text, type_code* type)
{
	if (text.size() == 6 && text.front() == '\'' && text.back() == '\'')
		text = text.substr(1, 4);
	if (text.size() != 4)
		return false;
	*type = four_char_type(text);
	return true;
}


int
write_icon_png(char** argv)
{
	const char* program = argv[0];
	type_code type;
	long id;
	long size;
	if (!parse_type(argv[1], &type) || !whole_number(argv[2], id)
		|| !whole_number(argv[3], size) || size <= 0 || size > 1024) {
		fprintf(stderr,
			"rescomp: a type as ICON, an id and a size of 1 "
			"to 1024 pixels expected\n");
		return 2;
	}
	BFile file(program, B_READ_ONLY);
	BResources resources;
	status_t status = file.InitCheck();
	if (status == B_OK)
		status = resources.SetTo(&file);
	if (status != B_OK) {
		fprintf(stderr, "rescomp: cannot read the resources of %s: %s\n",
			program, strerror_status(status));
		return 1;
	}
	size_t length = 0;
	const uint8* icon = (const uint8*)resources.LoadResource(type, (int32)id,
		&length);
	long side = length == 256 ? 16 : length == 1024 ? 32 : 0;
	if (icon == NULL || side == 0) {
		fprintf(stderr, "rescomp: %s has no icon %s %ld\n", program, argv[1],
			id);
		return 1;
	}
	if (size % side != 0) {
		fprintf(stderr,
			"rescomp: the icon is %ld pixels square; %ld is not "
			"a multiple of that\n",
			side, size);
		return 1;
	}
	long scale = size / side;
	const color_map* map = system_colors();
	std::vector<uint32> pixels(size_t(size) * size);
	for (long y = 0; y < size; y++) {
		for (long x = 0; x < size; x++) {
			uint8 index = icon[(y / scale) * side + x / scale];
			rgb_color color = map->color_list[index];
			pixels[size_t(y) * size + x] = index == B_TRANSPARENT_MAGIC_CMAP8
				? 0
				: 0xff000000u | (uint32(color.red) << 16)
					| (uint32(color.green) << 8) | color.blue;
		}
	}
	status = BPrivate::write_png(argv[4], pixels.data(), size, size, size * 4,
		true);
	if (status != B_OK) {
		fprintf(stderr, "rescomp: cannot write %s: %s\n", argv[4],
			strerror_status(status));
		return 1;
	}
	return 0;
}

} // namespace


int
main(int argc, char** argv)
{
	if (argc == 7 && strcmp(argv[1], "--png") == 0)
		return write_icon_png(argv + 2);
	if (argc != 3) {
		fprintf(stderr,
			"usage: rescomp DEFINITION OUTPUT\n"
			"       rescomp --png PROGRAM TYPE ID SIZE OUTPUT\n");
		return 2;
	}
	std::ifstream in(argv[1]);
	if (!in) {
		fprintf(stderr, "rescomp: cannot read %s: %s\n", argv[1],
			strerror(errno));
		return 1;
	}
	Parser parser;
	parser.path = argv[1];
	if (!parse(parser, in)) {
		fprintf(stderr, "rescomp: %s\n", parser.error.c_str());
		return 1;
	}

	std::string table = BPrivate::build_resource_table(parser.entries);
	std::string temporary = std::string(argv[2]) + ".tmp";
	FILE* out = fopen(temporary.c_str(), "wb");
	if (out == NULL
		|| fwrite(table.data(), 1, table.size(), out) != table.size()
		|| fclose(out) != 0 || rename(temporary.c_str(), argv[2]) != 0) {
		fprintf(stderr, "rescomp: cannot write %s: %s\n", argv[2],
			strerror(errno));
		return 1;
	}
	return 0;
}
