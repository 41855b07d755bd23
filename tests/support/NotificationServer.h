#ifndef NOTIFICATION_SERVER_H
#define NOTIFICATION_SERVER_H

#include <string>
#include <vector>

// A desktop notification server of the test's own on the session bus
// (org.freedesktop.Notifications, as notification daemons serve it), that
// keeps what it is asked to show. Needs DBUS_SESSION_BUS_ADDRESS (a
// SessionBus) when it starts; stops with the object.
class NotificationServer {
public:
	struct Notice {
		std::string application;
		std::string summary;
		std::string body;
	};

	NotificationServer();
	~NotificationServer();

	NotificationServer(const NotificationServer&) = delete;
	NotificationServer& operator=(const NotificationServer&) = delete;

	// True once the server owns its name on the bus.
	bool Start();
	std::vector<Notice> Notices();

private:
	struct Impl;
	Impl* fImpl;
};

#endif
