/*
 * Starts a private dbus-daemon for a test and, on request, a keyring daemon that answers on it.
 * The constructor exports the address the bus prints; the destructor stops both processes and puts
 * the earlier address back. Failures are left in fProblem, so a caller checks Problem() before
 * relying on the bus.
 */
#include "SessionBus.h"

#include <stdlib.h>
#include <unistd.h>

#include <Errors.h>

#include "TestEnvironment.h"
#include "host/SecretService.h"


SessionBus::SessionBus(const TestEnvironment& environment) :
	fEnvironment(environment)
{
	const char* old = getenv("DBUS_SESSION_BUS_ADDRESS");
	fHadAddress = old != NULL;
	if (old != NULL)
		fOldAddress = old;

	std::string folder = environment.Path("bus");
	make_folders(folder);
	std::string config = environment.Path("bus.conf");
	write_file(config,
		"<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-BUS Bus "
		"Configuration 1.0//EN\"\n"
		" \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
		"<busconfig>\n"
		"  <type>session</type>\n"
		"  <listen>unix:dir="
			+ folder
			+ "</listen>\n"
			  "  <auth>EXTERNAL</auth>\n"
			  "  <policy context=\"default\">\n"
			  "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
			  "    <allow eavesdrop=\"true\"/>\n"
			  "    <allow own=\"*\"/>\n"
			  "  </policy>\n"
			  "</busconfig>\n");
	// With --nofork the daemon stays the process that fBus started, so stopping fBus ends the bus
	// itself.
	if (!fBus.Start({"/usr/bin/dbus-daemon", "--config-file=" + config,
						"--nofork", "--print-address=3"},
			environment.Path("dbus.log"), true)) {
		fProblem = fBus.Error();
		return;
	}
	std::string address;
	if (!fBus.ReadLine(address, 10)) {
		fProblem = "dbus-daemon gave no address: "
			+ read_file(environment.Path("dbus.log"));
		return;
	}
	// Reached only once the bus has given its address; after a failure the variable keeps the
	// value it had.
	setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
}


SessionBus::~SessionBus()
{
	// The keyring is a client of the bus, so it ends first.
	fKeyring.Stop();
	fBus.Stop();
	if (fHadAddress)
		setenv("DBUS_SESSION_BUS_ADDRESS", fOldAddress.c_str(), 1);
	else
		unsetenv("DBUS_SESSION_BUS_ADDRESS");
}


bool
SessionBus::StartKeyring()
{
	// The keyring's password, empty, is a line feed alone on its input.
	if (!fKeyring.Start({"/bin/sh", "-c",
							"exec /usr/bin/gnome-keyring-daemon --foreground "
							"--unlock "
							"--components=secrets <<EOF\n\nEOF\n"},
			fEnvironment.Path("keyring.log"), false)) {
		fProblem = fKeyring.Error();
		return false;
	}
	BPrivate::SecretService probe;
	// Attributes that no test item carries: B_ENTRY_NOT_FOUND then proves that the service handled
	// a search.
	const BPrivate::SecretService::Attributes nothing = {{"probe", "probe"}};
	std::string secret;
	// 200 tries with pauses of 50 ms wait about ten seconds, plus the time the probes take.
	for (int attempt = 0; attempt < 200; attempt++) {
		if (probe.Available()
			&& probe.Find(nothing, &secret) == B_ENTRY_NOT_FOUND)
			return true;
		if (!fKeyring.Running())
			break;
		usleep(50000);
	}
	fProblem = "gnome-keyring-daemon did not come up: "
		+ read_file(fEnvironment.Path("keyring.log"));
	return false;
}


void
SessionBus::StopKeyring()
{
	fKeyring.Stop();
}
