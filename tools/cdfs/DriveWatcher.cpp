/*
 * Tells a handler when an audio disc comes or goes in a drive, from one thread that either listens
 * to udev or asks the drives in turn. Both ways pass what they see through _Report, which compares
 * it with fAudio and calls the handler on a change. The handler runs on that thread. A byte in the
 * fWake pipe ends either loop, so Stop need not wait for a drive event.
 */
#include "DriveWatcher.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <libudev.h>

#include <Errors.h>

#include "CdioDisc.h"
#include "QuietThread.h"

namespace {

// How often the drives are asked where udev does not run.
const int kPollMilliseconds = 3000;
// udev's control socket: it runs when that is there.
const char* const kUdevControl = "/run/udev/control";


const char*
property(struct udev_device* device, const char* name)
{
	const char* value = udev_device_get_property_value(device, name);
	// An empty string for a missing property lets callers use atoi, strcmp or the first character
	// without a null check.
	return value != NULL ? value : "";
}


bool
has_audio(struct udev_device* device)
{
	return atoi(property(device, "ID_CDROM_MEDIA_TRACK_COUNT_AUDIO")) > 0;
}

} // namespace


DriveWatcher::~DriveWatcher()
{
	Stop();
}


status_t
DriveWatcher::Start(Handler handler, std::string& error)
{
	fHandler = handler;
	if (pipe2(fWake, O_CLOEXEC) < 0) {
		error = std::string("pipe: ") + strerror(errno);
		return B_IO_ERROR;
	}
	fUdev = access(kUdevControl, F_OK) == 0;
	fThread = start_quiet_thread(fUdev ? &DriveWatcher::_WatchUdev
									   : &DriveWatcher::_Poll,
		this);
	return B_OK;
}


void
DriveWatcher::Stop()
{
	if (fThread.joinable()) {
		char byte = 0;
		if (write(fWake[1], &byte, 1) < 0)
			fprintf(stderr, "cdfs: cannot stop the drive thread: %s\n",
				strerror(errno));
		// Waits for a handler call in progress, so the caller must not hold a lock that the
		// handler needs.
		fThread.join();
	}
	for (int& fd : fWake) {
		if (fd >= 0)
			close(fd);
		// Lets a second Stop, such as the destructor's, pass over closed descriptors.
		fd = -1;
	}
}


void
DriveWatcher::_Report(const std::string& device, bool audio)
{
	auto known = fAudio.find(device);
	// A drive not seen before counts as empty, so its first report is silent unless it holds an
	// audio disc.
	bool had = known != fAudio.end() && known->second;
	fAudio[device] = audio;
	if (audio != had)
		fHandler(device, audio ? kAudioDisc : kNoDisc);
}


void
DriveWatcher::_WatchUdev()
{
	struct udev* udev = udev_new();
	struct udev_monitor* monitor = udev != NULL
		? udev_monitor_new_from_netlink(udev, "udev")
		: NULL;
	// Receiving starts before the drives are listed below, so a disc inserted meanwhile is not
	// missed; if both see it, _Report drops the repeat.
	if (monitor == NULL
		|| udev_monitor_filter_add_match_subsystem_devtype(monitor, "block",
			   "disk")
			< 0
		|| udev_monitor_enable_receiving(monitor) < 0) {
		fprintf(stderr,
			"cdfs: udev's monitor is not there; asking the drives instead\n");
		if (monitor != NULL)
			udev_monitor_unref(monitor);
		if (udev != NULL)
			udev_unref(udev);
		fUdev = false;
		// Runs on this same thread, so Stop still ends it through the pipe.
		_Poll();
		return;
	}

	// The discs in the drives now; the monitor reports from here on.
	struct udev_enumerate* enumerate = udev_enumerate_new(udev);
	udev_enumerate_add_match_subsystem(enumerate, "block");
	udev_enumerate_add_match_property(enumerate, "ID_CDROM", "1");
	udev_enumerate_scan_devices(enumerate);
	struct udev_list_entry* entry;
	udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate))
	{
		struct udev_device* device = udev_device_new_from_syspath(udev,
			udev_list_entry_get_name(entry));
		if (device == NULL)
			continue;
		if (const char* node = udev_device_get_devnode(device))
			_Report(node, has_audio(device));
		udev_device_unref(device);
	}
	udev_enumerate_unref(enumerate);

	while (true) {
		struct pollfd fds[2] = {{udev_monitor_get_fd(monitor), POLLIN, 0},
			{fWake[0], POLLIN, 0}};
		if (poll(fds, 2, -1) < 0) {
			if (errno == EINTR)
				continue;
			fprintf(stderr, "cdfs: waiting for udev: %s\n", strerror(errno));
			break;
		}
		if (fds[1].revents != 0)
			break;
		struct udev_device* device = udev_monitor_receive_device(monitor);
		if (device == NULL)
			continue;
		const char* node = udev_device_get_devnode(device);
		const char* action = udev_device_get_action(device);
		// The monitor passes events of all disks, so those that are not CD drives are dropped
		// here.
		if (node != NULL && action != NULL
			&& strcmp(property(device, "ID_CDROM"), "1") == 0) {
			if (strcmp(action, "remove") == 0)
				_Report(node, false);
			else if (property(device, "DISK_EJECT_REQUEST")[0] != '\0') {
				// Set directly, since _Report would send kNoDisc as well. A later event without
				// audio is then silent.
				fAudio[node] = false;
				fHandler(node, kEjectRequest);
			} else
				_Report(node, has_audio(device));
		}
		udev_device_unref(device);
	}
	udev_monitor_unref(monitor);
	udev_unref(udev);
}


void
DriveWatcher::_Poll()
{
	while (true) {
		// Starts as every drive known so far and loses those still listed: with two known and one
		// listed, the other is left and reported empty.
		std::map<std::string, bool> gone = fAudio;
		for (const std::string& device : list_drives()) {
			gone.erase(device);
			_Report(device, drive_media(device) == kDriveAudio);
		}
		// A drive that was unplugged took its disc along.
		for (const auto& drive : gone)
			_Report(drive.first, false);
		struct pollfd wake = {fWake[0], POLLIN, 0};
		int ready = poll(&wake, 1, kPollMilliseconds);
		// A timeout or an interrupting signal leads to the next round of checks.
		if (ready < 0 && errno != EINTR) {
			fprintf(stderr, "cdfs: waiting between drive checks: %s\n",
				strerror(errno));
			return;
		}
		if (ready > 0)
			return;
	}
}
