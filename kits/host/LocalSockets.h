#ifndef HOST_LOCAL_SOCKETS_H
#define HOST_LOCAL_SOCKETS_H

#include <string>

#include <SupportDefs.h>

// Unix domain sockets between processes of one user, for the Deskbar
// host and its clients, and the few process mechanics around them.

// The user's private runtime folder for `name`: $XDG_RUNTIME_DIR/name when
// the runtime folder is set, else a folder of /tmp named after `name` and
// the user id. It is made with mode 0700; an existing one must be a real
// folder (not a link) owned by the user with no access for anyone else,
// or the answer is B_NOT_ALLOWED.
[[nodiscard]] status_t
host_private_runtime_folder(const char* name, std::string* path);
// What is wrong with that folder, for a person: its path and, when another
// user owns it, that user. Empty when nothing is.
std::string host_private_runtime_folder_problem(const char* name);

// Holds an exclusive lock on the file (made 0600) for the life of the
// process, and writes the process id into it: B_BUSY when another process
// holds it.
[[nodiscard]] status_t host_hold_lock_file(const char* path, int* descriptor);

// Listens on `path`, replacing a socket file left there (the caller holds
// the lock that makes it stale).
[[nodiscard]] status_t host_local_listen(const char* path, int* socket);
// A connection, or B_INTERRUPTED when the listening socket was shut down.
// Connections from another user are refused and closed before they are
// answered: the caller sees only the user's own.
[[nodiscard]] status_t host_local_accept(int listening, int* connection);
[[nodiscard]] status_t host_local_connect(const char* path, int* socket);
// Wakes a thread blocked on the socket (accept, read) and stops its use.
void host_local_shutdown(int socket);
void host_local_close(int socket);

// All of the bytes or an error, on sockets and on the ready pipe:
// B_TIMED_OUT when they have not all come within `timeout` (kHostForever
// waits for ever), B_IO_ERROR for an end of the stream in the middle,
// B_ENTRY_NOT_FOUND for an end before any byte.
[[nodiscard]] status_t
host_local_read(int socket, void* buffer, size_t size, bigtime_t timeout);
[[nodiscard]] status_t
host_local_write(int socket, const void* buffer, size_t size);

// Starts a program detached from the caller (its own session, standard
// input from /dev/null, output to `logPath` appended, or inherited when
// NULL), with the write end of a pipe as its descriptor 3. The read end
// comes back in `readyPipe`: the program writes a line to it when ready,
// and the end of the file tells that it has gone.
[[nodiscard]] status_t host_start_detached(const char* path,
	const char* const* arguments, const char* logPath, int* readyPipe);
// Reads a line from a ready pipe, waiting at most `timeout`.
[[nodiscard]] status_t
host_read_ready_line(int pipe, std::string* line, bigtime_t timeout);

// Termination requests (SIGTERM, SIGINT, SIGHUP) are blocked in the
// calling thread and every thread it starts later, and SIGPIPE is ignored;
// then one thread waits for a request with host_wait_for_termination().
void host_block_termination_signals();
void host_wait_for_termination();

// The process's standard output and error go to the log file at `path`
// (appended, made 0600 in a folder made 0700), each line behind its local
// time ("2024-05-01 12:00:00 "). Past `limit` bytes the file becomes
// `path`.1, replacing the one before, and a new one begins. A process of
// its own writes the file, so that what this one says as it dies is kept;
// it ends once every writer has gone. `formerError`, when given, gets a
// descriptor of the standard error as it was.
[[nodiscard]] status_t
host_log_output(const char* path, off_t limit, int* formerError);
// The local time as log lines begin with it.
std::string host_log_stamp();
// Standard output written line by line.
void host_line_buffered_output();

// The folder of the shared object that holds this code.
std::string host_kits_folder();

#endif
