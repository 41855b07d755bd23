/*
 * Writes to-do files into one folder under the user settings and keeps a journal of their paths,
 * so that leftovers can be removed later. The caller collects the paths that write_to_do_file
 * returns and hands them to write_journal; clear_journal reads that list back and deletes the
 * files, then the journal.
 */
#include "ToDoFiles.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <fstream>

#include <Directory.h>
#include <Entry.h>
#include <Errors.h>
#include <File.h>
#include <FindDirectory.h>
#include <Path.h>

namespace {

const char* const kToDoFolder = "cdda/TODO";
const int kMaxCopies = 1000;


status_t
to_do_folder(BPath& folder)
{
	// Creates the settings directory if needed, but not the to-do folder, which write_to_do_file
	// makes itself.
	status_t status = find_directory(B_USER_SETTINGS_DIRECTORY, &folder, true);
	if (status == B_OK)
		status = folder.Append(kToDoFolder);
	return status;
}

} // namespace


status_t
write_to_do_file(const std::string& record, uint32 discId, std::string& path)
{
	BPath folder;
	status_t status = to_do_folder(folder);
	if (status == B_OK)
		status = create_directory(folder.Path(), 0755);
	if (status != B_OK)
		return status;
	BDirectory toDo(folder.Path());
	status = toDo.InitCheck();
	if (status != B_OK)
		return status;

	for (int copy = 1; copy <= kMaxCopies; copy++) {
		char name[32];
		if (copy == 1)
			snprintf(name, sizeof(name), "%08x", (unsigned)discId);
		else
			snprintf(name, sizeof(name), "%08x-%d", (unsigned)discId, copy);
		BFile file;
		// Creation fails if the name exists, so no earlier record is overwritten. For id 7a0b5e09
		// the names tried are "7a0b5e09", "7a0b5e09-2" and on to "7a0b5e09-1000".
		status = toDo.CreateFile(name, &file, true);
		if (status == B_FILE_EXISTS)
			continue;
		if (status != B_OK)
			return status;
		path = std::string(folder.Path()) + "/" + name;
		ssize_t written = file.Write(record.data(), record.size());
		if (written != (ssize_t)record.size()) {
			// A half-written to-do file that cannot be removed is refused by
			// its size.
			(void)BEntry(path.c_str()).Remove();
			path.clear();
			return written < 0 ? (status_t)written : B_IO_ERROR;
		}
		return B_OK;
	}
	return B_FILE_EXISTS;
}


status_t
write_journal(const std::string& journal,
	const std::vector<std::string>& toDoFiles)
{
	std::string temporary = journal + ".new";
	{
		std::ofstream out(temporary, std::ios::trunc);
		for (const std::string& path : toDoFiles)
			out << path << '\n';
		// Flushing brings out write errors, such as a full disk, before the rename, while the old
		// journal is still whole.
		out.flush();
		if (!out.good())
			return B_IO_ERROR;
	}
	if (rename(temporary.c_str(), journal.c_str()) < 0) {
		status_t status = errno == ENOENT ? (status_t)B_ENTRY_NOT_FOUND
										  : (status_t)B_IO_ERROR;
		unlink(temporary.c_str());
		return status;
	}
	return B_OK;
}


void
clear_journal(const std::string& journal)
{
	BPath folder;
	std::ifstream in(journal);
	std::string path;
	if (in.good() && to_do_folder(folder) == B_OK) {
		std::string prefix = std::string(folder.Path()) + "/";
		while (std::getline(in, path)) {
			// Only what could be a to-do file is removed.
			if (path.compare(0, prefix.size(), prefix) != 0
				|| path.find('/', prefix.size()) != std::string::npos
				|| path.size() == prefix.size()) {
				continue;
			}
			if (unlink(path.c_str()) < 0 && errno != ENOENT)
				fprintf(stderr, "cdfs: cannot remove '%s': %s\n", path.c_str(),
					strerror(errno));
		}
	}
	// The journal goes last, so a run cut short during the removals can be repeated from the same
	// list.
	unlink(journal.c_str());
	unlink((journal + ".new").c_str());
}
