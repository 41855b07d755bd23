#ifndef CDDB_LOOPER_H
#define CDDB_LOOPER_H

#include <Entry.h>
#include <Looper.h>
#include <String.h>

#include "CDFS_TOC.h"
#include "CddbBuffers.h"
#include "LookupResult.h"

namespace BPrivate {
struct host_tls_session;
} // namespace BPrivate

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

	// The lookup of one to-do file; the result says why it failed. The
	// to-do file stays unless it succeeded.
	LookupResult ProcessCDDAFile(entry_ref* ref);
	LookupResult GetCddbData(CDFS_TOC* toc);

	// The CDDB transport. The reply buffer has room for kReplySize bytes
	// and a terminating NUL; it holds the answer's CDDB text after a
	// success, "no answer" when the server sent nothing, and is left as it
	// was after any other failure. A TLS session is resumed from one command
	// to the next of the same lookup.
	LookupResult SendCddbCommand(char* command, char* reply);
	static void StripProxyOutput(char* reply);
	static const char* ReadLine(const char* text, char* line);

	// Storing the results and renaming the CD.
	int32 CreateCddaFsFile(const char* reply, long disc_id);
	int32 CreateCdPlayerFile(const char* reply, long player_key);
	int32 RenameCdfsFiles(CDFS_TOC* toc);

private:
	// Reads the record that a match names and stores it in both files.
	LookupResult _ReadAndStore(const query_answer& answer, const CDFS_TOC* toc,
		char* command, char* reply);
	// Prints the line that says why a step failed, once, and answers the
	// failure with it as the reason.
	LookupResult _Fail(lookup_failure failure, int32 code, const char* format,
		...) __attribute__((format(printf, 4, 5)));
	// For the file steps, which answer a status: prints their failure's
	// line and keeps it as the reason of the lookup's result.
	void _SayWhy(const char* format, ...) __attribute__((format(printf, 2, 3)));
	void _ForgetTlsSession();
	// Relabels one matching volume and renames its tracks; sets endWalk
	// when the failure is one that ends the walk over the volumes.
	status_t _RenameVolume(BVolume& volume, uint32 discId, bool& endWalk);

	ConfigWindow* fConfigWindow;
	ConsoleWindow* fConsoleWindow;
	// What the last file step or renaming said of its failure.
	BString fStepFailure;
	// The TLS session of the lookup's last exchange, and the server's URL.
	BPrivate::host_tls_session* fTlsSession;
	BString fTlsSessionServer;
};

#endif
