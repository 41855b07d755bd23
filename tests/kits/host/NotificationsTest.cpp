// Desktop notifications through a notification server on the session bus,
// and none without a bus or a server.

#include <stdlib.h>

#include <gtest/gtest.h>

#include <Errors.h>

#include "NotificationServer.h"
#include "SessionBus.h"
#include "TestEnvironment.h"
#include "host/GLibThreadSanitizer.h"
#include "host/Notifications.h"

namespace {

using BPrivate::show_desktop_notification;

class NotificationsTest : public EnvironmentTest { };


TEST_F(NotificationsTest, ShownByTheServer)
{
	Watchdog watchdog(60);
	SessionBus bus(fEnvironment);
	ASSERT_EQ("", bus.Problem());
	// A bus without a server: nothing is shown, and nothing is started.
	EXPECT_EQ(B_NAME_NOT_FOUND,
		show_desktop_notification("Tracklore", "Disc named", "A title"));

	NotificationServer server;
	ASSERT_TRUE(server.Start());
	ASSERT_EQ(B_OK,
		show_desktop_notification("Tracklore", "Disc named",
			"Rock & Roll <Live>"));
	std::vector<NotificationServer::Notice> notices = server.Notices();
	ASSERT_EQ(1u, notices.size());
	EXPECT_EQ("Tracklore", notices[0].application);
	EXPECT_EQ("Disc named", notices[0].summary);
	// The body is text, not markup, for servers that read markup.
	EXPECT_EQ("Rock &amp; Roll &lt;Live&gt;", notices[0].body);
}


TEST_F(NotificationsTest, NoBusNoNotification)
{
	unsetenv("DBUS_SESSION_BUS_ADDRESS");
	EXPECT_EQ(B_NAME_NOT_FOUND,
		show_desktop_notification("Tracklore", "Disc named", "A title"));
}

} // namespace
