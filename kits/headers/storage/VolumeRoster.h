#ifndef _VOLUME_ROSTER_H
#define _VOLUME_ROSTER_H

#include <Volume.h>

// The mounted volumes: the boot volume first, then the CD volumes in the
// order they were mounted (their folders' creation), which a rename does
// not change (see Volume.h).
class BVolumeRoster {
public:
							BVolumeRoster();
	virtual					~BVolumeRoster();

	// B_BAD_VALUE when there is no further volume.
	[[nodiscard]] status_t	GetNextVolume(BVolume* volume);
	void					Rewind();

	[[nodiscard]] status_t	GetBootVolume(BVolume* volume);

private:
							BVolumeRoster(const BVolumeRoster&) = delete;
	BVolumeRoster&			operator=(const BVolumeRoster&) = delete;

	int64					fCookie;
	int64					fCookieNode;
};

#endif
