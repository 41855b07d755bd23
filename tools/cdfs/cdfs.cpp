// cdfs: the CD audio file system. A daemon serves the volumes folder with
// one folder per audio disc (from the system's drives, from disc images,
// or simulated from a table of contents); the commands talk to it.
//
//   cdfs daemon [--no-drives] [--ready-fd N]
//   cdfs mount FILE.cue|FILE.toc [--name NAME]
//   cdfs mount --frames START,START,... --leadout FRAME [options]
//   cdfs mount --lengths LENGTH,LENGTH,... [options]
//       --name NAME   the volume's name ("Audio CD")
//       --id HEX      the disc id to use instead of the computed one
//       --key HEX     the CD Player key to use instead of the computed one
//   cdfs eject NAME|DISCID
//   cdfs list

#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include <Errors.h>

#include "Command.h"
#include "Control.h"
#include "Daemon.h"
#include "host/TerminalText.h"

namespace {

const int kExitFailure = 1;
const int kExitUsage = 2;


int
usage(const std::string& error)
{
	if (!error.empty())
		fprintf(stderr, "cdfs: %s\n", error.c_str());
	fprintf(stderr,
		"usage: cdfs daemon [--no-drives] [--ready-fd N]\n"
		"       cdfs mount FILE.cue|FILE.toc [--name NAME]\n"
		"       cdfs mount --frames START,... --leadout FRAME [--name NAME] "
		"[--id HEX] [--key HEX]\n"
		"       cdfs mount --lengths LENGTH,... [--name NAME] [--id HEX] "
		"[--key HEX]\n"
		"       cdfs eject NAME|DISCID\n"
		"       cdfs list\n"
		"Frames are 1/75 s from the start of the disc; with --lengths the "
		"first\n"
		"track starts at frame %d.\n",
		(int)DiscToc::kFirstTrackFrame);
	return kExitUsage;
}

} // namespace


int
main(int argc, char** argv)
{
	std::vector<std::string> words(argv + 1, argv + argc);
	Command command;
	std::string error;
	if (!parse_command(words, command, error))
		return usage(error);
	if (command.kind == Command::kDaemon)
		return run_daemon(command);

	if (command.kind == Command::kMountImage) {
		// The daemon works from another folder.
		char resolved[PATH_MAX];
		if (realpath(command.target.c_str(), resolved) == NULL) {
			fprintf(stderr, "cdfs: '%s': %s\n", command.target.c_str(),
				strerror(errno));
			return kExitFailure;
		}
		words = {"mount", resolved, "--name", command.name};
	}

	DaemonPaths paths;
	if (daemon_paths(false, paths, error) != B_OK) {
		fprintf(stderr, "cdfs: %s\n", error.c_str());
		return kExitFailure;
	}
	int exitCode;
	std::string output;
	if (send_command(paths, words, exitCode, output, error) != B_OK) {
		fprintf(stderr, "cdfs: %s\n", error.c_str());
		return kExitFailure;
	}
	// Disc and track names are the lookup's titles, from a CDDB server.
	fputs(host_printable_text(output.c_str()).c_str(),
		exitCode == 0 ? stdout : stderr);
	return exitCode;
}
