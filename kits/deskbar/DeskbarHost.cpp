#include "deskbar/DeskbarHost.h"

#include <ctype.h>
#include <errno.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <list>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <Archivable.h>
#include <DataIO.h>
#include <Entry.h>
#include <Errors.h>
#include <File.h>
#include <OS.h>
#include <FindDirectory.h>
#include <Path.h>
#include <Roster.h>
#include <View.h>
#include <Window.h>

#include "app/RosterPrivate.h"
#include "deskbar/DeskbarItems.h"
#include "deskbar/DeskbarLink.h"
#include "deskbar/TrayPresenter.h"
#include "host/Clock.h"
#include "host/Display.h"
#include "host/FileDescriptors.h"
#include "host/FileSystem.h"
#include "host/LoadedImages.h"
#include "host/LocalSockets.h"
#include "storage/StoragePrivate.h"

namespace BPrivate {

namespace {

const char* const kItemsFolder = "deskbar";
const char* const kItemsFile = "items";
const char* const kAutostartFile = "tracklore-deskbar.desktop";
const uint32 kItemsWhat = 'DBit';
// An idle client is let go after this time.
const bigtime_t kIdleTimeout = 60000000;
const size_t kMaxConnections = 32;
// When the house is full, how long a new connection has to show that it
// brings a request.
const bigtime_t kNewcomerPatience = 200000;
// An items file larger than this is damage.
const off_t kMaxItemsFileSize = 16 * 1024 * 1024;
// The log is begun anew past this size; one older file is kept.
const off_t kLogLimit = 1024 * 1024;

// Whether the host stamps its own lines (its output is not the log, which
// stamps every line), and the standard error it was started with, when
// its own now goes to the log.
bool sStampLines = true;
int sFormerError = -1;


void
vhost_log(bool say, const char* format, va_list arguments)
{
	char text[2048];
	vsnprintf(text, sizeof(text), format, arguments);
	std::string stamp = sStampLines ? host_log_stamp() : std::string();
	// Without a log, what the person needs goes to standard error alone.
	FILE* output = say && sStampLines ? stderr : stdout;
	fprintf(output, "%sdeskbar: %s\n", stamp.c_str(), text);
	fflush(output);
	if (say && sFormerError >= 0) {
		std::string line = std::string("deskbar: ") + text + "\n";
		// The log has the line already.
		(void)host_local_write(sFormerError, line.data(), line.size());
	}
}


void
host_log(const char* format, ...)
{
	va_list arguments;
	va_start(arguments, format);
	vhost_log(false, format, arguments);
	va_end(arguments);
}


// In the log, and on the standard error the host was started with: what
// the person who started it needs to know.
void
host_say(const char* format, ...)
{
	va_list arguments;
	va_start(arguments, format);
	vhost_log(true, format, arguments);
	va_end(arguments);
}


std::string
settings_path(const char* leaf)
{
	BPath path;
	if (find_directory(B_USER_SETTINGS_DIRECTORY, &path, true) != B_OK)
		return std::string();
	std::string result = std::string(path.Path()) + "/" + kItemsFolder;
	if (leaf != NULL)
		result += std::string("/") + leaf;
	return result;
}


// A path as one argument of a desktop entry's Exec key.
std::string
exec_argument(const std::string& path)
{
	bool plain = true;
	for (char c : path) {
		if (!(isalnum((unsigned char)c) || strchr("/._-+", c) != NULL))
			plain = false;
	}
	if (plain)
		return path;
	std::string quoted = "\"";
	for (char c : path) {
		if (strchr("\"`$\\", c) != NULL)
			quoted += '\\';
		quoted += c;
	}
	quoted += '"';
	// The file's own escape rule comes on top: a backslash is written twice.
	std::string escaped;
	for (char c : quoted) {
		if (c == '\\')
			escaped += '\\';
		escaped += c;
	}
	return escaped;
}


// A path as a desktop entry's string value.
std::string
entry_string(const std::string& path)
{
	std::string escaped;
	for (char c : path) {
		if (c == '\\')
			escaped += "\\\\";
		else if (c == '\n')
			escaped += "\\n";
		else
			escaped += c;
	}
	return escaped;
}


status_t
write_file_atomically(const std::string& path, const std::string& bytes)
{
	std::string temporary = path + ".new";
	BFile file(temporary.c_str(), B_WRITE_ONLY | B_CREATE_FILE | B_ERASE_FILE);
	status_t status = file.InitCheck();
	if (status == B_OK)
		status = file.SetPermissions(0600);
	if (status == B_OK
		&& file.Write(bytes.data(), bytes.size()) != (ssize_t)bytes.size())
		status = B_IO_ERROR;
	if (status == B_OK)
		status = file.Sync();
	file.Unset();
	if (status == B_OK)
		status = host_rename(temporary.c_str(), path.c_str(), true);
	// A temporary file that cannot be removed is written over by the next save.
	if (status != B_OK)
		(void)host_remove(temporary.c_str());
	return status;
}


const char*
string_field(const BMessage& message, const char* name)
{
	const char* value;
	return message.FindString(name, &value) == B_OK ? value : "";
}


// A client's connection, while a thread serves it.
struct Connection {
	int socket;
	// Waiting for a request, not in the middle of one.
	bool idle = true;
	// Let go for a newer connection.
	bool dropped = false;
};


class Host {
public:
	Host(const DeskbarHostOptions& options);
	~Host();

	int Run();

private:
	status_t _TakeLock();
	status_t _Listen();
	void _MakeStandardFolders();
	void _Restore();
	void _Save();
	void _WriteAutostart();

	void _Accept();
	bool _Admit(int socket);
	bool _DropNewestIdle();
	void _Serve(Connection* connection);
	void _WaitUntilRestored();
	void _Handle(const BMessage& request, BMessage* reply);
	void _Reap();
	// Lets Run() go on to _Quit(), from any thread.
	void _EndRun();
	void _Quit();

	status_t _AddFromAddOn(const char* path, bool started, int32* id);
	status_t
	_AddFromArchive(BMessage* archive, const char* addOnPath, int32* id);
	status_t _Show(DeskbarItem& item);
	status_t _Remove(DeskbarItem* item);
	DeskbarItem* _Find(const BMessage& request);
	std::vector<ItemView> _ItemViews();

	DeskbarHostOptions fOptions;
	std::string fFolder;
	int fLock;
	int fListening;

	std::recursive_mutex fItemsLock;
	std::vector<DeskbarItem*> fItems;
	int32 fNextId;

	std::mutex fReapLock;
	std::condition_variable fReapWaiting;
	std::deque<TrayPresenter*> fToReap;
	bool fReaperDone;
	std::thread fReaper;
	std::thread fAcceptor;

	std::mutex fConnectionsLock;
	std::condition_variable fConnectionsChanged;
	std::list<Connection*> fConnections;

	std::mutex fRestoreLock;
	std::condition_variable fRestoredSignal;
	bool fRestored;

	std::atomic<bool> fQuitting;
	std::mutex fQuitLock;
	std::condition_variable fQuitSignal;
};


Host::Host(const DeskbarHostOptions& options) :
	fOptions(options),
	fLock(-1),
	fListening(-1),
	fNextId(1),
	fReaperDone(false),
	fRestored(false),
	fQuitting(false)
{
}


Host::~Host()
{
	host_local_close(fListening);
	host_local_close(fLock);
}


int
Host::Run()
{
	status_t status = deskbar_folder(&fFolder);
	if (status != B_OK) {
		std::string problem = deskbar_folder_problem();
		if (problem.empty())
			problem = std::string("the runtime folder cannot be used: ")
				+ strerror_status(status);
		host_say("%s", problem.c_str());
		return 1;
	}
	status = _TakeLock();
	if (status != B_OK)
		return 1;
	status = _Listen();
	if (status != B_OK) {
		host_say("cannot listen on %s: %s",
			deskbar_socket_path(fFolder).c_str(), strerror_status(status));
		return 1;
	}
	host_log("listening on %s", deskbar_socket_path(fFolder).c_str());
	_MakeStandardFolders();

	fReaper = std::thread(&Host::_Reap, this);
	// A host whose X display went away shows its items nowhere: it ends
	// like a quit, keeping them, so that the next session's start brings
	// up a host on that session's display.
	Display::Default()->SetLossListener([this] {
		host_log("the X display went away; the host ends");
		_EndRun();
	});
	// Signals end the host like a quit request, answered once the items
	// are back.
	std::thread([] {
		host_wait_for_termination();
		BMessage request(kDeskbarQuit);
		BMessage reply;
		// A host that is already ending needs no second request.
		(void)deskbar_request(request, &reply, false);
	}).detach();
	// Clients connect from now on, and are answered once the items are
	// back: an item that the host brings back is there for the first
	// question.
	fAcceptor = std::thread(&Host::_Accept, this);
	if (fOptions.notifyReady) {
		// A starter that stopped waiting needs no ready line.
		(void)host_local_write(3, "ready\n", 6);
		host_local_close(3);
	}
	// The start is over: the standard error that the host shares with
	// whoever started it is let go, so that their output can end.
	host_local_close(sFormerError);
	sFormerError = -1;
	{
		std::lock_guard<std::recursive_mutex> guard(fItemsLock);
		_Restore();
	}
	{
		std::lock_guard<std::mutex> guard(fRestoreLock);
		fRestored = true;
	}
	fRestoredSignal.notify_all();

	std::unique_lock<std::mutex> guard(fQuitLock);
	fQuitSignal.wait(guard, [this] { return fQuitting.load(); });
	guard.unlock();
	Display::Default()->SetLossListener(nullptr);
	_Quit();
	return 0;
}


status_t
Host::_TakeLock()
{
	std::string lock = deskbar_lock_path(fFolder);
	std::string socket = deskbar_socket_path(fFolder);
	bigtime_t deadline = host_clock_now() + kStartTimeout;
	for (;;) {
		status_t status = host_hold_lock_file(lock.c_str(), &fLock);
		if (status == B_OK)
			return B_OK;
		if (status != B_BUSY) {
			host_say("cannot take the host's lock %s: %s", lock.c_str(),
				strerror_status(status));
			return status;
		}
		// Another host came first. Once it listens, its clients are
		// answered, ours as well; one that is ending lets go of the lock.
		int connection;
		if (host_local_connect(socket.c_str(), &connection) == B_OK) {
			host_local_close(connection);
			std::string pid = "?";
			BFile file(lock.c_str(), B_READ_ONLY);
			char text[16] = {};
			if (file.InitCheck() == B_OK
				&& file.Read(text, sizeof(text) - 1) > 0) {
				pid = text;
				pid.erase(pid.find_last_not_of("\n") + 1);
			}
			std::string line = "another host runs in this session already "
							   "(process "
				+ pid + ")";
			// Its starter is told by the end of the ready pipe alone.
			if (fOptions.notifyReady)
				host_log("%s", line.c_str());
			else
				host_say("%s", line.c_str());
			return B_BUSY;
		}
		if (host_clock_now() > deadline) {
			host_say("another host holds %s but does not answer on %s",
				lock.c_str(), socket.c_str());
			return B_BUSY;
		}
		// A pause cut short only looks again sooner.
		(void)snooze(20000);
	}
}


status_t
Host::_Listen()
{
	// The lock is ours: a socket file left in the folder is a dead host's.
	return host_local_listen(deskbar_socket_path(fFolder).c_str(), &fListening);
}


void
Host::_MakeStandardFolders()
{
	// As at the start of a session of the platform: the settings folder and
	// the CD file system's to-do folder, which a program watching it needs
	// before the CD file system first runs.
	BPath settings;
	status_t status = find_directory(B_USER_SETTINGS_DIRECTORY, &settings,
		true);
	if (status == B_OK) {
		std::string todo = std::string(settings.Path()) + "/cdda/TODO";
		status = create_directory(todo.c_str(), 0700);
	}
	if (status != B_OK)
		host_log("cannot make the standard folders: %s",
			strerror_status(status));
}


void
Host::_Restore()
{
	std::string path = settings_path(kItemsFile);
	BFile file(path.c_str(), B_READ_ONLY);
	if (file.InitCheck() != B_OK)
		return;

	BMessage items;
	std::string bytes;
	status_t status = storage_read_file(file, kMaxItemsFileSize, &bytes);
	if (status == B_OK) {
		BMemoryIO stream(bytes.data(), bytes.size());
		status = items.Unflatten(&stream);
		if (status == B_OK && items.what != kItemsWhat)
			status = B_BAD_DATA;
	}
	if (status != B_OK) {
		std::string aside = path + ".damaged";
		// A file that cannot be put aside is written over by the next save.
		(void)host_rename(path.c_str(), aside.c_str(), true);
		host_log("the items file %s is damaged (%s); kept as %s, starting "
				 "without items",
			path.c_str(), strerror_status(status), aside.c_str());
		return;
	}

	BMessage item;
	for (int32 i = 0; items.FindMessage("item", i, &item) == B_OK; i++) {
		const char* addOn = NULL;
		BMessage archive;
		// An item without an add-on path has none to load.
		(void)item.FindString("add_on_path", &addOn);
		if (item.FindMessage("archive", &archive) != B_OK) {
			host_log("item %d of the items file has no archive", i);
			continue;
		}
		int32 id;
		status = _AddFromArchive(&archive, addOn, &id);
		if (status != B_OK) {
			host_log("cannot bring back item %d: %s", i,
				strerror_status(status));
		} else
			fItems.back()->restored = true;
	}
	// Items that could not come back are not kept.
	_Save();
}


void
Host::_Save()
{
	BMessage items(kItemsWhat);
	for (const DeskbarItem* item : fItems) {
		BMessage entry;
		// Fresh messages take any field.
		(void)entry.AddString("name", item->name.c_str());
		(void)entry.AddString("add_on_path", item->addOnPath.c_str());
		(void)entry.AddMessage("archive", &item->archive);
		(void)items.AddMessage("item", &entry);
	}
	std::string folder = settings_path(NULL);
	status_t status = create_directory(folder.c_str(), 0700);
	if (status == B_OK) {
		ssize_t size = items.FlattenedSize();
		std::string bytes(size > 0 ? size : 0, '\0');
		status = size > 0 ? items.Flatten(&bytes[0], size) : B_BAD_VALUE;
		if (status == B_OK)
			status = write_file_atomically(settings_path(kItemsFile), bytes);
	}
	if (status != B_OK)
		host_log("cannot write the items file: %s", strerror_status(status));
	_WriteAutostart();
}


void
Host::_WriteAutostart()
{
	BPath config;
	if (find_directory(B_USER_SETTINGS_DIRECTORY, &config, true) != B_OK)
		return;
	std::string folder = std::string(config.Path()) + "/autostart";
	std::string path = folder + "/" + kAutostartFile;
	if (fItems.empty()) {
		// A file that cannot be removed starts no items the host does not have.
		(void)host_remove(path.c_str());
		return;
	}

	std::string program;
	if (host_real_path("/proc/self/exe", &program) != B_OK) {
		host_log("cannot tell the host's own file for the autostart entry");
		return;
	}
	std::string
		entry = "[Desktop Entry]\n"
				"Type=Application\n"
				"Name=Deskbar\n"
				"Comment=Shows the Deskbar items in the desktop's tray\n"
				"Exec="
		+ exec_argument(program)
		+ "\n"
		  // Once the host's file is gone (its package removed), the session
		  // starts nothing at login.
		  "TryExec="
		+ entry_string(program)
		+ "\n"
		  "Terminal=false\n"
		  "NoDisplay=true\n";
	status_t status = create_directory(folder.c_str(), 0700);
	if (status == B_OK)
		status = write_file_atomically(path, entry);
	if (status != B_OK)
		host_log("cannot write the autostart entry %s: %s", path.c_str(),
			strerror_status(status));
}


void
Host::_Accept()
{
	for (;;) {
		int socket;
		status_t status = host_local_accept(fListening, &socket);
		if (status != B_OK) {
			if (!fQuitting)
				host_log("cannot accept: %s", strerror_status(status));
			return;
		}
		if (!_Admit(socket)) {
			host_local_close(socket);
			continue;
		}
	}
}


// A full house lets go of its newest idle connection, which may be the
// one just come: clients that only hold a place never cost the user's next
// command its answer. With every place in the middle of a request, the
// newcomer waits: each one ends within its deadline.
bool
Host::_Admit(int socket)
{
	std::unique_lock<std::mutex> guard(fConnectionsLock);
	while (fConnections.size() >= kMaxConnections && !fQuitting) {
		guard.unlock();
		bool brings = host_fd_wait(socket, false, kNewcomerPatience) == B_OK;
		guard.lock();
		if (fConnections.size() < kMaxConnections)
			break;
		if (!brings)
			return false;
		if (_DropNewestIdle()) {
			fConnectionsChanged.wait(guard,
				[this] { return fConnections.size() < kMaxConnections; });
		} else {
			fConnectionsChanged.wait_for(guard, std::chrono::milliseconds(100));
		}
	}
	if (fQuitting)
		return false;
	Connection* connection = new Connection;
	connection->socket = socket;
	fConnections.push_back(connection);
	std::thread([this, connection] { _Serve(connection); }).detach();
	return true;
}


bool
Host::_DropNewestIdle()
{
	for (auto at = fConnections.rbegin(); at != fConnections.rend(); at++) {
		Connection* connection = *at;
		// One whose request has begun to come is not idle any more.
		if (!connection->idle || connection->dropped
			|| host_fd_wait(connection->socket, false, 0) == B_OK)
			continue;
		connection->dropped = true;
		// Its thread wakes, finds nothing and ends it.
		host_local_shutdown(connection->socket);
		return true;
	}
	return false;
}


void
Host::_Serve(Connection* connection)
{
	int socket = connection->socket;
	for (;;) {
		status_t status = host_fd_wait(socket, false, kIdleTimeout);
		if (status != B_OK)
			break;
		{
			std::lock_guard<std::mutex> guard(fConnectionsLock);
			if (connection->dropped)
				break;
			connection->idle = false;
		}
		BMessage request;
		status = receive_deskbar_message(socket, &request, kMaxRequestSize,
			kRequestTimeout, kRequestTimeout);
		if (status == B_ENTRY_NOT_FOUND)
			break;
		if (status != B_OK) {
			host_log("a client's request failed: %s", strerror_status(status));
			break;
		}
		_WaitUntilRestored();
		BMessage reply('DBre');
		_Handle(request, &reply);
		status = send_deskbar_message(socket, reply);
		if (request.what == kDeskbarQuit) {
			_EndRun();
			break;
		}
		if (status != B_OK)
			break;
		std::lock_guard<std::mutex> guard(fConnectionsLock);
		connection->idle = true;
	}
	{
		// Told under the lock: the host may end as soon as it sees the
		// list empty.
		std::lock_guard<std::mutex> guard(fConnectionsLock);
		fConnections.remove(connection);
		fConnectionsChanged.notify_all();
	}
	host_local_close(socket);
	delete connection;
}


void
Host::_WaitUntilRestored()
{
	std::unique_lock<std::mutex> guard(fRestoreLock);
	fRestoredSignal.wait(guard, [this] { return fRestored; });
}


DeskbarItem*
Host::_Find(const BMessage& request)
{
	const char* name;
	int32 id;
	bool byName = request.FindString("name", &name) == B_OK;
	if (!byName && request.FindInt32("id", &id) != B_OK)
		return NULL;
	for (DeskbarItem* item : fItems) {
		if (byName ? item->name == name : item->id == id)
			return item;
	}
	return NULL;
}


std::vector<ItemView>
Host::_ItemViews()
{
	std::lock_guard<std::recursive_mutex> guard(fItemsLock);
	std::vector<ItemView> views;
	for (const DeskbarItem* item : fItems) {
		views.push_back({item->id, item->name,
			item->presenter != NULL ? item->presenter->Route() : "",
			item->presenter != NULL ? item->presenter->Window() : NULL});
	}
	return views;
}


void
Host::_Handle(const BMessage& request, BMessage* reply)
{
	status_t status = B_OK;
	switch (request.what) {
		case kDeskbarHasItem: {
			std::lock_guard<std::recursive_mutex> guard(fItemsLock);
			// A fresh reply takes any field.
			(void)reply->AddBool("result", _Find(request) != NULL);
			break;
		}
		case kDeskbarCountItems: {
			std::lock_guard<std::recursive_mutex> guard(fItemsLock);
			// A fresh reply takes any field.
			(void)reply->AddInt32("count", (int32)fItems.size());
			break;
		}
		case kDeskbarGetItemInfo: {
			std::lock_guard<std::recursive_mutex> guard(fItemsLock);
			DeskbarItem* item = _Find(request);
			if (item == NULL)
				status = B_NAME_NOT_FOUND;
			else if (request.HasString("name"))
				// A fresh reply takes any field.
				(void)reply->AddInt32("id", item->id);
			else
				(void)reply->AddString("name", item->name.c_str());
			break;
		}
		case kDeskbarAddItem: {
			const char* path;
			int32 id = -1;
			status = request.FindString("path", &path);
			if (status == B_OK)
				status = _AddFromAddOn(path, request.FindBool("started"), &id);
			// A fresh reply takes any field.
			(void)reply->AddInt32("id", id);
			break;
		}
		case kDeskbarAddView: {
			BMessage archive;
			int32 id = -1;
			status = request.FindMessage("archive", &archive);
			if (status == B_OK) {
				std::lock_guard<std::recursive_mutex> guard(fItemsLock);
				status = _AddFromArchive(&archive, NULL, &id);
				if (status == B_OK)
					_Save();
			}
			// A fresh reply takes any field.
			(void)reply->AddInt32("id", id);
			break;
		}
		case kDeskbarRemoveItem: {
			std::lock_guard<std::recursive_mutex> guard(fItemsLock);
			status = _Remove(_Find(request));
			break;
		}
		case kDeskbarList:
			status = script_list(_ItemViews(), reply);
			break;
		case kDeskbarDump:
			status = script_dump(_ItemViews(), string_field(request, "target"),
				reply);
			break;
		case kDeskbarClick:
			status = script_click(_ItemViews(), request);
			break;
		case kDeskbarType:
			status = script_type(_ItemViews(), request);
			break;
		case kDeskbarChooseMenu:
			status = script_choose_menu(string_field(request, "label"));
			break;
		case kDeskbarSavePNG:
			status = script_save_png(_ItemViews(),
				string_field(request, "target"), fFolder.c_str(), reply);
			break;
		case kDeskbarQuit:
			// The host ends once the reply is on its way (_Serve).
			break;
		default:
			status = B_BAD_VALUE;
			break;
	}
	// A fresh reply takes any field.
	(void)reply->AddInt32("status", status);
}


status_t
Host::_AddFromAddOn(const char* path, bool started, int32* id)
{
	std::string file;
	status_t status = host_real_path(path, &file);
	if (status != B_OK) {
		host_log("cannot add %s: %s", path, strerror_status(status));
		return status;
	}
	std::string error;
	void* addOn = host_load_add_on(file.c_str(), &error);
	if (addOn == NULL) {
		host_log("cannot load the add-on %s: %s", file.c_str(), error.c_str());
		return B_BAD_VALUE;
	}
	entry_ref ref;
	// A program file not recorded is only not found by its signature.
	if (get_ref_for_path(file.c_str(), &ref) == B_OK)
		(void)record_program_file(&ref);

	typedef BView* (*instantiate_func)();
	instantiate_func instantiate = (instantiate_func)host_add_on_symbol(addOn,
		"instantiate_deskbar_item");
	if (instantiate == NULL) {
		host_log("the add-on %s has no instantiate_deskbar_item", file.c_str());
		return B_NAME_NOT_FOUND;
	}

	std::lock_guard<std::recursive_mutex> guard(fItemsLock);
	BView* view = instantiate();
	if (view == NULL)
		return B_ERROR;
	BMessage archive;
	status = view->Archive(&archive, true);
	BMessage request;
	// A fresh message takes any field.
	(void)request.AddString("name", view->Name() != NULL ? view->Name() : "");
	DeskbarItem* taken = _Find(request);
	// This view is only archived; the working one is rebuilt from the
	// archive, as the platform does.
	delete view;
	if (taken != NULL) {
		// The client found no host and started this one, which brought
		// the item back from its file: what the client asked for is done.
		if (started && taken->restored && taken->addOnPath == file) {
			*id = taken->id;
			return B_OK;
		}
		return B_NAME_IN_USE;
	}
	if (status != B_OK)
		return status;
	status = _AddFromArchive(&archive, file.c_str(), id);
	if (status == B_OK)
		_Save();
	return status;
}


status_t
Host::_AddFromArchive(BMessage* archive, const char* addOnPath, int32* id)
{
	std::string path = addOnPath != NULL ? addOnPath : "";
	BArchivable* object = instantiate_object(archive);
	if (object == NULL && errno == B_UNSUPPORTED) {
		// The class lives in the add-on that "add_on" names by its
		// signature: the file the database knows for it, else the one the
		// item came from.
		const char* signature = NULL;
		// An archive without an add-on names none.
		(void)archive->FindString("add_on", &signature);
		entry_ref ref;
		BPath found;
		if (signature != NULL && be_roster->FindApp(signature, &ref) == B_OK
			&& found.SetTo(&ref) == B_OK)
			path = found.Path();
		std::string error;
		if (path.empty()) {
			host_log("no add-on is known for %s",
				signature != NULL ? signature : "an archive without add_on");
			return B_LAUNCH_FAILED_APP_NOT_FOUND;
		}
		if (host_load_add_on(path.c_str(), &error) == NULL) {
			host_log("cannot load the add-on %s: %s", path.c_str(),
				error.c_str());
			return B_BAD_VALUE;
		}
		object = instantiate_object(archive);
	}
	BView* view = dynamic_cast<BView*>(object);
	if (view == NULL) {
		delete object;
		return B_BAD_TYPE;
	}

	DeskbarItem* item = new DeskbarItem;
	item->id = fNextId++;
	item->name = view->Name() != NULL ? view->Name() : "";
	item->addOnPath = path;
	item->archive = *archive;
	status_t status = TrayPresenter::Create(view, item->name.c_str(),
		&item->presenter);
	if (status != B_OK) {
		delete view;
		delete item;
		return status;
	}
	fItems.push_back(item);
	host_log("item %d \"%s\" shown (%s)", item->id, item->name.c_str(),
		item->presenter->Route());
	*id = item->id;
	return B_OK;
}


status_t
Host::_Remove(DeskbarItem* item)
{
	if (item == NULL)
		return B_NAME_NOT_FOUND;
	for (auto at = fItems.begin(); at != fItems.end(); at++) {
		if (*at == item) {
			fItems.erase(at);
			break;
		}
	}
	host_log("item %d \"%s\" removed", item->id, item->name.c_str());
	_Save();
	// The item is gone for every client now. Its view goes on the reaper's
	// thread: the view's code may be the one asking (a Quit in its own
	// menu), and its destruction may wait for the item's own threads.
	{
		std::lock_guard<std::mutex> guard(fReapLock);
		fToReap.push_back(item->presenter);
		fReapWaiting.notify_all();
	}
	delete item;
	return B_OK;
}


void
Host::_Reap()
{
	std::unique_lock<std::mutex> guard(fReapLock);
	for (;;) {
		fReapWaiting.wait(guard,
			[this] { return !fToReap.empty() || fReaperDone; });
		if (fToReap.empty())
			return;
		TrayPresenter* presenter = fToReap.front();
		fToReap.pop_front();
		guard.unlock();
		delete presenter;
		guard.lock();
	}
}


void
Host::_EndRun()
{
	std::lock_guard<std::mutex> guard(fQuitLock);
	fQuitting = true;
	fQuitSignal.notify_all();
}


void
Host::_Quit()
{
	host_log("quitting");
	host_local_shutdown(fListening);
	fAcceptor.join();
	{
		// The clients' threads end before the host they serve does; one
		// in the middle of an answer finishes it first.
		std::unique_lock<std::mutex> guard(fConnectionsLock);
		for (Connection* connection : fConnections) {
			if (connection->idle) {
				connection->dropped = true;
				host_local_shutdown(connection->socket);
			}
		}
		fConnectionsChanged.wait_for(guard,
			std::chrono::microseconds(kRequestTimeout),
			[this] { return fConnections.empty(); });
	}
	std::vector<DeskbarItem*> items;
	{
		std::lock_guard<std::recursive_mutex> guard(fItemsLock);
		items.swap(fItems);
	}
	// The items file keeps the items for the next start: only their views
	// end, saving what they keep.
	{
		std::lock_guard<std::mutex> guard(fReapLock);
		for (DeskbarItem* item : items)
			fToReap.push_back(item->presenter);
		fReaperDone = true;
		fReapWaiting.notify_all();
	}
	fReaper.join();
	for (DeskbarItem* item : items)
		delete item;
	// A socket file left behind is replaced by the next host.
	(void)host_remove(deskbar_socket_path(fFolder).c_str());
}

} // namespace


status_t
deskbar_log_path(char* path, size_t size)
{
	std::string state = host_environment_path("XDG_STATE_HOME");
	if (state.empty()) {
		std::string home;
		status_t status = host_home_folder(&home);
		if (status != B_OK)
			return status;
		state = home + "/.local/state";
	}
	std::string result = state + "/deskbar/deskbar.log";
	if (result.size() >= size)
		return B_NAME_TOO_LONG;
	strcpy(path, result.c_str());
	return B_OK;
}


int
run_deskbar_host(const DeskbarHostOptions& options)
{
	// Signals are taken by one thread of the host's own; every other thread
	// inherits the blocked set.
	host_block_termination_signals();

	char log[B_PATH_NAME_LENGTH];
	if (!options.foreground) {
		status_t status = deskbar_log_path(log, sizeof(log));
		if (status == B_OK)
			status = host_log_output(log, kLogLimit, &sFormerError);
		if (status == B_OK)
			sStampLines = false;
		else {
			fprintf(stderr, "deskbar: cannot write the log: %s\n",
				strerror_status(status));
		}
	}
	host_line_buffered_output();

	Host host(options);
	return host.Run();
}

} // namespace BPrivate
