/*
 * Finds the program file for a signature and remembers the one program running in this process.
 * Registration turns the path into a ref, reads the signature from the file's resources and stores
 * the ref as that type's app hint, which FindApp() later looks up. GetRunningAppInfo() answers
 * only for the registered team.
 */
#include <Roster.h>

#include <string.h>

#include <mutex>

#include <File.h>
#include <Mime.h>
#include <MimeType.h>
#include <Path.h>
#include <Resources.h>

#include "app/RosterPrivate.h"

namespace {

const char* const kSignatureResource = "BEOS:APP_SIG";

std::mutex sRunningLock;
app_info sRunning;
bool sHaveRunning = false;

} // namespace


app_info::app_info() :
	thread(-1),
	team(-1),
	port(-1),
	flags(0)
{
	signature[0] = '\0';
}


BRoster::BRoster()
{
}


BRoster::~BRoster()
{
}


status_t
BRoster::FindApp(const char* signature, entry_ref* app) const
{
	if (app == NULL || !BMimeType::IsValid(signature))
		return B_BAD_VALUE;
	BMimeType type(signature);
	entry_ref ref;
	if (type.GetAppHint(&ref) != B_OK)
		return B_LAUNCH_FAILED_APP_NOT_FOUND;
	BEntry entry(&ref);
	// A hint can outlast its file, so the entry is checked before `*app` is set.
	if (!entry.Exists())
		return B_LAUNCH_FAILED_APP_NOT_FOUND;
	*app = ref;
	return B_OK;
}


status_t
BRoster::GetRunningAppInfo(team_id team, app_info* info) const
{
	if (info == NULL)
		return B_BAD_VALUE;
	std::lock_guard<std::mutex> lock(sRunningLock);
	if (!sHaveRunning || team != sRunning.team)
		return B_BAD_TEAM_ID;
	*info = sRunning;
	return B_OK;
}


static const BRoster sRoster;
const BRoster* be_roster = &sRoster;


namespace BPrivate {

status_t
record_program_file(const entry_ref* ref, char* _signature)
{
	BFile file(ref, B_READ_ONLY);
	if (file.InitCheck() != B_OK)
		return file.InitCheck();
	BResources resources(&file);
	size_t size;
	const char* signature = (const char*)
								resources.LoadResource(B_MIME_STRING_TYPE,
									kSignatureResource, &size);
	if (signature == NULL || size == 0 || size > B_MIME_TYPE_LENGTH
		|| signature[size - 1] != '\0')
		return B_ENTRY_NOT_FOUND;
	// The check above bounds the size including the NUL, so a buffer of B_MIME_TYPE_LENGTH bytes
	// is enough; callers must provide that much.
	if (_signature != NULL)
		strcpy(_signature, signature);
	BMimeType type(signature);
	if (type.InitCheck() != B_OK)
		return B_BAD_DATA;
	return type.SetAppHint(ref);
}


void
register_running_program(const char* path)
{
	app_info info;
	info.team = current_team();
	info.thread = find_thread(NULL);
	if (path == NULL || get_ref_for_path(path, &info.ref) != B_OK)
		return;
	// A signature that cannot be recorded (a read-only settings folder)
	// still leaves the program its own file.
	(void)record_program_file(&info.ref, info.signature);
	// All file work is done by now, so the lock is held only while the finished record is copied.
	std::lock_guard<std::mutex> lock(sRunningLock);
	sRunning = info;
	sHaveRunning = true;
}

} // namespace BPrivate
