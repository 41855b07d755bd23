#ifndef SESSION_BUS_H
#define SESSION_BUS_H

#include <string>

#include "ChildProcess.h"

class TestEnvironment;

// A session bus of the test's own, without service activation, so that
// nothing but what the test starts answers on it. Its address replaces
// DBUS_SESSION_BUS_ADDRESS for the life of the object.
class SessionBus {
public:
	explicit SessionBus(const TestEnvironment& environment);
	~SessionBus();

	SessionBus(const SessionBus&) = delete;
	SessionBus& operator=(const SessionBus&) = delete;

	// Empty while all is well; what went wrong otherwise.
	const std::string& Problem() const { return fProblem; }

	// GNOME Keyring's secrets component, its login keyring created and
	// unlocked with an empty password; true once it answers.
	bool StartKeyring();
	void StopKeyring();

private:
	const TestEnvironment& fEnvironment;
	ChildProcess fBus;
	ChildProcess fKeyring;
	bool fHadAddress = false;
	std::string fOldAddress;
	std::string fProblem;
};

#endif
