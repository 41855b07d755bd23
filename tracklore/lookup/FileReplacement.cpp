/*
 * Builds a file's new content beside the old one and swaps it in with one rename. The constructor
 * opens the temporary file, Write and KeepAttributes fill it through fFile, and Commit closes it,
 * so Commit comes last. fStatus holds the constructor's outcome and stops the later calls when it
 * is an error. A failed Write or KeepAttributes is not remembered there, so the caller checks
 * their results before Commit.
 */
#include "FileReplacement.h"

#include <string.h>

#include <vector>

#include <Entry.h>
#include <Node.h>


namespace {

// A lookup's files are a few kilobytes, their attributes no larger.
const size_t kMaxAttributeSize = 64 * 1024;


bool
is_listed(const char* name, const char* const* list)
{
	for (; list != NULL && *list != NULL; list++) {
		if (strcmp(name, *list) == 0)
			return true;
	}
	return false;
}

} // namespace


FileReplacement::FileReplacement(const BPath& path) :
	fPath(path),
	fStatus(B_NO_INIT),
	fCommitted(false)
{
	BPath folder;
	fStatus = path.InitCheck();
	if (fStatus == B_OK)
		fStatus = path.GetParent(&folder);
	BString name(".");
	// A target "cdda/0a0b0c0d" is written as "cdda/.0a0b0c0d.new"; sharing the folder keeps the
	// rename within one volume.
	name << path.Leaf() << ".new";
	if (fStatus == B_OK) {
		fTemporary = folder;
		fStatus = fTemporary.Append(name.String(), false);
	}
	if (fStatus != B_OK)
		return;
	// What an interrupted write left is not written into again.
	(void)BEntry(fTemporary.Path(), false).Remove();
	fStatus = fFile.SetTo(fTemporary.Path(),
		B_WRITE_ONLY | B_CREATE_FILE | B_FAIL_IF_EXISTS);
}


FileReplacement::~FileReplacement()
{
	// fStatus is B_OK only if this object created the temporary file, so a file that made the open
	// fail is left alone.
	fFile.Unset();
	// A left-over temporary file is removed before the next write.
	if (fStatus == B_OK && !fCommitted)
		(void)BEntry(fTemporary.Path(), false).Remove();
}


status_t
FileReplacement::InitCheck() const
{
	return fStatus;
}


BFile&
FileReplacement::File()
{
	return fFile;
}


status_t
FileReplacement::Write(const void* data, size_t size)
{
	if (fStatus != B_OK)
		return fStatus;
	const char* bytes = static_cast<const char*>(data);
	// A write may take fewer bytes than asked: if 4096 of 5000 go, the next round offers the other
	// 904. Zero counts as an error, or the loop would not end.
	while (size > 0) {
		ssize_t written = fFile.Write(bytes, size);
		if (written < 0)
			return written;
		if (written == 0)
			return B_IO_ERROR;
		bytes += written;
		size -= written;
	}
	return B_OK;
}


status_t
FileReplacement::KeepAttributes(const char* const* except, BString* failed)
{
	if (fStatus != B_OK)
		return fStatus;
	BEntry entry(fPath.Path(), false);
	if (!entry.Exists() || entry.IsSymLink() || !entry.IsFile())
		return B_OK;
	BNode old(fPath.Path());
	status_t status = old.InitCheck();
	if (status != B_OK) {
		*failed = "(all)";
		return status;
	}
	char name[B_ATTR_NAME_LENGTH];
	std::vector<char> data;
	while (old.GetNextAttrName(name) == B_OK) {
		if (is_listed(name, except))
			continue;
		// A size of 65536 bytes still passes; one byte more ends the copy with B_BAD_DATA before
		// the buffer grows.
		attr_info info;
		status = old.GetAttrInfo(name, &info);
		if (status == B_OK
			&& (info.size < 0 || (size_t)info.size > kMaxAttributeSize))
			status = B_BAD_DATA;
		ssize_t size = 0;
		if (status == B_OK) {
			data.resize(info.size);
			size = old.ReadAttr(name, info.type, 0, data.data(), data.size());
			if (size < 0)
				status = size;
		}
		if (status == B_OK) {
			ssize_t written = fFile.WriteAttr(name, info.type, 0, data.data(),
				size);
			if (written != size)
				status = written < 0 ? (status_t)written : (status_t)B_IO_ERROR;
		}
		if (status != B_OK) {
			*failed = name;
			return status;
		}
	}
	return B_OK;
}


status_t
FileReplacement::Commit()
{
	if (fStatus != B_OK)
		return fStatus;
	// The data must reach the disk before the rename, or a crash could leave the final name on
	// incomplete content.
	status_t status = fFile.Sync();
	fFile.Unset();
	if (status == B_OK) {
		BEntry temporary(fTemporary.Path(), false);
		status = temporary.InitCheck();
		if (status == B_OK)
			status = temporary.Rename(fPath.Path(), true);
	}
	if (status == B_OK)
		fCommitted = true;
	return status;
}
