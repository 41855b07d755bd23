#ifndef TEST_CERTIFICATES_H
#define TEST_CERTIFICATES_H

#include <string>
#include <vector>

#include "TemporaryFolder.h"

// The certificates of a TLS test, made when it starts by a CA of its own
// (tests/support/make_certificates.py, with python3-cryptography): "good"
// for the given names (host names or addresses), signed by the CA;
// "unknown", which nobody vouches for; "other", for another name;
// "expired". A test trusts the CA by pointing SSL_CERT_FILE at CaFile().
class TestCertificates {
public:
	explicit TestCertificates(const std::vector<std::string>& names);

	// False, with Error() telling why, when they could not be made.
	bool Made() const { return fError.empty(); }
	const std::string& Error() const { return fError; }

	const std::string& Folder() const { return fFolder.Path(); }
	std::string CaFile() const { return fFolder.Path("ca.pem"); }

private:
	TemporaryFolder fFolder{"certificates"};
	std::string fError;
};

#endif
