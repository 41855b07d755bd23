#ifndef HOST_FAULTS_H
#define HOST_FAULTS_H

#include <SupportDefs.h>

// Test hooks: the Nth following call of a host operation (1 is the next)
// fails with the given status before it touches anything, so that tests
// reach the callers' recovery paths; nth 0 turns the hook off.
enum host_operation {
	kHostFileOpen,	 // host_fd_open: BFile and BNode opening
	kHostFileWrite,	 // host_fd_write, host_fd_write_at
	kHostFileSync,	 // host_fd_sync
	kHostFileRename, // host_rename: BEntry::Rename, MoveTo, BVolume::SetName
	kHostFileMakeFolder, // host_make_folder: create_directory and friends
	kHostFileRemove,	 // host_remove: BEntry::Remove
	kHostSocketConnect,	 // host_socket_connect
	kHostSocketSend,	 // host_socket_send: BNetEndpoint::Send
	kHostOperationCount
};

void host_fail(host_operation operation, int32 nth, status_t status);

// The Nth following call of the operation ends the process at once, as a
// kill or a crash at that point would: nothing after it runs, no clean-up.
// Tests call it in a child process and look at what is left.
void host_die(host_operation operation, int32 nth);

// B_OK, or the status that the hook forces on this call.
[[nodiscard]] status_t host_fault(host_operation operation);

#endif
