/*
 * Turns a status code into a fixed English text by searching one constant table from the top. A
 * code without an entry gets a general text, so callers always receive a printable string and
 * never null.
 */
#include <Errors.h>

#include <SupportDefs.h>

namespace {

// One row of the table: a code and the text shown for it.
struct StatusName {
	status_t status;
	const char* name;
};

// The rows need no sorting, as the lookup does not rely on their order. Should two constants have
// the same value, the upper row would win. A new code needs a row here, or it is reported as
// unknown.
const StatusName kNames[] = {
	{B_OK, "No error"},
	{B_ERROR, "General system error"},
	{B_NO_MEMORY, "Out of memory"},
	{B_IO_ERROR, "General input/output error"},
	{B_PERMISSION_DENIED, "Permission denied"},
	{B_BAD_INDEX, "Index not in range for the data set"},
	{B_BAD_TYPE, "Bad argument type passed to function"},
	{B_BAD_VALUE, "Bad value"},
	{B_MISMATCHED_VALUES, "Mismatched values passed to function"},
	{B_NAME_NOT_FOUND, "Name not found"},
	{B_NAME_IN_USE, "Name in use"},
	{B_TIMED_OUT, "Operation timed out"},
	{B_INTERRUPTED, "Interrupted system call"},
	{B_WOULD_BLOCK, "Operation would block"},
	{B_CANCELED, "Operation canceled"},
	{B_NO_INIT, "Initialization failed"},
	{B_BUSY, "Device/File/Resource busy"},
	{B_NOT_ALLOWED, "Operation not allowed"},
	{B_BAD_DATA, "Bad data"},
	{B_BAD_THREAD_ID, "No such thread"},
	{B_NO_MORE_THREADS, "No more threads"},
	{B_BAD_THREAD_STATE, "Thread is inappropriate state"},
	{B_BAD_PORT_ID, "Bad port ID"},
	{B_NO_MORE_PORTS, "No more ports"},
	{B_BAD_ADDRESS, "Bad address"},
	{B_BAD_REPLY, "Bad reply"},
	{B_BAD_HANDLER, "Bad handler"},
	{B_MESSAGE_TO_SELF, "Message to self"},
	{B_NOT_A_MESSAGE, "Data is not a message"},
	{B_FILE_ERROR, "Bad file descriptor"},
	{B_FILE_EXISTS, "File or Directory already exists"},
	{B_ENTRY_NOT_FOUND, "No such file or directory"},
	{B_NAME_TOO_LONG, "File or Directory name too long"},
	{B_NOT_A_DIRECTORY, "Not a directory"},
	{B_DIRECTORY_NOT_EMPTY, "Directory not empty"},
	{B_DEVICE_FULL, "No space left on device"},
	{B_READ_ONLY_DEVICE, "Read-only file system"},
	{B_IS_A_DIRECTORY, "Is a directory"},
	{B_NO_MORE_FDS, "Too many open files"},
	{B_CROSS_DEVICE_LINK, "Cross-device link"},
	{B_LINK_LIMIT, "Too many symbolic links"},
	{B_BUSTED_PIPE, "Broken pipe"},
	{B_UNSUPPORTED, "Operation not supported"},
	{B_POSIX_ECONNREFUSED, "Connection refused"},
	{B_POSIX_ECONNRESET, "Connection reset by peer"},
	{B_POSIX_EHOSTUNREACH, "No route to host"},
	{B_POSIX_ENETUNREACH, "Network is unreachable"},
	{B_POSIX_ENOTCONN, "Socket is not connected"},
	{B_POSIX_EADDRINUSE, "Address already in use"},
	{B_POSIX_ENOATTR, "Attribute not found"},
	{B_POSIX_ERANGE, "Numerical result out of range"},
	{B_POSIX_ENOSYS, "Function not implemented"},
	{B_POSIX_UNKNOWN, "Unknown host error"},
};

} // namespace


const char*
strerror_status(int32_t status)
{
	// A plain linear search is enough for a table this short. The text returned is a string
	// literal: it lives as long as the program and must not be freed or changed by the caller.
	for (const StatusName& entry : kNames) {
		if (entry.status == status)
			return entry.name;
	}
	// Reached by positive values too, such as a byte count passed in by mistake, unless a row
	// happens to match.
	return "Unknown error";
}
