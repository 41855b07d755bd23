#ifndef COMMAND_H
#define COMMAND_H

#include <string>
#include <vector>

#include <SupportDefs.h>

#include "DiscToc.h"

// A command of the command line, as the daemon carries it out. The command
// line tool checks it, sends its words to the daemon, and the daemon reads
// them with the same parser.
struct Command {
	enum Kind {
		kNone,
		kMountToc,
		kMountImage,
		kEject,
		kList,
		kDaemon
	} kind = kNone;
	// kMountToc
	DiscToc toc;
	bool hasId = false;
	uint32 discId = 0;
	bool hasKey = false;
	int32 playerKey = 0;
	// kMountToc and kMountImage
	std::string name = "Audio CD";
	// kMountImage: the image's path; kEject: the volume's name or disc id
	std::string target;
	// kDaemon
	bool drives = true;
	int readyFd = -1;
};

// Reads the words after the program's name. False with a message for
// words that make no command.
bool parse_command(const std::vector<std::string>& words, Command& command,
	std::string& error);

// Parses "1,2,3" into numbers; false for anything that is not a list of
// decimal int32 values.
bool parse_frame_list(const char* text, std::vector<int32>& values);

#endif
