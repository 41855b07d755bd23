#include "Daemon.h"

#define FUSE_USE_VERSION 35
#include <fuse_lowlevel.h>

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <mutex>
#include <set>

#include <Errors.h>

#include "CdioDisc.h"
#include "Command.h"
#include "Control.h"
#include "DiscTable.h"
#include "DriveWatcher.h"
#include "ToDoFiles.h"
#include "host/Utf8.h"

extern char** environ;

namespace {

// The file system's type as the mount table shows it: "fuse.cdfs".
const char* const
	kMountOptions = "fsname=cdfs,subtype=cdfs,default_permissions,auto_unmount";
// clear_stale_mount compares with this before it unmounts anything, so it has to match the subtype
// in the mount options.
const char* const kMountType = "fuse.cdfs";
const char* const kDefaultName = "Audio CD";
// Subtracted from a track's start when a layout is made from a given table of contents: a start of
// 150 becomes frame 0.
const int kFrameOffset = 150;


std::string
status_text(status_t status)
{
	return strerror_status(status);
}


// Mount points in the mount table are written with octal escapes.
std::string
unescape_mount_field(const std::string& field)
{
	std::string text;
	for (size_t i = 0; i < field.size(); i++) {
		// Three octal digits must follow the backslash: "My\040CDs" becomes "My CDs". Anything
		// else is copied as it stands.
		if (field[i] == '\\' && i + 3 < field.size()
			&& strspn(field.c_str() + i + 1, "01234567") >= 3) {
			text += (char)strtol(field.substr(i + 1, 3).c_str(), NULL, 8);
			i += 3;
		} else
			text += field[i];
	}
	return text;
}


// The type of what is mounted at path, or "" when nothing is.
std::string
mounted_type(const std::string& path)
{
	std::ifstream table("/proc/self/mountinfo");
	std::string line;
	std::string type;
	while (std::getline(table, line)) {
		std::vector<std::string> fields;
		size_t start = 0;
		while (start <= line.size()) {
			size_t end = line.find(' ', start);
			if (end == std::string::npos)
				end = line.size();
			fields.push_back(line.substr(start, end - start));
			start = end + 1;
		}
		if (fields.size() < 5 || unescape_mount_field(fields[4]) != path)
			continue;
		// The fifth field is the mount point. A varying number of optional fields follows, closed
		// by a lone "-", and the type comes right after that, so it has to be searched for. The
		// search goes on to later lines, whose type replaces an earlier one.
		for (size_t i = 5; i + 1 < fields.size(); i++) {
			if (fields[i] == "-") {
				type = fields[i + 1];
				break;
			}
		}
	}
	// The last one is on top.
	return type;
}


status_t
unmount_stale(const std::string& path, std::string& error)
{
	// Root can detach the mount directly; if that fails, the helper below is tried as well. Both
	// ways are lazy, so files still open on the dead mount do not block them.
	if (geteuid() == 0) {
		if (umount2(path.c_str(), MNT_DETACH) == 0)
			return B_OK;
	}
	const char* argv[] = {"fusermount3", "-u", "-z", path.c_str(), NULL};
	pid_t child;
	int result = posix_spawnp(&child, "fusermount3", NULL, NULL,
		(char* const*)argv, environ);
	// posix_spawnp returns the error number instead of setting errno.
	if (result != 0) {
		error = std::string("cannot run fusermount3: ") + strerror(result);
		return B_IO_ERROR;
	}
	int status;
	while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
	}
	if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
		error = "fusermount3 could not unmount " + path;
		return B_IO_ERROR;
	}
	return B_OK;
}


// A daemon that was killed leaves its mount behind (unless its helper
// took it away), on which every access fails: take it away.
status_t
clear_stale_mount(const std::string& path, std::string& error)
{
	// Mounts can lie on top of each other, and each round takes off the uppermost one. The limit
	// ends the loop when the table keeps showing a mount despite successful calls. A file system
	// of another type is left alone and reported as B_BUSY.
	for (int attempt = 0; attempt < 8; attempt++) {
		std::string type = mounted_type(path);
		if (type.empty())
			return B_OK;
		if (type != kMountType) {
			error = path + " has a file system of type " + type
				+ " mounted on it";
			return B_BUSY;
		}
		fprintf(stderr,
			"cdfs: clearing the mount that an earlier daemon left at %s\n",
			path.c_str());
		status_t status = unmount_stale(path, error);
		if (status != B_OK)
			return status;
	}
	error = "cannot clear the mounts at " + path;
	return B_BUSY;
}


// Links made for images by a daemon that was killed.
void
clear_image_links(const std::string& folder)
{
	DIR* dir = opendir(folder.c_str());
	if (dir == NULL)
		return;
	while (struct dirent* entry = readdir(dir)) {
		if (strncmp(entry->d_name, "image-", 6) != 0)
			continue;
		std::string links = folder + "/" + entry->d_name;
		// Only the two link names are removed. rmdir fails on a folder that holds anything else,
		// which therefore stays.
		unlink((links + "/disc.cue").c_str());
		unlink((links + "/disc.bin").c_str());
		rmdir(links.c_str());
	}
	closedir(dir);
}


// A field of a line of the list: names are the lookup's titles and paths
// anything, so a tab, a newline, a backslash, other control characters
// and bytes that are no UTF-8 are escaped, and a line stays one disc.
std::string
list_field(const std::string& text)
{
	std::string field;
	for (size_t at = 0; at < text.size();) {
		int32 bytes;
		uint32 code = BPrivate::utf8_decode(text.c_str() + at,
			(int32)(text.size() - at), &bytes);
		bool broken = code == BPrivate::kReplacementCharacter
			&& text.compare(at, 3, "\xef\xbf\xbd") != 0;
		if (code == '\t')
			field += "\\t";
		else if (code == '\n')
			field += "\\n";
		else if (code == '\\')
			field += "\\\\";
		else if (broken || code < 0x20 || (code >= 0x7f && code <= 0x9f)) {
			for (int32 i = 0; i < bytes; i++) {
				char escaped[8];
				snprintf(escaped, sizeof(escaped), "\\x%02x",
					(unsigned char)text[at + i]);
				field += escaped;
			}
		} else
			field.append(text, at, bytes);
		at += bytes;
	}
	return field;
}


// Tells systemd that the daemon is ready, when it started the daemon.
void
notify_systemd()
{
	const char* socketPath = getenv("NOTIFY_SOCKET");
	if (socketPath == NULL || (socketPath[0] != '/' && socketPath[0] != '@'))
		return;
	struct sockaddr_un address = {};
	address.sun_family = AF_UNIX;
	size_t length = strlen(socketPath);
	if (length >= sizeof(address.sun_path))
		return;
	memcpy(address.sun_path, socketPath, length);
	// A leading "@" stands for an abstract socket, whose name begins with a zero byte. Every byte
	// of such a name counts, so the address length passed to sendto ends exactly with the name.
	if (address.sun_path[0] == '@')
		address.sun_path[0] = '\0';
	int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
	if (fd < 0)
		return;
	static const char kReady[] = "READY=1";
	if (sendto(fd, kReady, sizeof(kReady) - 1, 0, (struct sockaddr*)&address,
			offsetof(struct sockaddr_un, sun_path) + length)
		< 0) {
		fprintf(stderr,
			"cdfs: cannot tell systemd that the daemon is ready: %s\n",
			strerror(errno));
	}
	close(fd);
}


class Daemon {
public:
	// The images folder shares the socket's base name: "/run/x.socket" gives "/run/x.images". The
	// socket path must end in ".socket", as daemon_paths makes it.
	Daemon(const DaemonPaths& paths) :
		fPaths(paths),
		fTable(paths.volumes),
		fImages(paths.socket.substr(0, paths.socket.size() - strlen(".socket"))
			+ ".images")
	{
	}

	int Run(const Command& command);

private:
	int _Command(const std::vector<std::string>& words, std::string& output);
	void _DriveEvent(const std::string& device, DriveWatcher::Event event);
	// Called with fChangeLock held. An empty device means that no drive belongs to the disc.
	status_t _Mount(const DiscLayout& layout,
		std::unique_ptr<DiscSource> source, const std::string& name,
		uint32 discId, int32 playerKey, const std::string& sourceText,
		const std::string& device, DiscInfo& info, std::string& error);
	// Called with fChangeLock held, after the discs have left the table. ejectDrives also opens
	// the trays of those that came from a drive.
	void _Forget(const std::vector<DiscInfo>& ejected, bool ejectDrives);
	void _WriteJournal();

	DaemonPaths fPaths;
	DiscTable fTable;
	std::string fImages;
	// One mount or eject at a time: commands and drives both change the
	// table and the journal.
	std::mutex fChangeLock;
};


int
Daemon::Run(const Command& command)
{
	int lock = open(fPaths.lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
	if (lock < 0) {
		fprintf(stderr, "cdfs: %s: %s\n", fPaths.lock.c_str(), strerror(errno));
		return 1;
	}
	if (flock(lock, LOCK_EX | LOCK_NB) < 0) {
		fprintf(stderr, "cdfs: another cdfs daemon serves %s\n",
			fPaths.volumes.c_str());
		return 1;
	}
	// What a daemon that was killed left: its discs' to-do files, its
	// mount, its links.
	clear_journal(fPaths.journal);
	std::string error;
	if (clear_stale_mount(fPaths.volumes, error) != B_OK) {
		fprintf(stderr, "cdfs: %s\n", error.c_str());
		return 1;
	}
	if (mkdir(fImages.c_str(), 0700) < 0 && errno != EEXIST) {
		fprintf(stderr, "cdfs: %s: %s\n", fImages.c_str(), strerror(errno));
		return 1;
	}
	clear_image_links(fImages);
	route_cdio_messages();

	const char* argv[] = {"cdfs", "-o", kMountOptions, NULL};
	struct fuse_args args = FUSE_ARGS_INIT(3, (char**)argv);
	struct fuse_session* session = fuse_session_new(&args,
		&DiscTable::Operations(), sizeof(fuse_lowlevel_ops), &fTable);
	fuse_opt_free_args(&args);
	if (session == NULL) {
		fprintf(stderr, "cdfs: cannot set up the file system\n");
		return 1;
	}
	if (fuse_session_mount(session, fPaths.volumes.c_str()) != 0) {
		fprintf(stderr, "cdfs: cannot mount the file system at %s\n",
			fPaths.volumes.c_str());
		fuse_session_destroy(session);
		return 1;
	}
	if (fuse_set_signal_handlers(session) != 0) {
		fprintf(stderr, "cdfs: cannot handle signals\n");
		fuse_session_unmount(session);
		fuse_session_destroy(session);
		return 1;
	}
	fTable.SetSession(session);

	ControlServer control;
	DriveWatcher drives;
	status_t status = control.Start(
		fPaths.socket,
		[this](const std::vector<std::string>& words, std::string& output) {
			return _Command(words, output);
		},
		error);
	if (status == B_OK && command.drives) {
		status = drives.Start([this](const std::string& device,
								  DriveWatcher::Event
									  event) { _DriveEvent(device, event); },
			error);
	}
	int result = 0;
	if (status != B_OK) {
		fprintf(stderr, "cdfs: %s\n", error.c_str());
		result = 1;
	} else {
		fprintf(stderr, "cdfs: serving %s%s\n", fPaths.volumes.c_str(),
			!command.drives			? " (images only)"
				: drives.UsesUdev() ? " (drives watched through udev)"
									: " (drives asked every few seconds)");
		if (command.readyFd >= 0) {
			static const char kReady[] = "ready\n";
			if (write(command.readyFd, kReady, sizeof(kReady) - 1) < 0)
				fprintf(stderr, "cdfs: --ready-fd: %s\n", strerror(errno));
			close(command.readyFd);
		}
		notify_systemd();
		struct fuse_loop_config config = {};
		config.clone_fd = 0;
		config.max_idle_threads = 4;
		// The loop ends with the number of the signal that stopped it.
		int ended = fuse_session_loop_mt(session, &config);
		if (ended != 0 && ended != SIGTERM && ended != SIGINT
			&& ended != SIGHUP) {
			fprintf(stderr, "cdfs: the file system ended: %s\n",
				strerror(ended < 0 ? -ended : ended));
			result = 1;
		}
	}

	// The mount goes first: a command or a drive that is busy may be
	// waiting for the file system, and fails instead of waiting for ever.
	fTable.SetSession(NULL);
	fuse_remove_signal_handlers(session);
	fuse_session_unmount(session);
	fuse_session_destroy(session);
	drives.Stop();
	control.Stop();
	{
		std::lock_guard<std::mutex> lock(fChangeLock);
		fTable.RemoveAll();
		// The discs leave with the daemon: nobody is to look them up.
		clear_journal(fPaths.journal);
	}
	close(lock);
	return result;
}


int
Daemon::_Command(const std::vector<std::string>& words, std::string& output)
{
	Command command;
	std::string error;
	if (!parse_command(words, command, error)
		|| command.kind == Command::kDaemon) {
		output = "cdfs: "
			+ (error.empty() ? std::string("not a command for the daemon")
							 : error)
			+ "\n";
		return 2;
	}

	// A list needs only the table, which keeps itself consistent: it does
	// not wait for a mount that reads an image.
	if (command.kind == Command::kList) {
		for (const DiscInfo& disc : fTable.List()) {
			char line[64];
			snprintf(line, sizeof(line), "%08x\t", (unsigned)disc.discId);
			output += line + list_field(disc.name) + "\t"
				+ list_field(disc.mountPoint) + "\t" + list_field(disc.source)
				+ "\n";
		}
		return 0;
	}

	std::lock_guard<std::mutex> lock(fChangeLock);
	if (command.kind == Command::kEject) {
		std::vector<DiscInfo> ejected = fTable.RemoveNamed(command.target);
		if (ejected.empty()) {
			output = "cdfs: no CD volume '" + command.target + "'\n";
			return 1;
		}
		_Forget(ejected, true);
		for (const DiscInfo& disc : ejected) {
			char id[16];
			snprintf(id, sizeof(id), "%08x", (unsigned)disc.discId);
			output += "ejected: " + list_field(disc.name) + " (" + id + ")\n";
		}
		return 0;
	}

	DiscLayout layout;
	std::unique_ptr<DiscSource> source;
	uint32 discId;
	int32 playerKey;
	std::string sourceText;
	if (command.kind == Command::kMountToc) {
		layout.toc = command.toc;
		for (int32 i = 0; i < command.toc.CountTracks(); i++) {
			layout.audio.push_back({i + 1, command.toc.Start(i) - kFrameOffset,
				command.toc.Length(i)});
		}
		source.reset(new SilentSource);
		discId = command.hasId ? command.discId : command.toc.DiscId();
		playerKey = command.hasKey ? command.playerKey
								   : command.toc.PlayerKey();
		sourceText = "simulated";
	} else {
		status_t status = open_image(command.target, fImages, fPaths.volumes,
			layout, source, error);
		if (status != B_OK) {
			output = "cdfs: mounting '" + command.target + "': " + error + "\n";
			return 1;
		}
		discId = layout.toc.DiscId();
		playerKey = layout.toc.PlayerKey();
		sourceText = command.target;
	}

	DiscInfo disc;
	if (_Mount(layout, std::move(source), command.name, discId, playerKey,
			sourceText, "", disc, error)
		!= B_OK) {
		output = "cdfs: " + error + "\n";
		return 1;
	}
	char numbers[64];
	snprintf(numbers, sizeof(numbers), "disc id: %08x\nplayer key: %08x\n",
		(unsigned)disc.discId, (unsigned)disc.playerKey);
	output = "volume: " + list_field(disc.name)
		+ "\nmount point: " + list_field(disc.mountPoint) + "\n" + numbers
		+ "tracks: " + std::to_string(disc.tracks)
		+ "\naudio tracks: " + std::to_string(layout.audio.size())
		+ "\nto-do file: " + list_field(disc.toDoFile) + "\n";
	return 0;
}


void
Daemon::_DriveEvent(const std::string& device, DriveWatcher::Event event)
{
	std::lock_guard<std::mutex> lock(fChangeLock);
	// Every event except a new audio disc takes the drive's volume out of the table. _Forget gets
	// false because the tray is handled here, and only when its button was pressed; with no volume
	// mounted it does nothing.
	if (event != DriveWatcher::kAudioDisc) {
		_Forget(fTable.RemoveDevice(device), false);
		// The button asked: open the tray now that the disc is let go.
		if (event == DriveWatcher::kEjectRequest && eject_drive(device) != B_OK)
			fprintf(stderr, "cdfs: %s: the drive does not open\n",
				device.c_str());
		return;
	}
	// A drive whose disc is already in the table may be announced again; without this test the
	// disc would be mounted twice.
	if (fTable.HasDevice(device))
		return;
	DiscLayout layout;
	std::unique_ptr<DiscSource> source;
	std::string error;
	DiscInfo disc;
	// _Mount runs only if the drive could be opened, and whichever step fails has filled error.
	if (open_drive(device, layout, source, error) != B_OK
		|| _Mount(layout, std::move(source), kDefaultName, layout.toc.DiscId(),
			   layout.toc.PlayerKey(), device, device, disc, error)
			!= B_OK) {
		fprintf(stderr, "cdfs: %s: %s\n", device.c_str(), error.c_str());
		return;
	}
	fprintf(stderr, "cdfs: %s: mounted '%s' (%08x)\n", device.c_str(),
		disc.name.c_str(), (unsigned)disc.discId);
}


status_t
Daemon::_Mount(const DiscLayout& layout, std::unique_ptr<DiscSource> source,
	const std::string& name, uint32 discId, int32 playerKey,
	const std::string& sourceText, const std::string& device, DiscInfo& info,
	std::string& error)
{
	status_t status = fTable.Add(layout, std::move(source), name, discId,
		playerKey, sourceText, device, info, error);
	if (status != B_OK)
		return status;
	// The volume is there before its to-do file tells the lookup about it.
	std::string path;
	status = write_to_do_file(layout.toc.Record(discId, playerKey), discId,
		path);
	if (status != B_OK) {
		// A volume without its to-do file would never be looked up.
		fTable.RemoveSerial(info.serial);
		error = "writing the to-do file: " + status_text(status);
		return status;
	}
	// The path goes into the table before _WriteJournal, which collects the paths from there. info
	// is the caller's own copy and needs it separately.
	fTable.SetToDoFile(info.serial, path);
	info.toDoFile = path;
	_WriteJournal();
	return B_OK;
}


// A disc that has left is not to be looked up: its to-do file goes with
// it, unless the lookup took it already and another volume of the disc
// has the name now.
void
Daemon::_Forget(const std::vector<DiscInfo>& ejected, bool ejectDrives)
{
	if (ejected.empty())
		return;
	std::set<std::string> inUse;
	for (const DiscInfo& disc : fTable.List())
		inUse.insert(disc.toDoFile);
	for (const DiscInfo& disc : ejected) {
		if (disc.toDoFile.empty() || inUse.count(disc.toDoFile) != 0)
			continue;
		if (unlink(disc.toDoFile.c_str()) < 0 && errno != ENOENT)
			fprintf(stderr, "cdfs: cannot remove '%s': %s\n",
				disc.toDoFile.c_str(), strerror(errno));
	}
	_WriteJournal();
	for (const DiscInfo& disc : ejected) {
		if (ejectDrives && !disc.device.empty()
			&& eject_drive(disc.device) != B_OK)
			fprintf(stderr, "cdfs: %s: the drive does not open\n",
				disc.device.c_str());
	}
}


void
Daemon::_WriteJournal()
{
	std::vector<std::string> files;
	// The journal is rebuilt from the whole table each time, so it needs no editing when a disc
	// comes or goes. A failed write is only reported: the volumes stay mounted.
	for (const DiscInfo& disc : fTable.List()) {
		if (!disc.toDoFile.empty())
			files.push_back(disc.toDoFile);
	}
	status_t status = write_journal(fPaths.journal, files);
	if (status != B_OK)
		fprintf(stderr, "cdfs: cannot write %s: %s\n", fPaths.journal.c_str(),
			status_text(status).c_str());
}

} // namespace


int
run_daemon(const Command& command)
{
	DaemonPaths paths;
	std::string error;
	// With true the folders are made when missing, and the state folder must prove private before
	// the daemon puts its lock, socket and journal there.
	if (daemon_paths(true, paths, error) != B_OK) {
		fprintf(stderr, "cdfs: %s\n", error.c_str());
		return 1;
	}
	Daemon daemon(paths);
	return daemon.Run(command);
}
