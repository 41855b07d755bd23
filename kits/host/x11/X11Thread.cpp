// The loop of a connection's thread and the queue through which other
// threads hand it work.

#include "host/x11/X11Thread.h"

#include <errno.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace BPrivate {

ConnectionLoop::ConnectionLoop(::Display* display, uint32_t flags) :
	fDisplay(display),
	fFlags(flags),
	fWakeFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
	fDead(false),
	fWoken(false)
{
}


// The owner outlives its connection's thread, which runs the owner's
// commands; by now nothing polls or writes the eventfd.
ConnectionLoop::~ConnectionLoop()
{
	if (fWakeFd >= 0)
		close(fWakeFd);
}


bool
ConnectionLoop::Enqueue(std::function<void()> command)
{
	{
		// Under the lock, so that DropCommands() leaves nothing behind.
		std::lock_guard<std::mutex> guard(fQueueLock);
		if (fDead)
			return false;
		fQueue.push_back(std::move(command));
	}
	_Wake();
	return true;
}


void
ConnectionLoop::DropCommands()
{
	std::lock_guard<std::mutex> guard(fQueueLock);
	fQueue.clear();
}


void
ConnectionLoop::Run(const std::function<void(XEvent& event)>& handleEvent)
{
	struct pollfd fds[2];
	fds[0].fd = fWakeFd;
	fds[0].events = POLLIN;
	fds[1].fd = ConnectionNumber(fDisplay);
	fds[1].events = POLLIN;
	while (!fDead) {
		// A turn that does not poll has nothing to read in them.
		fds[0].revents = 0;
		fds[1].revents = 0;
		XFlush(fDisplay);
		if (_Stopped())
			break;
		if (XPending(fDisplay) == 0 && !_Stopped()) {
			if (poll(fds, 2, -1) < 0 && errno != EINTR)
				break;
		}
		if ((fds[0].revents & POLLIN) != 0) {
			uint64_t count;
			while (read(fWakeFd, &count, sizeof(count)) < 0 && errno == EINTR)
				;
		}
		fWoken = false;
		_RunCommands();
		while (!_Stopped() && XPending(fDisplay) > 0) {
			XEvent event;
			XNextEvent(fDisplay, &event);
			handleEvent(event);
		}
		if ((fds[1].revents & (POLLHUP | POLLERR)) != 0 && !_Stopped()) {
			// Let Xlib notice the broken connection and report it.
			XSync(fDisplay, False);
		}
	}
}


void
ConnectionLoop::_Wake()
{
	if ((fFlags & kCoalesceWakeUps) != 0 && fWoken.exchange(true))
		return;
	uint64_t one = 1;
	while (write(fWakeFd, &one, sizeof(one)) < 0 && errno == EINTR)
		;
}


void
ConnectionLoop::_RunCommands()
{
	std::deque<std::function<void()>> commands;
	{
		std::lock_guard<std::mutex> guard(fQueueLock);
		commands.swap(fQueue);
	}
	for (auto& command : commands) {
		if (_Stopped())
			break;
		command();
	}
}


bool
ConnectionLoop::_Stopped() const
{
	return (fFlags & kStopOnceDead) != 0 && fDead;
}

} // namespace BPrivate
