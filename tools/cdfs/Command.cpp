/*
 * Turns a command's words into a Command, or into false with a message for the user. parse_command
 * clears the result, picks the branch by the first word and hands mount and daemon to a parser of
 * their own. Numbers go through strict readers that refuse trailing text and values out of range.
 * After a false return the Command may be partly filled, so callers must not act on it.
 */
#include "Command.h"

#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include <Errors.h>

namespace {

// The empty string needs its own test, since strtoul reads it as 0 with end at the terminator. A
// leading minus is refused because strtoul would wrap it to a large positive number.
bool
parse_hex32(const char* text, uint32& value)
{
	char* end;
	errno = 0;
	unsigned long parsed = strtoul(text, &end, 16);
	if (*text == '\0' || *text == '-' || *end != '\0' || errno != 0
		|| parsed > 0xffffffffUL)
		return false;
	value = (uint32)parsed;
	return true;
}


// Borrows the list parser and insists on one element, so "5,6" fails. On failure value stays
// untouched.
bool
parse_int32(const char* text, int32& value)
{
	std::vector<int32> values;
	if (!parse_frame_list(text, values) || values.size() != 1)
		return false;
	value = values[0];
	return true;
}


// Collects the options first, in any order, and judges their combination afterwards. The pointers
// point into words, which must stay unchanged until the return. A repeated option overrides the
// earlier one.
bool
parse_mount(const std::vector<std::string>& words, Command& command,
	std::string& error)
{
	const char* frames = NULL;
	const char* leadOut = NULL;
	const char* lengths = NULL;
	const char* id = NULL;
	const char* key = NULL;
	const char* image = NULL;
	for (size_t i = 1; i < words.size(); i++) {
		const char** target = NULL;
		const std::string& word = words[i];
		if (word == "--frames")
			target = &frames;
		else if (word == "--leadout")
			target = &leadOut;
		else if (word == "--lengths")
			target = &lengths;
		else if (word == "--name") {
			if (i + 1 >= words.size()) {
				error = "--name needs a value";
				return false;
			}
			command.name = words[++i];
			continue;
		} else if (word == "--id")
			target = &id;
		else if (word == "--key")
			target = &key;
		else if (word.compare(0, 2, "--") != 0 && image == NULL) {
			image = word.c_str();
			continue;
		}
		// A second image path also ends up here, because target stays NULL for it.
		if (target == NULL || i + 1 >= words.size()) {
			error = "unknown or incomplete option '" + word + "'";
			return false;
		}
		*target = words[++i].c_str();
	}

	if (image != NULL) {
		// --name is missing from this test because it applies to both kinds of mount.
		if (frames != NULL || leadOut != NULL || lengths != NULL || id != NULL
			|| key != NULL) {
			error = "an image takes no table of contents, id or key";
			return false;
		}
		command.kind = Command::kMountImage;
		command.target = image;
		return true;
	}

	command.kind = Command::kMountToc;
	std::vector<int32> values;
	status_t status;
	std::string why;
	if (frames != NULL && leadOut != NULL && lengths == NULL) {
		int32 leadOutFrame;
		if (!parse_frame_list(frames, values)
			|| !parse_int32(leadOut, leadOutFrame)) {
			error = "--frames and --leadout take decimal frame numbers";
			return false;
		}
		status = command.toc.SetFrames(values, leadOutFrame, why);
	} else if (lengths != NULL && frames == NULL && leadOut == NULL) {
		if (!parse_frame_list(lengths, values)) {
			error = "--lengths takes decimal frame counts";
			return false;
		}
		status = command.toc.SetLengths(values, why);
	} else {
		error = "give an image, --frames with --leadout, or --lengths";
		return false;
	}
	if (status != B_OK) {
		error = "not a table of contents that a CD can have: " + why;
		return false;
	}
	if (id != NULL) {
		if (!parse_hex32(id, command.discId)) {
			error = "--id takes a hexadecimal disc id";
			return false;
		}
		command.hasId = true;
	}
	if (key != NULL) {
		uint32 value;
		if (!parse_hex32(key, value)) {
			error = "--key takes a hexadecimal key";
			return false;
		}
		command.hasKey = true;
		// The key keeps its 32 bits but becomes signed: "ffffffff" is stored as -1.
		command.playerKey = (int32)value;
	}
	return true;
}


bool
parse_daemon(const std::vector<std::string>& words, Command& command,
	std::string& error)
{
	command.kind = Command::kDaemon;
	for (size_t i = 1; i < words.size(); i++) {
		if (words[i] == "--no-drives")
			command.drives = false;
		else if (words[i] == "--ready-fd" && i + 1 < words.size()) {
			int32 fd;
			// parse_int32 lets negative numbers through, and -1 is readyFd's default.
			if (!parse_int32(words[++i].c_str(), fd) || fd < 0) {
				error = "--ready-fd takes a descriptor number";
				return false;
			}
			command.readyFd = fd;
		} else {
			error = "unknown or incomplete option '" + words[i] + "'";
			return false;
		}
	}
	return true;
}

} // namespace


bool
parse_command(const std::vector<std::string>& words, Command& command,
	std::string& error)
{
	command = Command();
	if (words.empty()) {
		error = "no command";
		return false;
	}
	const std::string& verb = words[0];
	if (verb == "mount")
		return parse_mount(words, command, error);
	if (verb == "daemon")
		return parse_daemon(words, command, error);
	if (verb == "eject" && words.size() == 2) {
		command.kind = Command::kEject;
		command.target = words[1];
		return true;
	}
	if (verb == "list" && words.size() == 1) {
		command.kind = Command::kList;
		return true;
	}
	error = "unknown command or wrong arguments";
	return false;
}


// Each round reads one number and steps over one comma: "150,300" stores 150, then continues at
// "300". An empty item, as in "1,,2" or "1,", leaves end at cursor and fails. Values read before a
// failure remain in the list.
bool
parse_frame_list(const char* text, std::vector<int32>& values)
{
	values.clear();
	const char* cursor = text;
	while (true) {
		char* end;
		// strtoll sets errno on overflow but does not clear it on success, so an old error would
		// look like a bad number.
		errno = 0;
		long long value = strtoll(cursor, &end, 10);
		if (end == cursor || errno != 0 || value < INT32_MIN
			|| value > INT32_MAX)
			return false;
		values.push_back((int32)value);
		if (*end == '\0')
			return true;
		if (*end != ',')
			return false;
		cursor = end + 1;
	}
}
