/*
 * Keeps one countdown per host operation, armed by host_fail or host_die and counted down by
 * host_fault. One lock guards them all, so calls from several threads are counted one by one.
 */
#include "host/HostFaults.h"

#include <signal.h>
#include <unistd.h>

#include <mutex>

namespace {

struct Fault {
	int32 countdown;
	status_t status;
	bool dies;
};

std::mutex sLock;
Fault sFaults[kHostOperationCount];


void
arm(host_operation operation, int32 nth, status_t status, bool dies)
{
	if (operation < 0 || operation >= kHostOperationCount)
		return;
	std::lock_guard<std::mutex> lock(sLock);
	sFaults[operation].countdown = nth < 0 ? 0 : nth;
	sFaults[operation].status = status;
	sFaults[operation].dies = dies;
}

} // namespace


void
host_fail(host_operation operation, int32 nth, status_t status)
{
	arm(operation, nth, status, false);
}


void
host_die(host_operation operation, int32 nth)
{
	arm(operation, nth, B_OK, true);
}


status_t
host_fault(host_operation operation)
{
	if (operation < 0 || operation >= kHostOperationCount)
		return B_OK;
	std::lock_guard<std::mutex> lock(sLock);
	Fault& fault = sFaults[operation];
	if (fault.countdown == 0)
		return B_OK;
	// Armed with 3, two calls pass and the third takes the fault; the countdown then rests at 0,
	// which leaves the hook off.
	if (--fault.countdown > 0)
		return B_OK;
	if (fault.dies)
		kill(getpid(), SIGKILL);
	return fault.status;
}
