#include "CdioDisc.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/cdrom.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include <cdio/cdio.h>
#include <cdio/logging.h>
#include <cdio/paranoia/cdda.h>
#include <cdio/paranoia/paranoia.h>

#include <ByteOrder.h>
#include <Errors.h>

namespace {

// A cue sheet longer than this is no cue sheet.
const size_t kMaxCueSheetSize = 1 << 20;
// How long reading an image in the child may take.
const int kProbeSeconds = 30;
// Paranoia's tries for one sector before the read fails.
const int kParanoiaRetries = 20;

// The last warning or error libcdio gave on this thread, for with_reason. open_reader and
// open_drive clear it, so that an old message is not blamed for a new failure.
thread_local std::string sLastMessage;
// Turned off in probe_image's child, which sends its message through a pipe instead. The daemon
// then prints it or not as it likes.
bool sPrintMessages = true;


void
cdio_message(cdio_log_level_t level, const char message[])
{
	// Lesser messages are dropped, so that they do not replace the last real reason. Trailing
	// newlines are cut because the text is later put in parentheses.
	if (level < CDIO_LOG_WARN)
		return;
	sLastMessage = message;
	while (!sLastMessage.empty() && sLastMessage.back() == '\n')
		sLastMessage.pop_back();
	if (sPrintMessages)
		fprintf(stderr, "cdfs: libcdio: %s\n", sLastMessage.c_str());
}


std::string
with_reason(const std::string& what)
{
	return sLastMessage.empty() ? what : what + " (" + sLastMessage + ")";
}


status_t
read_layout(CdIo_t* cdio, bool fromFile, DiscLayout& layout, std::string& error)
{
	track_t first = cdio_get_first_track_num(cdio);
	track_t last = cdio_get_last_track_num(cdio);
	if (first == CDIO_INVALID_TRACK || last == CDIO_INVALID_TRACK
		|| last < first) {
		error = with_reason("the disc has no tracks");
		return B_BAD_DATA;
	}
	if (last - first + 1 > CDIO_CD_MAX_TRACKS) {
		error = "the disc has more than " + std::to_string(CDIO_CD_MAX_TRACKS)
			+ " tracks, which no CD has";
		return B_BAD_DATA;
	}
	std::vector<RawTrack> tracks;
	for (int track = first; track <= last; track++) {
		lsn_t start = cdio_get_track_lsn(cdio, (track_t)track);
		if (start == CDIO_INVALID_LSN) {
			error = with_reason(
				"track " + std::to_string(track) + " has no start");
			return B_BAD_DATA;
		}
		lsn_t pregap = cdio_get_track_pregap_lsn(cdio, (track_t)track);
		bool audio = cdio_get_track_format(cdio, (track_t)track)
			== TRACK_FORMAT_AUDIO;
		tracks.push_back(
			{track, start, pregap == CDIO_INVALID_LSN ? -1 : pregap, audio});
	}
	lsn_t leadOut = cdio_get_track_lsn(cdio, CDIO_CDROM_LEADOUT_TRACK);
	return layout_from_tracks(tracks,
		leadOut == CDIO_INVALID_LSN ? -1 : leadOut, fromFile, layout, error);
}


// An image read through libcdio, one sector at a time: a read that runs
// past what the file holds is then refused instead of half filled.
class ImageSource : public DiscSource {
public:
	// Takes over cdio and the link folder. cdio may be NULL, when the object only serves to remove
	// the links; an empty linkFolder means there are none.
	ImageSource(CdIo_t* cdio, bool swap, const std::string& linkFolder) :
		fCdio(cdio),
		fSwap(swap),
		fLinkFolder(linkFolder)
	{
	}

	~ImageSource() override { Close(); }

	status_t ReadSectors(int32 first, int32 count, void* buffer) override
	{
		if (fCdio == NULL)
			return B_IO_ERROR;
		uint8* at = (uint8*)buffer;
		for (int32 i = 0; i < count; i++, at += kSectorBytes) {
			// Should the reader fill less than the sector, the rest is silence and not what the
			// buffer held before.
			memset(at, 0, kSectorBytes);
			if (cdio_read_audio_sectors(fCdio, at, first + i, 1)
				!= DRIVER_OP_SUCCESS)
				return B_IO_ERROR;
			// Exchanges the two bytes of each 16-bit sample, so 12 34 becomes 34 12.
			if (fSwap) {
				for (int32 byte = 0; byte < kSectorBytes; byte += 2)
					std::swap(at[byte], at[byte + 1]);
			}
		}
		return B_OK;
	}

	// May be called repeatedly: the handle and the folder name are cleared once released, so the
	// destructor finds nothing left to do.
	void Close() override
	{
		if (fCdio != NULL)
			cdio_destroy(fCdio);
		fCdio = NULL;
		// The links go first, as rmdir only removes an empty folder. unlink removes the links and
		// not the image files they point to. The two names must match those open_image creates.
		if (!fLinkFolder.empty()) {
			unlink((fLinkFolder + "/disc.cue").c_str());
			unlink((fLinkFolder + "/disc.bin").c_str());
			rmdir(fLinkFolder.c_str());
			fLinkFolder.clear();
		}
	}

private:
	CdIo_t* fCdio;
	bool fSwap;
	std::string fLinkFolder;
};


// Paranoia reports its progress through a function without a context;
// the reading thread is the context.
thread_local bool sSectorSkipped;


void
paranoia_progress(long, paranoia_cb_mode_t mode)
{
	// Paranoia can return samples even for a sector it gave up on, so this flag is how ReadSectors
	// learns of the skip.
	if (mode == PARANOIA_CB_SKIP)
		sSectorSkipped = true;
}


// A drive read through paranoia, which reads sectors again until they
// agree, so that a scratched disc still gives clean samples. A sector
// that paranoia gives up on fails the read.
class DriveSource : public DiscSource {
public:
	// Takes over all three handles, which Close releases.
	DriveSource(CdIo_t* cdio, cdrom_drive_t* drive,
		cdrom_paranoia_t* paranoia) :
		fCdio(cdio),
		fDrive(drive),
		fParanoia(paranoia)
	{
	}

	~DriveSource() override { Close(); }

	status_t ReadSectors(int32 first, int32 count, void* buffer) override
	{
		if (fParanoia == NULL)
			return B_IO_ERROR;
		int16* out = (int16*)buffer;
		for (int32 i = 0; i < count; i++) {
			int32 sector = first + i;
			// Seeks only on a jump, so a run of sectors continues where paranoia stands. After
			// sectors 100 to 104 fNext is 105, and a read starting at 105 does not seek.
			if (sector != fNext)
				cdio_paranoia_seek(fParanoia, sector, SEEK_SET);
			// Cleared for each sector, because the callback only ever sets it.
			sSectorSkipped = false;
			int16* samples = cdio_paranoia_read_limited(fParanoia,
				paranoia_progress, kParanoiaRetries);
			if (samples == NULL || sSectorSkipped) {
				// Paranoia's position is unknown now.
				fNext = -1;
				return B_IO_ERROR;
			}
			// The samples are in host byte order in a buffer that belongs to paranoia, so they are
			// copied out as little-endian before the next read.
			for (int32 s = 0; s < kSectorBytes / 2; s++)
				*out++ = B_HOST_TO_LENDIAN_INT16(samples[s]);
			fNext = sector + 1;
		}
		return B_OK;
	}

	// Released from the top layer down, since paranoia uses the drive and the drive uses the
	// libcdio handle. The drive's close leaves that handle alone, so cdio_destroy frees it just
	// once.
	void Close() override
	{
		if (fParanoia != NULL)
			cdio_paranoia_free(fParanoia);
		if (fDrive != NULL)
			cdio_cddap_close_no_free_cdio(fDrive);
		if (fCdio != NULL)
			cdio_destroy(fCdio);
		fParanoia = NULL;
		fDrive = NULL;
		fCdio = NULL;
	}

private:
	CdIo_t* fCdio;
	cdrom_drive_t* fDrive;
	cdrom_paranoia_t* fParanoia;
	// The sector paranoia would read next. -1 equals no sector from 0 up, so the first read and
	// the one after a failure both seek.
	int32 fNext = -1;
};


bool
ends_with(const std::string& text, const char* suffix)
{
	// Case is ignored, so "DISC.CUE" ends with ".cue". The length test keeps the comparison from
	// starting before the text.
	size_t length = strlen(suffix);
	return text.size() >= length
		&& strcasecmp(text.c_str() + text.size() - length, suffix) == 0;
}


std::string
folder_of(const std::string& path)
{
	// "/music/disc.toc" gives "/music". "/disc.toc" has its slash at 0, where cutting would leave
	// an empty string, so it gives "/".
	size_t slash = path.rfind('/');
	return slash == 0 ? std::string("/") : path.substr(0, slash);
}


// Whether the line's first word is keyword; at is then where the rest of
// the line starts.
bool
starts_with_word(const std::string& line, const char* keyword, size_t& at)
{
	size_t start = line.find_first_not_of(" \t");
	size_t length = strlen(keyword);
	if (start == std::string::npos
		|| strncasecmp(line.c_str() + start, keyword, length) != 0
		|| (line.size() > start + length && line[start + length] != ' '
			&& line[start + length] != '\t')) {
		return false;
	}
	at = start + length;
	return true;
}


// A file name in the line from at, quoted or up to the next blank; at then
// lies after it. False for none or an open quote.
bool
file_name_at(const std::string& line, size_t& at, std::string& name)
{
	at = line.find_first_not_of(" \t", at);
	if (at == std::string::npos)
		return false;
	size_t end;
	if (line[at] == '"') {
		end = line.find('"', at + 1);
		if (end == std::string::npos)
			return false;
		name = line.substr(at + 1, end - at - 1);
		at = end + 1;
	} else {
		end = line.find_first_of(" \t", at);
		name = line.substr(at, end == std::string::npos ? end : end - at);
		at = end == std::string::npos ? line.size() : end;
	}
	return !name.empty();
}


// A text file of an image, whole; false with a message when it cannot be
// read or is longer than any image's.
bool
read_sheet(const std::string& path, const char* what, std::string& text,
	std::string& error)
{
	std::ifstream in(path, std::ios::binary);
	text.assign((std::istreambuf_iterator<char>(in)),
		std::istreambuf_iterator<char>());
	if (!in.good() && !in.eof()) {
		error = std::string(what) + " cannot be read";
		return false;
	}
	if (text.size() > kMaxCueSheetSize) {
		error = std::string(what) + " is too long";
		return false;
	}
	return true;
}


std::vector<std::string>
sheet_lines(const std::string& text)
{
	std::vector<std::string> lines;
	std::istringstream in(text);
	std::string line;
	while (std::getline(in, line)) {
		if (!line.empty() && line.back() == '\r')
			line.pop_back();
		lines.push_back(line);
	}
	return lines;
}


// The one data file of a cue sheet and its byte order; text is the sheet
// without the byte-order mark that some editors put first. The reader
// opens "<cue sheet's stem>.bin" whatever the sheet names, so the caller
// links the named file under that name.
status_t
cue_sheet_file(const std::string& cuePath, std::string& text, std::string& file,
	bool& swap, std::string& error)
{
	if (!read_sheet(cuePath, "the cue sheet", text, error))
		return B_BAD_DATA;
	if (text.compare(0, 3, "\xef\xbb\xbf") == 0)
		text.erase(0, 3);
	int files = 0;
	int tracks = 0;
	for (const std::string& line : sheet_lines(text)) {
		size_t at;
		if (starts_with_word(line, "TRACK", at)) {
			tracks++;
			continue;
		}
		if (!starts_with_word(line, "FILE", at))
			continue;
		files++;
		if (!file_name_at(line, at, file)) {
			error = "the cue sheet's FILE line names no file";
			return B_BAD_DATA;
		}
		std::string type;
		std::istringstream(line.substr(at)) >> type;
		if (strcasecmp(type.c_str(), "BINARY") == 0)
			swap = false;
		else if (strcasecmp(type.c_str(), "MOTOROLA") == 0)
			swap = true;
		else {
			error = "the cue sheet's file is of type '" + type
				+ "', not raw samples (BINARY or MOTOROLA)";
			return B_BAD_DATA;
		}
	}
	if (files != 1 || file.empty()) {
		error = files == 0 ? "the cue sheet names no file"
						   : "cue sheets of several files are not supported";
		return B_BAD_DATA;
	}
	if (tracks > CDIO_CD_MAX_TRACKS) {
		error = "the disc has more than " + std::to_string(CDIO_CD_MAX_TRACKS)
			+ " tracks, which no CD has";
		return B_BAD_DATA;
	}
	if (file[0] != '/')
		file = folder_of(cuePath) + "/" + file;
	return B_OK;
}


// The data files that a cdrdao toc file names, with the toc's folder
// before relative names (the reader takes them from there).
status_t
toc_files(const std::string& tocPath, std::vector<std::string>& files,
	std::string& error)
{
	std::string text;
	if (!read_sheet(tocPath, "the toc file", text, error))
		return B_BAD_DATA;
	for (const std::string& line : sheet_lines(text)) {
		size_t at;
		if (!starts_with_word(line, "FILE", at)
			&& !starts_with_word(line, "AUDIOFILE", at)
			&& !starts_with_word(line, "DATAFILE", at)) {
			continue;
		}
		std::string file;
		if (!file_name_at(line, at, file)) {
			error = "the toc file's line '" + line + "' names no file";
			return B_BAD_DATA;
		}
		files.push_back(
			file[0] == '/' ? file : folder_of(tocPath) + "/" + file);
	}
	return B_OK;
}


// Whether a file of an image can be read without waiting: there, a
// regular file (or a block device, for a data file: a disc image on a
// device), and not on the file system this daemon serves, whose reads
// wait for the daemon itself. Nothing is opened, so a FIFO or a device
// holds nobody up.
status_t
check_image_file(const std::string& path, const std::string& what, bool device,
	dev_t served, std::string& error)
{
	struct stat st;
	if (stat(path.c_str(), &st) < 0) {
		error = what + " '" + path + "' "
			+ (errno == ENOENT
					? std::string("is missing")
					: std::string("cannot be read: ") + strerror(errno));
		return B_ENTRY_NOT_FOUND;
	}
	if (st.st_dev == served) {
		error = what + " '" + path
			+ "' lies on the volumes folder that cdfs serves: a disc cannot "
			  "be read from another disc";
		return B_NOT_ALLOWED;
	}
	if (S_ISDIR(st.st_mode)) {
		error = what + " '" + path + "' is a folder";
		return B_IS_A_DIRECTORY;
	}
	if (!S_ISREG(st.st_mode) && !(device && S_ISBLK(st.st_mode))) {
		error = what + " '" + path + "' is "
			+ (device ? "neither a file nor a block device" : "no file");
		return B_BAD_VALUE;
	}
	return B_OK;
}


// Opens the image where the reader finds it. A toc file's relative file
// names are taken from the current folder, so the toc's own folder is the
// current one while it is read; nothing else in the daemon uses relative
// paths.
CdIo_t*
open_reader(const std::string& path, bool toc)
{
	sLastMessage.clear();
	if (!toc)
		return cdio_open_cue(path.c_str());
	// The open descriptor is the way back: fchdir returns to the same folder without needing its
	// path.
	int here = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	if (here < 0 || chdir(folder_of(path).c_str()) < 0) {
		if (here >= 0)
			close(here);
		return NULL;
	}
	CdIo_t* cdio = cdio_open_cdrdao(path.c_str());
	if (fchdir(here) < 0)
		fprintf(stderr, "cdfs: cannot return to the working folder: %s\n",
			strerror(errno));
	close(here);
	return cdio;
}


status_t
read_image(const std::string& path, bool toc, DiscLayout& layout, CdIo_t*& cdio,
	std::string& error)
{
	cdio = open_reader(path, toc);
	if (cdio == NULL) {
		error = with_reason("the image cannot be read");
		return B_BAD_DATA;
	}
	status_t status = read_layout(cdio, true, layout, error);
	if (status != B_OK) {
		cdio_destroy(cdio);
		cdio = NULL;
	}
	return status;
}


// Reads the image in a child process, down to the first and last sector
// of every audio track. B_OK when it went through; else error says why.
status_t
probe_image(const std::string& path, bool toc, std::string& error)
{
	int pipeFds[2];
	if (pipe2(pipeFds, O_CLOEXEC) < 0) {
		error = "cannot make a pipe";
		return B_IO_ERROR;
	}
	pid_t child = fork();
	if (child < 0) {
		close(pipeFds[0]);
		close(pipeFds[1]);
		error = "cannot start a process";
		return B_IO_ERROR;
	}
	if (child == 0) {
		close(pipeFds[0]);
		// The default action of SIGALRM ends the process, so a reader that hangs is stopped by the
		// alarm even if the daemon had set another handler.
		signal(SIGALRM, SIG_DFL);
		alarm(kProbeSeconds);
		sPrintMessages = false;
		DiscLayout layout;
		CdIo_t* cdio;
		std::string message;
		status_t status = read_image(path, toc, layout, cdio, message);
		if (status == B_OK) {
			// Nobody looks at these samples, so the byte order does not matter. The empty link
			// folder keeps the child from deleting links that the parent still needs.
			ImageSource source(cdio, false, "");
			uint8 sector[kSectorBytes];
			for (const AudioTrack& track : layout.audio) {
				// Reading the last sector shows that the file reaches to the track's end: a track
				// of 1000 sectors from 150 is tried at 150 and 1149.
				if (source.ReadSectors(track.firstSector, 1, sector) != B_OK
					|| source.ReadSectors(track.firstSector + track.sectorCount
							   - 1,
						   1, sector)
						!= B_OK) {
					message = with_reason("track "
						+ std::to_string(track.number) + " cannot be read");
					status = B_IO_ERROR;
					break;
				}
			}
		}
		// Exit status 0 means readable, 1 that the reason is in the pipe, 2 that it could not be
		// sent. _exit skips the exit handlers and the unwritten output inherited from the daemon.
		if (write(pipeFds[1], message.data(), message.size()) < 0)
			_exit(2);
		_exit(status == B_OK ? 0 : 1);
	}
	// The parent has to drop its writing end, or the read below would not see the pipe end when
	// the child exits.
	close(pipeFds[1]);
	std::string message;
	char buffer[512];
	struct pollfd wait = {pipeFds[0], POLLIN, 0};
	bool ended = false;
	// Each wait is 5 seconds longer than the child's alarm, which thus normally acts first.
	// Reading 0 bytes means the child's end is closed; a timeout or an error leaves ended false
	// and leads to the kill.
	while (poll(&wait, 1, (kProbeSeconds + 5) * 1000) > 0) {
		ssize_t got = read(pipeFds[0], buffer, sizeof(buffer));
		if (got <= 0) {
			ended = got == 0;
			break;
		}
		// Text past the cap is still read but thrown away, so the child is not left waiting on a
		// full pipe.
		if (message.size() < 4096)
			message.append(buffer, got);
	}
	close(pipeFds[0]);
	int status = 0;
	// Its alarm ends the child; should that not do, this does.
	if (!ended)
		kill(child, SIGKILL);
	// Collects the child so that no zombie remains; a wait cut short by a signal is repeated.
	while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
	}
	if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
		return B_OK;
	// Only exit status 1 with a text counts as a reasoned refusal. Death by a signal, the alarm's
	// included, gets the general message below.
	if (WIFEXITED(status) && WEXITSTATUS(status) == 1 && !message.empty()) {
		error = message;
		return B_BAD_DATA;
	}
	error = "reading the image failed (the reader crashed or took too long)";
	return B_BAD_DATA;
}


// Unlocks the drive's door and keeps later opens from locking it, so that
// its button ejects the disc while a track is open. Drives without a lock
// refuse both, which changes nothing.
void
unlock_door(const std::string& device)
{
	// O_NONBLOCK lets the device be opened without a disc in it.
	int fd = open(device.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
	if (fd < 0)
		return;
	if (ioctl(fd, CDROM_CLEAR_OPTIONS, CDO_LOCK) < 0
		|| ioctl(fd, CDROM_LOCKDOOR, 0) < 0)
		fprintf(stderr, "cdfs: %s: the door's lock stays as it is: %s\n",
			device.c_str(), strerror(errno));
	close(fd);
}

} // namespace


void
route_cdio_messages()
{
	// Without this handler sLastMessage stays empty and with_reason adds nothing.
	cdio_log_set_handler(cdio_message);
}


status_t
open_image(const std::string& path, const std::string& workFolder,
	const std::string& servedFolder, DiscLayout& layout,
	std::unique_ptr<DiscSource>& source, std::string& error)
{
	struct stat served;
	if (stat(servedFolder.c_str(), &served) < 0) {
		error = "'" + servedFolder + "': " + strerror(errno);
		return B_IO_ERROR;
	}
	bool toc = ends_with(path, ".toc");
	if (!toc && !ends_with(path, ".cue")) {
		error = "'" + path
			+ "' is neither a cue sheet (.cue) nor a toc file (.toc)";
		return B_BAD_VALUE;
	}
	status_t status = check_image_file(path,
		toc ? "the toc file" : "the cue sheet", false, served.st_dev, error);
	if (status != B_OK)
		return status;

	std::string readerPath = path;
	std::string linkFolder;
	// Raw samples in a toc file are big-endian.
	bool swap = toc;
	if (toc) {
		std::vector<std::string> files;
		status = toc_files(path, files, error);
		for (size_t i = 0; status == B_OK && i < files.size(); i++) {
			status = check_image_file(files[i], "the data file", true,
				served.st_dev, error);
		}
		if (status != B_OK)
			return status;
	} else {
		std::string text;
		std::string file;
		status = cue_sheet_file(path, text, file, swap, error);
		if (status == B_OK) {
			status = check_image_file(file, "the data file", true,
				served.st_dev, error);
		}
		if (status != B_OK)
			return status;
		std::string pattern = workFolder + "/image-XXXXXX";
		std::vector<char> name(pattern.begin(), pattern.end());
		name.push_back('\0');
		if (mkdtemp(name.data()) == NULL) {
			error = "cannot make a folder in " + workFolder + ": "
				+ strerror(errno);
			return B_IO_ERROR;
		}
		linkFolder = name.data();
		readerPath = linkFolder + "/disc.cue";
		// The reader gets the sheet as read here (without a byte-order
		// mark, which it does not know) and the data file under the name
		// it looks for.
		std::ofstream copy(readerPath, std::ios::binary);
		copy << text;
		copy.close();
		if (!copy.good()
			|| symlink(file.c_str(), (linkFolder + "/disc.bin").c_str()) < 0) {
			error = std::string("cannot link the image: ") + strerror(errno);
			ImageSource(NULL, false, linkFolder).Close();
			return B_IO_ERROR;
		}
	}

	status = probe_image(readerPath, toc, error);
	CdIo_t* cdio = NULL;
	if (status == B_OK)
		status = read_image(readerPath, toc, layout, cdio, error);
	source.reset(new ImageSource(cdio, swap, linkFolder));
	if (status != B_OK)
		source.reset();
	return status;
}


std::vector<std::string>
list_drives()
{
	std::vector<std::string> drives;
	char** devices = cdio_get_devices(DRIVER_DEVICE);
	// The list ends with a NULL entry. Its strings are copied before the list is freed.
	for (char** device = devices; device != NULL && *device != NULL; device++)
		drives.push_back(*device);
	if (devices != NULL)
		cdio_free_device_list(devices);
	return drives;
}


DriveMedia
drive_media(const std::string& device)
{
	int fd = open(device.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
	if (fd < 0)
		return kDriveEmpty;
	// Stays empty unless the drive clearly reports a disc, so an open tray, a drive not yet ready
	// and a failed call all count as empty.
	DriveMedia media = kDriveEmpty;
	if (ioctl(fd, CDROM_DRIVE_STATUS, CDSL_CURRENT) == CDS_DISC_OK) {
		int disc = ioctl(fd, CDROM_DISC_STATUS, 0);
		media = disc == CDS_AUDIO || disc == CDS_MIXED ? kDriveAudio
													   : kDriveOther;
	}
	close(fd);
	return media;
}


status_t
open_drive(const std::string& device, DiscLayout& layout,
	std::unique_ptr<DiscSource>& source, std::string& error)
{
	unlock_door(device);
	sLastMessage.clear();
	CdIo_t* cdio = cdio_open(device.c_str(), DRIVER_DEVICE);
	if (cdio == NULL) {
		error = with_reason("the drive cannot be opened");
		return B_IO_ERROR;
	}
	status_t status = read_layout(cdio, false, layout, error);
	if (status != B_OK) {
		cdio_destroy(cdio);
		return status;
	}
	cdrom_drive_t* drive = cdio_cddap_identify_cdio(cdio, CDDA_MESSAGE_FORGETIT,
		NULL);
	if (drive == NULL || cdio_cddap_open(drive) != 0) {
		if (drive != NULL)
			cdio_cddap_close_no_free_cdio(drive);
		cdio_destroy(cdio);
		error = with_reason("the drive does not read audio");
		return B_IO_ERROR;
	}
	cdrom_paranoia_t* paranoia = cdio_paranoia_init(drive);
	if (paranoia == NULL) {
		cdio_cddap_close_no_free_cdio(drive);
		cdio_destroy(cdio);
		error = "paranoia cannot read the drive";
		return B_IO_ERROR;
	}
	cdio_paranoia_modeset(paranoia,
		PARANOIA_MODE_FULL ^ PARANOIA_MODE_NEVERSKIP);
	source.reset(new DriveSource(cdio, drive, paranoia));
	return B_OK;
}


status_t
eject_drive(const std::string& device)
{
	return cdio_eject_media_drive(device.c_str()) == DRIVER_OP_SUCCESS
		? B_OK
		: B_IO_ERROR;
}
