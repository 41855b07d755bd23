#ifndef DRIVE_WATCHER_H
#define DRIVE_WATCHER_H

#include <functional>
#include <map>
#include <string>
#include <thread>

#include <SupportDefs.h>

// Watches the CD drives and says when an audio disc arrives, when a disc
// leaves and when the eject button asks for the disc. Where udev runs, its
// monitor tells (udev already polls the drives' media for the kernel);
// elsewhere the drives are asked every few seconds.
class DriveWatcher {
public:
	enum Event {
		kAudioDisc,
		kNoDisc,
		kEjectRequest
	};
	typedef std::function<void(const std::string& device, Event event)> Handler;

	~DriveWatcher();
	// Reports the discs already in the drives first.
	status_t Start(Handler handler, std::string& error);
	void Stop();
	bool UsesUdev() const { return fUdev; }

private:
	void _WatchUdev();
	void _Poll();
	void _Report(const std::string& device, bool audio);

	Handler fHandler;
	bool fUdev = false;
	int fWake[2] = {-1, -1};
	std::thread fThread;
	// What each drive held when last asked.
	std::map<std::string, bool> fAudio;
};

#endif
