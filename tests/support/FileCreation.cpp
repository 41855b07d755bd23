/*
 * Draws on inotify: the constructor queues creation events in the kernel, and Names() drains that
 * queue into a list kept across calls. CreationMask swaps the umask and restores it.
 */
#include "FileCreation.h"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>


CreatedFiles::CreatedFiles(const std::string& folder)
{
	fDescriptor = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
	if (fDescriptor >= 0)
		fWatch = inotify_add_watch(fDescriptor, folder.c_str(), IN_CREATE);
}


CreatedFiles::~CreatedFiles()
{
	if (fDescriptor >= 0)
		close(fDescriptor);
}


std::vector<std::string>
CreatedFiles::Names()
{
	alignas(struct inotify_event) char events[4096];
	ssize_t length;
	while (fDescriptor >= 0
		&& (length = read(fDescriptor, events, sizeof(events))) > 0) {
		for (char* at = events; at < events + length;) {
			const struct inotify_event* event = (struct inotify_event*)at;
			if ((event->mask & IN_ISDIR) == 0 && event->len > 0)
				fNames.push_back(event->name);
			// Events vary in length: a 16-byte header with a name padded to 16 bytes takes 32
			// bytes in all.
			at += sizeof(struct inotify_event) + event->len;
		}
	}
	return fNames;
}


CreationMask::CreationMask(unsigned mask) :
	fOld(umask(mask))
{
}


CreationMask::~CreationMask()
{
	umask(fOld);
}
