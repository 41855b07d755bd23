/*
 * Translates errno values into status codes through one switch that holds no state. Callers whose
 * system call has just failed go through status_from_last_errno, which reads the thread's errno
 * and hands any non-zero value to status_from_errno.
 */
#include "host/HostStatus.h"

#include <errno.h>


// Depends on its argument alone and leaves errno untouched, so a saved error number can be
// converted later.
status_t
status_from_errno(int error)
{
	// clang-format off
	switch (error) {
		case 0: return B_OK;
		case ENOMEM: return B_NO_MEMORY;
		case EIO: return B_IO_ERROR;
		case EACCES: return B_PERMISSION_DENIED;
		case EPERM: return B_NOT_ALLOWED;
		case EINVAL: return B_BAD_VALUE;
		case ETIMEDOUT: return B_TIMED_OUT;
		case EINTR: return B_INTERRUPTED;
		// On Linux EWOULDBLOCK has the same value as EAGAIN, so this case covers both; a second
		// label for it would not compile.
		case EAGAIN: return B_WOULD_BLOCK;
		case EBUSY: return B_BUSY;
		case EFAULT: return B_BAD_ADDRESS;
		case EBADF: return B_FILE_ERROR;
		// host_rename relies on this: a taken name reported by renameat2 or link gives the same
		// B_FILE_EXISTS that its folder branch returns by hand.
		case EEXIST: return B_FILE_EXISTS;
		case ENOENT: return B_ENTRY_NOT_FOUND;
		case ENAMETOOLONG: return B_NAME_TOO_LONG;
		case ENOTDIR: return B_NOT_A_DIRECTORY;
		case ENOTEMPTY: return B_DIRECTORY_NOT_EMPTY;
		case ENOSPC: return B_DEVICE_FULL;
		case EROFS: return B_READ_ONLY_DEVICE;
		case EISDIR: return B_IS_A_DIRECTORY;
		case EMFILE: return B_NO_MORE_FDS;
		case EXDEV: return B_CROSS_DEVICE_LINK;
		case ELOOP: return B_LINK_LIMIT;
		case EPIPE: return B_BUSTED_PIPE;
		case E2BIG: return B_POSIX_E2BIG;
		case ECHILD: return B_POSIX_ECHILD;
		case EDEADLK: return B_POSIX_EDEADLK;
		case EFBIG: return B_POSIX_EFBIG;
		case EMLINK: return B_POSIX_EMLINK;
		case ENFILE: return B_POSIX_ENFILE;
		case ENODEV: return B_POSIX_ENODEV;
		case ENOLCK: return B_POSIX_ENOLCK;
		case ENOSYS: return B_POSIX_ENOSYS;
		case ENOTTY: return B_POSIX_ENOTTY;
		case ENXIO: return B_POSIX_ENXIO;
		case ESPIPE: return B_POSIX_ESPIPE;
		case ESRCH: return B_POSIX_ESRCH;
		case EDOM: return B_POSIX_EDOM;
		case ERANGE: return B_POSIX_ERANGE;
		case EPROTOTYPE: return B_POSIX_EPROTOTYPE;
		case EPROTONOSUPPORT: return B_POSIX_EPROTONOSUPPORT;
		case EPFNOSUPPORT: return B_POSIX_EPFNOSUPPORT;
		case EAFNOSUPPORT: return B_POSIX_EAFNOSUPPORT;
		case EADDRINUSE: return B_POSIX_EADDRINUSE;
		case EADDRNOTAVAIL: return B_POSIX_EADDRNOTAVAIL;
		case ENETDOWN: return B_POSIX_ENETDOWN;
		case ENETUNREACH: return B_POSIX_ENETUNREACH;
		case ENETRESET: return B_POSIX_ENETRESET;
		case ECONNABORTED: return B_POSIX_ECONNABORTED;
		case ECONNRESET: return B_POSIX_ECONNRESET;
		case EISCONN: return B_POSIX_EISCONN;
		case ENOTCONN: return B_POSIX_ENOTCONN;
		case ESHUTDOWN: return B_POSIX_ESHUTDOWN;
		case ECONNREFUSED: return B_POSIX_ECONNREFUSED;
		case EHOSTUNREACH: return B_POSIX_EHOSTUNREACH;
		case ENOPROTOOPT: return B_POSIX_ENOPROTOOPT;
		case ENOBUFS: return B_POSIX_ENOBUFS;
		case EINPROGRESS: return B_POSIX_EINPROGRESS;
		case EALREADY: return B_POSIX_EALREADY;
		case EILSEQ: return B_POSIX_EILSEQ;
		case ENOMSG: return B_POSIX_ENOMSG;
		case ESTALE: return B_POSIX_ESTALE;
		case EOVERFLOW: return B_POSIX_EOVERFLOW;
		case EMSGSIZE: return B_POSIX_EMSGSIZE;
		case EOPNOTSUPP: return B_POSIX_EOPNOTSUPP;
		case ENOTSOCK: return B_POSIX_ENOTSOCK;
		case EHOSTDOWN: return B_POSIX_EHOSTDOWN;
		case EBADMSG: return B_POSIX_EBADMSG;
		case ECANCELED: return B_POSIX_ECANCELED;
		case EDESTADDRREQ: return B_POSIX_EDESTADDRREQ;
		case EDQUOT: return B_POSIX_EDQUOT;
		case EIDRM: return B_POSIX_EIDRM;
		case EMULTIHOP: return B_POSIX_EMULTIHOP;
		// Linux reports a missing extended attribute as ENODATA, hence the attribute status here.
		case ENODATA: return B_POSIX_ENOATTR;
		case ENOLINK: return B_POSIX_ENOLINK;
		case ENOSR: return B_POSIX_ENOSR;
		case ENOSTR: return B_POSIX_ENOSTR;
		case EPROTO: return B_POSIX_EPROTO;
		case ETIME: return B_POSIX_ETIME;
		case ETXTBSY: return B_POSIX_ETXTBSY;
		// A negative value passes through unchanged, so a status that is already converted
		// survives a second pass. A negated errno is not translated either: -ENOENT comes back as
		// -2, not as B_ENTRY_NOT_FOUND. An unlisted positive number becomes B_POSIX_UNKNOWN.
		default: return error < 0 ? (status_t)error : B_POSIX_UNKNOWN;
	}
	// clang-format on
}


// Call it straight after the failure, before any clean-up that may overwrite errno; host_rename
// takes the status before it unlinks the new name.
status_t
status_from_last_errno()
{
	int error = errno;
	// With errno at 0 the switch would answer B_OK and the failure would pass for success, so
	// B_ERROR stands in.
	return error == 0 ? B_ERROR : status_from_errno(error);
}
