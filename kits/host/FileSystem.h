#ifndef HOST_FILE_SYSTEM_H
#define HOST_FILE_SYSTEM_H

#include <SupportDefs.h>

// Renames from to to in one step. Without replace an existing entry at to
// is never touched and the answer is B_FILE_EXISTS.
status_t host_rename(const char* from, const char* to, bool replace);

// Capacity, free space and the read-only flag of the file system that
// holds path.
status_t host_file_system_space(const char* path, off_t* capacity,
	off_t* freeBytes, bool* readOnly);

// Test hooks: the Nth following call of the kind (1 is the next) fails with
// the given status; nth 0 turns the hook off.
enum host_file_call {
	kHostFileOpen,		// BFile and BNode opening
	kHostFileWrite,		// BFile::Write, BFile::WriteAt
	kHostFileSync,		// BNode::Sync
	kHostFileRename,	// BEntry::Rename, BEntry::MoveTo, BVolume::SetName
	kHostFileCallCount
};
void host_file_fail(host_file_call call, int32 nth, status_t status);
// B_OK, or the status that the hook forces on this call.
status_t host_file_fault(host_file_call call);

#endif
