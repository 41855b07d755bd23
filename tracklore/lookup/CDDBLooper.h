#ifndef CDDB_LOOPER_H
#define CDDB_LOOPER_H

#include <Entry.h>
#include <Looper.h>

#include "CDFS_TOC.h"
#include "CddbBuffers.h"

class BVolume;
class ConfigWindow;
class ConsoleWindow;
struct query_answer;

// The program's working thread: it scans and watches the to-do folder, looks
// every to-do file up on the CDDB server, stores the titles, renames the CD
// and answers the Deskbar menu's commands. Everything runs on its thread,
// one message and one to-do file at a time.
//
// It is ended by B_QUIT_REQUESTED, or by Lock() and Quit() from another
// thread, which returns once the looper's thread has finished what it was
// doing; whoever saves the settings store afterwards does that after such a
// Quit(), so the window frames that Quit() records reach the file.
class CDDBLooper : public BLooper {
public:
	CDDBLooper();
	virtual ~CDDBLooper();

	virtual void MessageReceived(BMessage* message);
	virtual void Quit();

	void ScanToDoDirectory();
	void StartNodeMonitor();

	ConsoleWindow* Console() const;
	// The open settings window, or NULL; for the looper's own thread and
	// for whoever holds the looper's lock.
	ConfigWindow* SettingsWindow() const;

	// From another thread, before asking the looper to quit: a lookup
	// waiting on the network ends at once, as a failed one (its to-do file
	// stays for the next start), and so do the lookups still queued.
	void CutShortLookup();

	// The lookup of one to-do file.
	void ProcessCDDAFile(entry_ref* ref);
	int32 GetCddbData(CDFS_TOC* toc);

	// The CDDB transport. The reply buffer has room for kReplySize bytes
	// and a terminating NUL.
	int32 SendCddbCommand(char* command, char* reply);
	static void StripProxyOutput(char* reply);
	static const char* ReadLine(const char* text, char* line);

	// Storing the results and renaming the CD.
	int32 CreateCddaFsFile(const char* reply, long disc_id);
	int32 CreateCdPlayerFile(const char* reply, long player_key);
	int32 RenameCdfsFiles(CDFS_TOC* toc);

private:
	// Reads the record that a match names and stores it in both files;
	// answers the lookup status.
	int32 _ReadAndStore(const query_answer& answer, const CDFS_TOC* toc,
		char* command, char* reply);
	// Relabels one matching volume and renames its tracks; sets endWalk
	// when the failure is one that ends the walk over the volumes.
	status_t _RenameVolume(BVolume& volume, uint32 discId, bool& endWalk);

	ConfigWindow* fConfigWindow;
	ConsoleWindow* fConsoleWindow;
};

#endif
