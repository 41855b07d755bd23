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
//   cdfs -h|--help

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


const char kUsage[] =
	"usage: cdfs daemon [--no-drives] [--ready-fd N]\n"
	"       cdfs mount FILE.cue|FILE.toc [--name NAME]\n"
	"       cdfs mount --frames START,... --leadout FRAME [--name NAME] "
	"[--id HEX]\n"
	"                  [--key HEX]\n"
	"       cdfs mount --lengths LENGTH,... [--name NAME] [--id HEX] "
	"[--key HEX]\n"
	"       cdfs eject NAME|DISCID\n"
	"       cdfs list\n"
	"       cdfs -h|--help\n"
	"\n"
	"daemon     serve the volumes folder ($BE_VOLUMES_DIR, an absolute path,\n"
	"           else $XDG_DATA_HOME/volumes, else ~/.local/share/volumes) "
	"until\n"
	"           SIGTERM, SIGINT or SIGHUP, and mount the audio discs of the "
	"drives\n"
	"  --no-drives   leave the drives alone: images and simulated discs "
	"only\n"
	"  --ready-fd N  write \"ready\" to descriptor N once the volumes are "
	"served\n"
	"mount      mount a disc image (a cue sheet of one BINARY or MOTOROLA "
	"file, or\n"
	"           a cdrdao toc file) or a simulated disc of silence; print its "
	"volume,\n"
	"           mount point, disc id, player key, tracks and to-do file\n"
	"  --name NAME   the volume's name (\"Audio CD\"; \" 2\", \" 3\" ... "
	"added while\n"
	"                that is taken), 1 to 255 bytes of UTF-8 without '/'\n"
	"  --frames      where each track starts, in frames of 1/75 s from the "
	"start\n"
	"                of the disc: rising, the first at 150 or later (after "
	"the\n"
	"                lead-in), at most 99 tracks\n"
	"  --leadout     where the lead-out starts: after the last track's "
	"start, at\n"
	"                most frame 449999 (99:59:74)\n"
	"  --lengths     the tracks' lengths in frames, the first track starting "
	"at\n"
	"                frame 150\n"
	"  --id HEX      the disc id to use instead of the computed one\n"
	"  --key HEX     the CD Player key to use instead of the computed one\n"
	"eject      take out the volume of that name, or every volume of that "
	"disc id\n"
	"           (eight hexadecimal digits)\n"
	"list       one line per disc: disc id, name, mount point and source, "
	"separated\n"
	"           by tabs; a tab, newline, backslash or other control "
	"character in a\n"
	"           field is written \\t, \\n, \\\\ or \\xHH (so are the names "
	"that mount\n"
	"           and eject print)\n"
	"-h, --help print this text\n"
	"\n"
	"The commands reach the daemon through a socket in "
	"$XDG_RUNTIME_DIR/tracklore-cdfs\n"
	"(else /tmp/tracklore-cdfs-UID). Exit status: 0 done, 1 failed (the "
	"reason on\n"
	"standard error), 2 wrong usage.\n";


int
usage(const std::string& error)
{
	fprintf(stderr, "cdfs: %s\n%s", error.c_str(), kUsage);
	return kExitUsage;
}

} // namespace


int
main(int argc, char** argv)
{
	std::vector<std::string> words(argv + 1, argv + argc);
	if (words.size() == 1 && (words[0] == "-h" || words[0] == "--help")) {
		fputs(kUsage, stdout);
		return 0;
	}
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
