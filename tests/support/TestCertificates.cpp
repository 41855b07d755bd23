/*
 * Runs a script that writes a test's certificates, and keeps an error text when it fails.
 */
#include "TestCertificates.h"

#include "ChildProcess.h"
#include "TestEnvironment.h"


TestCertificates::TestCertificates(const std::vector<std::string>& names)
{
	std::vector<std::string> argv = {"/usr/bin/python3",
		TL_SOURCE_DIR "/tests/support/make_certificates.py", fFolder.Path()};
	argv.insert(argv.end(), names.begin(), names.end());
	std::string log = fFolder.Path("make.log");
	ChildProcess maker;
	// A child that outlasts WaitForExit(30) counts as failed, like one with a nonzero status.
	if (!maker.Start(argv, log, false))
		fError = maker.Error();
	else if (!maker.WaitForExit(30) || maker.ExitStatus() != 0)
		fError = "make_certificates.py failed: " + read_file(log);
}
