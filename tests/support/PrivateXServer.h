#ifndef PRIVATE_X_SERVER_H
#define PRIVATE_X_SERVER_H

// Header only and without Xlib, whose macros take common words (Status,
// Bool), for the tests that only run programs on a display.

#include <string>

#include "ChildProcess.h"
#include "TemporaryFolder.h"

namespace display_test {

// An X server of the test's own, on a display number it picks itself;
// stopping it takes the display away from the programs on it.
class PrivateXServer {
public:
	PrivateXServer()
	{
		// Xvfb writes its display number once it accepts clients.
		std::string line;
		if (fProcess.Start({"/usr/bin/Xvfb", "-displayfd", "3", "-screen", "0",
							   "1024x768x24", "-nolisten", "tcp", "-noreset"},
				fFolder.Path("output"), true)
			&& fProcess.ReadLine(line, 10) && !line.empty()) {
			fDisplay = ":" + line;
		}
	}

	bool IsRunning() const { return !fDisplay.empty(); }
	const std::string& Name() const { return fDisplay; }

	void Stop()
	{
		fProcess.Stop();
		fDisplay.clear();
	}

private:
	TemporaryFolder fFolder{"xvfb"};
	ChildProcess fProcess;
	std::string fDisplay;
};

} // namespace display_test

#endif
