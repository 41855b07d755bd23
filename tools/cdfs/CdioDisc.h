#ifndef CDIO_DISC_H
#define CDIO_DISC_H

#include <memory>
#include <string>
#include <vector>

#include <SupportDefs.h>

#include "DiscLayout.h"

// Discs that libcdio reads: disc images (cue/bin, cdrdao toc) and the
// system's CD drives. Both give a layout and a source of samples; only
// opening differs.

// Opens a cue sheet (one BINARY or MOTOROLA file) or a cdrdao toc file.
// Its files must be regular files (data files may be block devices) that
// do not lie on servedFolder, the daemon's own file system. The image is
// first read in a child process, so that an image that trips up the
// reader costs that child and not the daemon. workFolder is a private
// folder of the caller's in which links are made for the reader.
status_t open_image(const std::string& path, const std::string& workFolder,
	const std::string& servedFolder, DiscLayout& layout,
	std::unique_ptr<DiscSource>& source, std::string& error);

// The CD drives the system has, by device path.
std::vector<std::string> list_drives();

enum DriveMedia {
	kDriveEmpty, // no disc, tray open, or not readable now
	kDriveAudio, // a disc with audio tracks
	kDriveOther	 // a disc without audio
};
// What is in a drive, without waiting for it and without locking its door.
DriveMedia drive_media(const std::string& device);

// Reads the drive's table of contents and gets its audio ready for reading
// through paranoia. The drive's door stays unlocked, so that its eject
// button keeps working.
status_t open_drive(const std::string& device, DiscLayout& layout,
	std::unique_ptr<DiscSource>& source, std::string& error);

// Opens the drive's tray.
status_t eject_drive(const std::string& device);

// Sends libcdio's messages to the daemon's log instead of its own printing.
void route_cdio_messages();

#endif
