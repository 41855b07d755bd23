#ifndef DESKTOP_NOTIFICATIONS_H
#define DESKTOP_NOTIFICATIONS_H

#include <string>
#include <vector>

#include "NotificationServer.h"
#include "SessionBus.h"

class TestEnvironment;

// What the desktop would show the user: a session bus of the test's own with
// a notification server on it, for the life of the object.
class DesktopNotifications {
public:
	explicit DesktopNotifications(const TestEnvironment& environment);

	DesktopNotifications(const DesktopNotifications&) = delete;
	DesktopNotifications& operator=(const DesktopNotifications&) = delete;

	// Empty once both answer; what went wrong otherwise.
	const std::string& Problem() const { return fProblem; }
	std::vector<NotificationServer::Notice> Notices()
	{
		return fServer.Notices();
	}

private:
	// The server leaves the bus before the bus ends.
	SessionBus fBus;
	NotificationServer fServer;
	std::string fProblem;
};

#endif
