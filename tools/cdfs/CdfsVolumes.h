#ifndef CDFS_VOLUMES_H
#define CDFS_VOLUMES_H

#include <string>
#include <vector>

#include <SupportDefs.h>

class DiscToc;

// A simulated audio CD as it is mounted: a volume whose root folder carries
// "CD:cddbid" and holds the track folder "cdda" with 'Track 01' ...
struct MountedDisc {
	std::string name;
	std::string mountPoint;
	uint32 discId = 0;
	int32 playerKey = 0;
	// Where its to-do file went (mount_disc only).
	std::string toDoFile;
};

// Mounts the disc as a volume named after name (" 2", " 3" ... appended
// while the name is taken) and drops its to-do file into cdda/TODO under
// the user settings folder. On failure nothing stays mounted and failed
// says which step failed.
status_t mount_disc(const DiscToc& toc, const char* name, uint32 discId,
	int32 playerKey, MountedDisc& disc, std::string& failed);

// Unmounts and removes every CD volume of that name or, when no volume has
// that name and it is eight hexadecimal digits, of that disc id. The
// to-do files stay. B_ENTRY_NOT_FOUND when nothing matched.
status_t eject_discs(const char* nameOrId, std::vector<MountedDisc>& ejected,
	std::string& failed);

// The mounted CD volumes in the volume roster's order.
status_t list_discs(std::vector<MountedDisc>& discs);

#endif
