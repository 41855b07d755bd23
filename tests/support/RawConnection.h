#ifndef RAW_CONNECTION_H
#define RAW_CONNECTION_H

#include <string>

// A plain TCP client for tests that check the bytes on the wire, without
// the network kit in between.
class RawConnection {
public:
	RawConnection() = default;
	~RawConnection();

	RawConnection(const RawConnection&) = delete;
	RawConnection& operator=(const RawConnection&) = delete;

	// Connects to an IPv4 address text and a port; false on failure.
	bool Connect(const std::string& address, int port);
	bool Send(const std::string& bytes);
	// Everything until the peer closes; a receive that waits longer than
	// the safety limit (30 s) ends it too. reset, when given, tells whether
	// the peer ended the connection with a reset rather than a close.
	std::string ReceiveAll(bool* reset = nullptr);
	// True when something (data or the peer's close) can be received
	// within the given milliseconds.
	bool Readable(int milliseconds);
	void Close();

private:
	int fSocket = -1;
};

// Connects, sends the request and returns the whole answer; "" when the
// connection cannot be made.
std::string
raw_exchange(const std::string& address, int port, const std::string& request);

#endif
