// cdfs: mounts simulated audio CDs in place of the CD audio file system.
//
//   cdfs mount --frames START,START,... --leadout FRAME [options]
//   cdfs mount --lengths LENGTH,LENGTH,... [options]
//       --name NAME   the volume's name ("Audio CD")
//       --id HEX      the disc id to use instead of the computed one
//       --key HEX     the CD Player key to use instead of the computed one
//   cdfs eject NAME|DISCID
//   cdfs list

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include <Errors.h>

#include "CdfsVolumes.h"
#include "DiscToc.h"

namespace {

const int kExitFailure = 1;
const int kExitUsage = 2;

int
usage()
{
	fprintf(stderr,
		"usage: cdfs mount --frames START,... --leadout FRAME [--name NAME] "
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


int
fail(const std::string& failed, status_t status)
{
	fprintf(stderr, "cdfs: %s: %s\n", failed.c_str(), strerror_status(status));
	return kExitFailure;
}


bool
parse_hex32(const char* text, uint32& value)
{
	char* end;
	errno = 0;
	unsigned long parsed = strtoul(text, &end, 16);
	if (*text == '\0' || *end != '\0' || errno != 0 || parsed > 0xffffffffUL)
		return false;
	value = (uint32)parsed;
	return true;
}


bool
parse_int32(const char* text, int32& value)
{
	std::vector<int32> values;
	if (!parse_frame_list(text, values) || values.size() != 1)
		return false;
	value = values[0];
	return true;
}


int
mount(int argc, char** argv)
{
	const char* frames = NULL;
	const char* leadOut = NULL;
	const char* lengths = NULL;
	const char* name = "Audio CD";
	const char* id = NULL;
	const char* key = NULL;
	for (int i = 0; i < argc; i++) {
		const char** target = NULL;
		if (strcmp(argv[i], "--frames") == 0)
			target = &frames;
		else if (strcmp(argv[i], "--leadout") == 0)
			target = &leadOut;
		else if (strcmp(argv[i], "--lengths") == 0)
			target = &lengths;
		else if (strcmp(argv[i], "--name") == 0)
			target = &name;
		else if (strcmp(argv[i], "--id") == 0)
			target = &id;
		else if (strcmp(argv[i], "--key") == 0)
			target = &key;
		if (target == NULL || i + 1 >= argc) {
			fprintf(stderr, "cdfs: unknown or incomplete option '%s'\n",
				argv[i]);
			return usage();
		}
		*target = argv[++i];
	}

	DiscToc toc;
	std::vector<int32> values;
	status_t status;
	if (frames != NULL && leadOut != NULL && lengths == NULL) {
		int32 leadOutFrame;
		if (!parse_frame_list(frames, values)
			|| !parse_int32(leadOut, leadOutFrame)) {
			fprintf(stderr,
				"cdfs: --frames and --leadout take decimal frame numbers\n");
			return usage();
		}
		status = toc.SetFrames(values, leadOutFrame);
	} else if (lengths != NULL && frames == NULL && leadOut == NULL) {
		if (!parse_frame_list(lengths, values)) {
			fprintf(stderr, "cdfs: --lengths takes decimal frame counts\n");
			return usage();
		}
		status = toc.SetLengths(values);
	} else {
		fprintf(stderr,
			"cdfs: give either --frames with --leadout, or --lengths\n");
		return usage();
	}
	if (status != B_OK) {
		fprintf(stderr,
			"cdfs: not a table of contents: 1 to %d tracks starting at rising "
			"frames, the lead-out after the last start\n",
			(int)DiscToc::kMaxTracks);
		return kExitUsage;
	}

	uint32 discId = toc.DiscId();
	if (id != NULL && !parse_hex32(id, discId)) {
		fprintf(stderr, "cdfs: --id takes a hexadecimal disc id\n");
		return usage();
	}
	int32 playerKey = toc.PlayerKey();
	uint32 keyValue;
	if (key != NULL) {
		if (!parse_hex32(key, keyValue)) {
			fprintf(stderr, "cdfs: --key takes a hexadecimal key\n");
			return usage();
		}
		playerKey = (int32)keyValue;
	}

	MountedDisc disc;
	std::string failed;
	status = mount_disc(toc, name, discId, playerKey, disc, failed);
	if (status != B_OK)
		return fail(failed, status);
	printf("volume: %s\n", disc.name.c_str());
	printf("mount point: %s\n", disc.mountPoint.c_str());
	printf("disc id: %08x\n", (unsigned)disc.discId);
	printf("player key: %08x\n", (unsigned)disc.playerKey);
	printf("tracks: %d\n", (int)toc.CountTracks());
	printf("to-do file: %s\n", disc.toDoFile.c_str());
	return 0;
}


int
eject(int argc, char** argv)
{
	if (argc != 1)
		return usage();
	std::vector<MountedDisc> ejected;
	std::string failed;
	status_t status = eject_discs(argv[0], ejected, failed);
	for (const MountedDisc& disc : ejected)
		printf("ejected: %s (%08x)\n", disc.name.c_str(),
			(unsigned)disc.discId);
	if (status != B_OK)
		return fail(failed, status);
	return 0;
}


int
list(int argc, char**)
{
	if (argc != 0)
		return usage();
	std::vector<MountedDisc> discs;
	status_t status = list_discs(discs);
	if (status != B_OK)
		return fail("listing the volumes", status);
	for (const MountedDisc& disc : discs)
		printf("%08x\t%s\t%s\n", (unsigned)disc.discId, disc.name.c_str(),
			disc.mountPoint.c_str());
	return 0;
}

} // namespace


int
main(int argc, char** argv)
{
	if (argc < 2)
		return usage();
	if (strcmp(argv[1], "mount") == 0)
		return mount(argc - 2, argv + 2);
	if (strcmp(argv[1], "eject") == 0)
		return eject(argc - 2, argv + 2);
	if (strcmp(argv[1], "list") == 0)
		return list(argc - 2, argv + 2);
	return usage();
}
