/*
 * Runs BNetEndpoint against real loopback sockets, with a Listener on a port found at run time as
 * the other side. The exchange test drives the peer from a second thread, because accepting and
 * receiving block while the endpoint connects and sends. The time-out test needs one thread only,
 * as its peer stays silent, and the last test uses host_fail to make a chosen connect fail.
 */
#include <NetEndpoint.h>

#include <OS.h>

#include <string.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#include "Loopback.h"
#include "TestEnvironment.h"
#include "host/HostFaults.h"

namespace {

// A loopback listener on a free port; the test drives its accepted side.
class Listener {
public:
	Listener() :
		fSocket(listen_on_loopback(&fPort, 4))
	{
	}
	~Listener() { close(fSocket); }

	int Port() const { return fPort; }
	int Accept() { return accept(fSocket, NULL, NULL); }

private:
	// Must stay declared before fSocket: members are initialised in this order, so the 0 is stored
	// first and listen_on_loopback then writes the port over it. The other way round, the 0 would
	// wipe out the port.
	uint16_t fPort = 0;
	int fSocket;
};


// The port is read before the listener's destructor closes the socket, so the caller gets a number
// that was just in use and on which this listener no longer answers.
int
closed_port()
{
	Listener listener;
	return listener.Port();
}

} // namespace


TEST(NetEndpointTest, ConnectsSendsAndReceives)
{
	Watchdog watchdog(30);
	Listener listener;
	std::thread peer([&] {
		int connection = listener.Accept();
		char request[64] = {};
		ssize_t length = recv(connection, request, sizeof(request) - 1, 0);
		// A failed receive gives a negative length, which is taken as an empty request instead of
		// becoming a huge string size.
		std::string answer = "got "
			+ std::string(request, length > 0 ? length : 0);
		send(connection, answer.data(), answer.size(), 0);
		close(connection);
	});

	BNetEndpoint endpoint(SOCK_STREAM);
	ASSERT_EQ(B_OK, endpoint.InitCheck());
	ASSERT_EQ(B_OK, endpoint.Connect("127.0.0.1", listener.Port()));
	EXPECT_EQ(5, endpoint.Send("hello", 5));
	char buffer[64] = {};
	int32 total = 0;
	int32 received;
	// TCP may deliver the answer in pieces, so they are gathered until the peer closes (0) or an
	// error comes (below 0). One byte of the 64 is held back, so the zeroed buffer stays a
	// terminated string.
	while ((received = endpoint.Receive(buffer + total,
				sizeof(buffer) - 1 - total))
		> 0)
		total += received;
	EXPECT_EQ(0, received) << "the peer's close reads as 0";
	EXPECT_STREQ("got hello", buffer);
	// A std::thread that is still joinable when destroyed ends the whole program.
	peer.join();

	endpoint.Close();
	EXPECT_EQ(-1, endpoint.Socket());
	EXPECT_LT(endpoint.Send("x", 1), 0);
}


TEST(NetEndpointTest, ReportsRefusalAndTimeOut)
{
	Watchdog watchdog(30);
	BNetEndpoint refused;
	EXPECT_EQ(B_POSIX_ECONNREFUSED,
		refused.Connect("127.0.0.1", closed_port()));
	// Ports end at 65535; cut to 16 bits, 70000 would silently become port 4464.
	EXPECT_EQ(B_BAD_VALUE, refused.Connect("127.0.0.1", 70000));

	// A peer that accepts and never answers: the receive ends at the
	// time-out instead of blocking for ever, also through the raw socket.
	Listener listener;
	BNetEndpoint endpoint;
	endpoint.SetTimeout(100000);
	ASSERT_EQ(B_OK, endpoint.Connect("localhost", listener.Port()));
	// The connection was completed from the listen queue, so it can be accepted afterwards on the
	// same thread.
	int connection = listener.Accept();
	char buffer[16];
	bigtime_t start = system_time();
	EXPECT_EQ(B_TIMED_OUT, endpoint.Receive(buffer, sizeof(buffer)));
	// The bound lies 10000 microseconds below the time-out, to allow for coarse timers.
	EXPECT_GE(system_time() - start, 90000);
	EXPECT_LT(recv(endpoint.Socket(), buffer, sizeof(buffer), 0), 0);

	// A time-out of zero ends at once; it does not wait for ever.
	endpoint.SetTimeout(0);
	EXPECT_EQ(B_TIMED_OUT, endpoint.Receive(buffer, sizeof(buffer)));
	close(connection);
}


TEST(NetEndpointTest, ConnectFaultHook)
{
	Listener listener;
	// The 2 picks the second connect from here: first succeeds, second gets the error, and third
	// succeeds again.
	host_fail(kHostSocketConnect, 2, B_POSIX_ENETUNREACH);
	BNetEndpoint first, second, third;
	EXPECT_EQ(B_OK, first.Connect("127.0.0.1", listener.Port()));
	EXPECT_EQ(B_POSIX_ENETUNREACH,
		second.Connect("127.0.0.1", listener.Port()));
	EXPECT_EQ(B_OK, third.Connect("127.0.0.1", listener.Port()));
	host_fail(kHostSocketConnect, 0, B_OK);
}
