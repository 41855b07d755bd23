#include <VolumeRoster.h>

#include <vector>

#include "host/VolumeTable.h"


BVolumeRoster::BVolumeRoster() :
	fCookie(INT64_MIN),
	fCookieNode(0)
{
}


BVolumeRoster::~BVolumeRoster()
{
}


status_t
BVolumeRoster::GetNextVolume(BVolume* volume)
{
	if (volume == NULL)
		return B_BAD_VALUE;
	// The cookie is the place of the last volume handed out, so that
	// volumes mounted or unmounted meanwhile neither repeat nor shift the
	// others.
	std::vector<host_volume> volumes;
	status_t status = host_volume_list(&volumes);
	if (status != B_OK)
		return status;
	for (const host_volume& candidate : volumes) {
		if (candidate.order < fCookie
			|| (candidate.order == fCookie
				&& (int64)candidate.rootNode <= fCookieNode)) {
			continue;
		}
		fCookie = candidate.order;
		fCookieNode = (int64)candidate.rootNode;
		// One that went away since the listing is skipped.
		if (volume->SetTo(candidate.device) == B_OK)
			return B_OK;
	}
	return B_BAD_VALUE;
}


void
BVolumeRoster::Rewind()
{
	fCookie = INT64_MIN;
	fCookieNode = 0;
}


status_t
BVolumeRoster::GetBootVolume(BVolume* volume)
{
	if (volume == NULL)
		return B_BAD_VALUE;
	std::vector<host_volume> volumes;
	status_t status = host_volume_list(&volumes);
	if (status != B_OK)
		return status;
	return volume->SetTo(volumes.front().device);
}
