/*
 * Sets up the bus first, then the server on it.
 */
#include "DesktopNotifications.h"


DesktopNotifications::DesktopNotifications(const TestEnvironment& environment) :
	fBus(environment),
	fProblem(fBus.Problem())
{
	// After a bus problem, Start() is skipped and that problem kept.
	if (fProblem.empty() && !fServer.Start())
		fProblem = "the notification server did not take its name on the bus";
}
