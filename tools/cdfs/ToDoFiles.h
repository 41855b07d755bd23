#ifndef TO_DO_FILES_H
#define TO_DO_FILES_H

#include <string>
#include <vector>

#include <SupportDefs.h>

// Drops a disc's to-do file into cdda/TODO under the user settings folder:
// named by the disc id, "<id>-2" and so on when the same disc is mounted
// twice. Created and written at once: the lookup reads it 100 ms after
// its creation is reported.
status_t
write_to_do_file(const std::string& record, uint32 discId, std::string& path);

// The to-do files of the discs the daemon has mounted are listed in its
// journal, so that those of discs that left with a daemon that was killed
// are removed at its next start: the lookup would find no volume for
// them. Rewriting the journal replaces it whole.
status_t write_journal(const std::string& journal,
	const std::vector<std::string>& toDoFiles);
// Removes the to-do files the journal lists (those the lookup has not
// taken yet), then the journal.
void clear_journal(const std::string& journal);

#endif
