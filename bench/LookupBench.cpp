// One disc looked up N times against a CDDB server inside this process, by
// three clients one after the other:
//   project  the lookup looper over N to-do files ('cRNM' posted, then
//            waited for);
//   floor    a bare client that makes the same two exchanges per disc and
//            nothing else (connect, send the request, read to the close);
//   libcddb  Debian's libcddb, HTTP, cache off: query, then read the first
//            match.
// Then the project's lookup dialogue alone (the query and the read of each
// disc, with its two record files) against the project's CDDB server
// (tools/cddbd) in plain HTTP and in HTTPS, the two servers started side by
// side from the same records, in the same run:
//   http     http://ADDRESS
//   https    https://ADDRESS, a certificate of the run's own CA, the read
//            resuming the TLS session of the query, and every disc after the
//            first the session of the disc before
// for 10, 100 and 1000 discs; the server is another process, so every CPU
// figure is the client's.
// For each client and N (10, 100, 1000 and 10,000 by default) it prints the
// CPU time (user + system) and wall time per disc, and the peak resident
// memory of the process while that client ran; then the ratios of the
// project to the floor and to libcddb. The server's own thread is left out
// of every CPU figure, and it answers from memory, so it is not what is
// measured.
//
// The server listens on port 80 of 127.0.0.1, so run it in a private
// network namespace (scripts/bench.sh does):
//   source scripts/lib.sh; tl_in_netns build-bench/bench/LookupBench
// --benchmark_filter=project/1000 runs one client and count. The files go
// to $TMPDIR (else /tmp): TMPDIR=/dev/shm measures without the disk. Around every
// measured run the benchmark asks for two paths that do not exist,
// "/tracklore-census-begin" and "/tracklore-census-end", and it prints the
// server thread's id, so that a system-call trace can count the client's
// calls alone (scripts/bench.sh census).

#include <cddb/cddb.h>

#include <errno.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include <Directory.h>
#include <File.h>
#include <FindDirectory.h>
#include <Messenger.h>
#include <Node.h>
#include <TypeConstants.h>

#include "CDDBLooper.h"
#include "CdAttributes.h"
#include "LookupFolders.h"
#include "MessageCodes.h"
#include "Settings.h"
#include "SettingsFile.h"
#include "SettingsKeys.h"
#include "CddbServer.h"
#include "TestCertificates.h"
#include "TestEnvironment.h"


namespace {

const char* const kAddress = "127.0.0.1";
const int kPort = 80;
const char* const kGateway = "/~cddb/cddb.cgi";

// The fixture disc "The Lantern Keepers / Harbour Lights".
const uint32 kDiscId = 0x1402a603;
const char* const kCategory = "rock";
const int32 kStarts[] = {150, 18000, 36000};
const int32 kLengths[] = {17850, 18000, 15000};
const int kTracks = 3;
// From the lead-out; libcddb computes the disc id from it and the offsets.
const int kDiscSeconds = 680;

const int kDiscCounts[] = {10, 100, 1000, 10000};
const char* const kClients[] = {"floor", "project", "libcddb"};
const int kSchemeDiscCounts[] = {10, 100, 1000};
const char* const kSchemes[] = {"http", "https"};


// The table of contents of the disc every client looks up.
CDFS_TOC
bench_toc()
{
	CDFS_TOC toc = {};
	toc.track_count = kTracks;
	for (int i = 0; i < kTracks; i++) {
		toc.tracks[i].start = kStarts[i];
		toc.tracks[i].length = kLengths[i];
	}
	toc.disc_id = kDiscId;
	return toc;
}


double
now_seconds()
{
	struct timespec ts;
	clock_gettime(CLOCK_MONOTONIC, &ts);
	return ts.tv_sec + ts.tv_nsec / 1e9;
}


double
seconds(const struct timeval& tv)
{
	return tv.tv_sec + tv.tv_usec / 1e6;
}


void
fail(const std::string& what)
{
	fprintf(stderr, "LookupBench: %s\n", what.c_str());
	exit(1);
}


std::string
read_whole_file(const std::string& path)
{
	std::ifstream in(path, std::ios::binary);
	std::stringstream text;
	text << in.rdbuf();
	return text.str();
}


// The text of a query value: blanks as '+', and "%XX" and '+' back to bytes
// on the way in.
std::string
url_decoded(const std::string& text)
{
	std::string result;
	for (size_t i = 0; i < text.size(); i++) {
		if (text[i] == '+')
			result += ' ';
		else if (text[i] == '%' && i + 2 < text.size()) {
			result += (char)strtol(text.substr(i + 1, 2).c_str(), NULL, 16);
			i += 2;
		} else
			result += text[i];
	}
	return result;
}


// A CDDB server over HTTP that knows one disc. One thread serves every
// connection (a client that keeps one open does not hold up the next); it
// answers both the plain form of the request (text only) and HTTP/1.x
// (status line and headers first), half-closes, and reads until the client
// closes. After every connection it takes its own CPU time, so that the
// figures of the clients can leave it out.
class InProcessCddbServer {
public:
	InProcessCddbServer()
	{
		std::string record = read_whole_file(
			TL_SOURCE_DIR "/tests/fixtures/cddb/rock/1402a603");
		if (record.empty())
			fail("the fixture record is missing");
		char head[128];
		snprintf(head, sizeof(head),
			"200 %s %08x The Lantern Keepers / Harbour "
			"Lights\r\n",
			kCategory, (unsigned)kDiscId);
		fQueryAnswer = head;
		snprintf(head, sizeof(head),
			"210 %s %08x CD database entry follows "
			"(until terminating `.')\r\n",
			kCategory, (unsigned)kDiscId);
		fReadAnswer = head;
		std::istringstream lines(record);
		std::string line;
		while (std::getline(lines, line))
			fReadAnswer += line + "\r\n";
		fReadAnswer += ".\r\n";
	}

	void Start()
	{
		fListener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
		int on = 1;
		setsockopt(fListener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
		struct sockaddr_in address = {};
		address.sin_family = AF_INET;
		address.sin_port = htons(kPort);
		address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
		if (fListener < 0
			|| bind(fListener, (struct sockaddr*)&address, sizeof(address)) != 0
			|| listen(fListener, 64) != 0) {
			fail(std::string("the server cannot listen on port 80 (")
				+ strerror(errno)
				+ "); run it in a private network namespace: tl_in_netns");
		}
		std::thread([this] { Serve(); }).detach();
		std::unique_lock<std::mutex> lock(fLock);
		fChanged.wait(lock, [this] { return fThread != 0; });
	}

	pid_t Thread() const { return fThread; }

	// Waits until count connections have been served in all, and answers
	// the server's CPU time then.
	void WaitFor(int64 count, struct rusage* usage)
	{
		std::unique_lock<std::mutex> lock(fLock);
		fChanged.wait(lock, [&] { return fServed >= count; });
		*usage = fUsage;
	}

	int64 Served()
	{
		std::lock_guard<std::mutex> lock(fLock);
		return fServed;
	}

private:
	struct Connection {
		int fd;
		std::string request;
		bool answered;
	};

	void Serve()
	{
		{
			std::lock_guard<std::mutex> lock(fLock);
			fThread = (pid_t)syscall(SYS_gettid);
			getrusage(RUSAGE_THREAD, &fUsage);
		}
		fChanged.notify_all();

		std::vector<Connection> connections;
		std::vector<struct pollfd> polled;
		while (true) {
			polled.assign(1, {fListener, POLLIN, 0});
			for (const Connection& connection : connections)
				polled.push_back({connection.fd, POLLIN, 0});
			if (poll(polled.data(), polled.size(), -1) < 0) {
				if (errno == EINTR)
					continue;
				fail("poll");
			}
			int closed = 0;
			for (size_t i = connections.size(); i-- > 0;) {
				if (polled[i + 1].revents == 0)
					continue;
				if (!Receive(connections[i])) {
					close(connections[i].fd);
					connections.erase(connections.begin() + i);
					closed++;
				}
			}
			if ((polled[0].revents & POLLIN) != 0) {
				int fd = accept4(fListener, NULL, NULL, SOCK_CLOEXEC);
				if (fd >= 0)
					connections.push_back({fd, std::string(), false});
			}
			if (closed > 0) {
				std::lock_guard<std::mutex> lock(fLock);
				fServed += closed;
				getrusage(RUSAGE_THREAD, &fUsage);
				fChanged.notify_all();
			}
		}
	}

	// False when the connection is over.
	bool Receive(Connection& connection)
	{
		char buffer[4096];
		ssize_t count = recv(connection.fd, buffer, sizeof(buffer), 0);
		if (count <= 0)
			return false;
		if (connection.answered)
			return true;
		connection.request.append(buffer, count);
		const std::string& request = connection.request;
		if (request.find("\n\n") == std::string::npos
			&& request.find("\n\r\n") == std::string::npos) {
			return request.size() < 65536;
		}
		std::string answer = Answer(request);
		send(connection.fd, answer.data(), answer.size(), MSG_NOSIGNAL);
		shutdown(connection.fd, SHUT_WR);
		connection.answered = true;
		return true;
	}

	std::string Answer(const std::string& request)
	{
		std::string line = request.substr(0, request.find('\n'));
		if (!line.empty() && line.back() == '\r')
			line.pop_back();
		bool http = line.find(" HTTP/") != std::string::npos;
		std::string body = "500 Unrecognized command.\r\n";
		size_t command = line.find("cmd=");
		if (line.compare(0, 4, "GET ") == 0
			&& line.find(kGateway) != std::string::npos
			&& command != std::string::npos) {
			size_t end = line.find_first_of("& ", command);
			std::istringstream words(url_decoded(line.substr(command + 4,
				end == std::string::npos ? std::string::npos
										 : end - command - 4)));
			std::string cddb, kind, first, second;
			words >> cddb >> kind >> first >> second;
			char id[16];
			snprintf(id, sizeof(id), "%08x", (unsigned)kDiscId);
			if (kind == "query")
				body = first == id
					? fQueryAnswer
					: "202 No match for disc ID " + first + ".\r\n";
			else if (kind == "read") {
				body = first == kCategory && second == id ? fReadAnswer
														  : "401 " + first + " "
						+ second + " No such CD entry in database.\r\n";
			}
		}
		if (!http)
			return body;
		return "HTTP/1.0 200 OK\r\nServer: LookupBench\r\nContent-Type: "
			   "text/plain\r\n"
			   "Content-Length: "
			+ std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n"
			+ body;
	}

	std::string fQueryAnswer;
	std::string fReadAnswer;
	int fListener = -1;
	std::mutex fLock;
	std::condition_variable fChanged;
	pid_t fThread = 0;
	int64 fServed = 0;
	struct rusage fUsage = {};
};


InProcessCddbServer* sServer;


// What one client cost for one count of discs.
struct Figures {
	double user = 0; // seconds
	double system = 0;
	double wall = 0;
	double peakMiB = 0;
	int discs = 0;

	double CpuPerDisc() const { return (user + system) * 1e6 / discs; }
	double WallPerDisc() const { return wall * 1e6 / discs; }
};

std::map<std::pair<std::string, int>, Figures> sFigures;


double
peak_resident_MiB()
{
	std::ifstream status("/proc/self/status");
	std::string line;
	while (std::getline(status, line)) {
		if (line.compare(0, 6, "VmHWM:") == 0)
			return atol(line.c_str() + 6) / 1024.0;
	}
	return 0;
}


// Runs one client over discs discs and keeps what it cost: the process's CPU
// time less the server thread's, the wall time, and the peak resident
// memory since the start of the run (the kernel's high-water mark is reset
// first).
template <typename Run>
void
measure(benchmark::State& state, const char* client, int discs, Run run)
{
	struct rusage serverBefore;
	struct rusage serverAfter;
	struct rusage before;
	struct rusage after;
	int64 served = sServer->Served();
	sServer->WaitFor(served, &serverBefore);
	std::ofstream("/proc/self/clear_refs") << "5";

	access("/tracklore-census-begin", F_OK);
	getrusage(RUSAGE_SELF, &before);
	double start = now_seconds();
	bool ok = run();
	double end = now_seconds();
	if (!ok) {
		access("/tracklore-census-end", F_OK);
		state.SkipWithError("a lookup failed");
		return;
	}
	sServer->WaitFor(served + 2 * discs, &serverAfter);
	getrusage(RUSAGE_SELF, &after);
	access("/tracklore-census-end", F_OK);

	Figures figures;
	figures.discs = discs;
	figures.user = seconds(after.ru_utime) - seconds(before.ru_utime)
		- (seconds(serverAfter.ru_utime) - seconds(serverBefore.ru_utime));
	figures.system = seconds(after.ru_stime) - seconds(before.ru_stime)
		- (seconds(serverAfter.ru_stime) - seconds(serverBefore.ru_stime));
	figures.wall = end - start;
	figures.peakMiB = peak_resident_MiB();
	sFigures[{client, discs}] = figures;

	state.SetIterationTime(figures.wall);
	state.counters["cpu_us/disc"] = figures.CpuPerDisc();
	state.counters["user_us/disc"] = figures.user * 1e6 / discs;
	state.counters["sys_us/disc"] = figures.system * 1e6 / discs;
	state.counters["wall_us/disc"] = figures.WallPerDisc();
	state.counters["peak_rss_MiB"] = figures.peakMiB;
}


// The query as the project builds it.
std::string
query_command()
{
	char command[256];
	int length = snprintf(command, sizeof(command), "cddb query %08x %d ",
		(unsigned)kDiscId, kTracks);
	int32 frames = 0;
	for (int i = 0; i < kTracks; i++) {
		length += snprintf(command + length, sizeof(command) - length, "%d ",
			(int)kStarts[i]);
		frames += kLengths[i];
	}
	snprintf(command + length, sizeof(command) - length, "%d",
		(int)(frames / 75));
	return command;
}


std::string
greeting_user()
{
	const char* user = getenv("USER");
	return user != NULL && user[0] != '\0' ? user : "unknown";
}


std::string
greeting_host()
{
	char name[64];
	if (gethostname(name, sizeof(name)) != 0)
		name[0] = '\0';
	name[sizeof(name) - 1] = '\0';
	return name[0] != '\0' ? name : "unknown";
}


// The floor: the request the project sends, built with the same
// printf-style formatting, one connection per command, read to the close.
class BareClient {
public:
	BareClient()
	{
		fAddress.sin_family = AF_INET;
		fAddress.sin_port = htons(kPort);
		fAddress.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
		fHello = "&hello=" + greeting_user() + "+" + greeting_host()
			+ "+Tracklore+2.0&proto=6 HTTP/1.0\r\nHost: " + kAddress
			+ "\r\nUser-Agent: Tracklore/2.0\r\n\r\n";
	}

	bool LookUp()
	{
		char reply[4097];
		if (!Exchange(query_command().c_str(), reply, sizeof(reply) - 1))
			return false;
		int status = -1;
		char category[1001];
		if (sscanf(reply, "%d %1000s", &status, category) != 2 || status != 200)
			return false;
		char command[1100];
		snprintf(command, sizeof(command), "cddb read %s %08x", category,
			(unsigned)kDiscId);
		return Exchange(command, reply, sizeof(reply) - 1)
			&& strncmp(reply, "210 ", 4) == 0;
	}

private:
	bool Exchange(const char* command, char* reply, size_t size)
	{
		char request[512];
		int length = snprintf(request, sizeof(request),
			"GET %s?cmd=", kGateway);
		for (const char* c = command; *c != '\0'; c++)
			request[length++] = *c == ' ' ? '+' : *c;
		length += snprintf(request + length, sizeof(request) - length, "%s",
			fHello.c_str());

		int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
		if (fd < 0
			|| connect(fd, (struct sockaddr*)&fAddress, sizeof(fAddress)) != 0
			|| send(fd, request, length, MSG_NOSIGNAL) != length) {
			if (fd >= 0)
				close(fd);
			return false;
		}
		size_t received = 0;
		while (received < size) {
			ssize_t count = recv(fd, reply + received, size - received, 0);
			if (count <= 0)
				break;
			received += count;
		}
		close(fd);
		reply[received] = '\0';
		// The CDDB text follows the header block.
		char* text = strstr(reply, "\r\n\r\n");
		if (text == NULL)
			return false;
		memmove(reply, text + 4, strlen(text + 4) + 1);
		return true;
	}

	struct sockaddr_in fAddress = {};
	std::string fHello;
};


// The project: its looper, the to-do folder it scans, and the settings it
// reads; a CD of another disc is mounted, as one usually is, so that the
// track renaming walks a CD volume too.
class Project {
public:
	Project(const TestEnvironment& environment)
	{
		fToDo = environment.ConfigHome() + "/" + kToDoFolder;
		if (create_directory(fToDo.c_str(), 0755) != B_OK)
			fail("cannot make " + fToDo);
		MountOtherDisc(environment.DataHome(), environment.Path("staging"));

		Settings::Initialize(kSettingsFolder, kSettingsFile);
		Settings::get_settings()->SetString(kCddbHostKey, kAddress);
		fLooper = new CDDBLooper();
		fMessenger = BMessenger(fLooper);
	}

	~Project()
	{
		if (fLooper->Lock())
			fLooper->Quit();
	}

	// Drops the to-do files, as the CD audio file system would; each disc
	// gets a CD Player key of its own.
	void PrepareDiscs(int discs)
	{
		for (int i = 0; i < discs; i++) {
			fToc.player_key = fNextKey++;
			std::string path = fToDo + "/disc"
				+ std::to_string(fToc.player_key);
			BFile file(path.c_str(),
				B_WRITE_ONLY | B_CREATE_FILE | B_ERASE_FILE);
			if (file.InitCheck() != B_OK
				|| file.Write(&fToc, sizeof(fToc)) != (ssize_t)sizeof(fToc)) {
				fail(path + ": cannot be written");
			}
		}
	}

	bool LookUpAll()
	{
		BMessage reply;
		return fMessenger.SendMessage(kStartLookups, &reply) == B_OK;
	}

	// Every to-do file was done; the looper stops watching for the next run.
	bool Finish()
	{
		BMessage reply;
		// The looper runs and answers.
		(void)fMessenger.SendMessage(kStopLookups, &reply);
		BDirectory folder(fToDo.c_str());
		return folder.CountEntries() == 0;
	}

private:
	void MountOtherDisc(const std::string& data, const std::string& staging)
	{
		std::string volume = staging + "/Audio CD";
		std::string tracks = volume + "/" + kTrackFolder;
		std::string volumes = data + "/volumes";
		if (create_directory(tracks.c_str(), 0755) != B_OK
			|| create_directory(volumes.c_str(), 0755) != B_OK) {
			fail("cannot make the CD volume");
		}
		for (int i = 1; i <= 3; i++) {
			std::string track = tracks + "/Track 0" + std::to_string(i);
			BFile(track.c_str(), B_WRITE_ONLY | B_CREATE_FILE);
		}
		uint32 otherId = 0x0f0f0f0f;
		BNode root(volume.c_str());
		if (root.WriteAttr(kDiscIdAttribute, B_INT32_TYPE, 0, &otherId,
				sizeof(otherId))
				!= (ssize_t)sizeof(otherId)
			|| rename(volume.c_str(), (volumes + "/Audio CD").c_str()) != 0) {
			fail("cannot mount the CD volume");
		}
	}

	std::string fToDo;
	CDDBLooper* fLooper = NULL;
	BMessenger fMessenger;
	CDFS_TOC fToc = bench_toc();
	int32 fNextKey = 0;
};


Project* sProject;


class LibcddbClient {
public:
	LibcddbClient()
	{
		cddb_log_set_level(CDDB_LOG_ERROR);
		fConnection = cddb_new();
		if (fConnection == NULL)
			fail("cddb_new");
		cddb_set_server_name(fConnection, kAddress);
		cddb_set_server_port(fConnection, kPort);
		cddb_http_enable(fConnection);
		cddb_set_http_path_query(fConnection, kGateway);
		cddb_cache_disable(fConnection);
		cddb_set_email_address(fConnection,
			(greeting_user() + "@" + greeting_host()).c_str());
		cddb_set_client(fConnection, "LookupBench", "1.0");
	}

	~LibcddbClient() { cddb_destroy(fConnection); }

	bool LookUp()
	{
		cddb_disc_t* disc = cddb_disc_new();
		if (disc == NULL)
			return false;
		for (int i = 0; i < kTracks; i++) {
			cddb_track_t* track = cddb_track_new();
			cddb_track_set_frame_offset(track, kStarts[i]);
			cddb_disc_add_track(disc, track);
		}
		cddb_disc_set_length(disc, kDiscSeconds);
		int matches = cddb_query(fConnection, disc);
		int read = matches > 0 ? cddb_read(fConnection, disc) : -1;
		const char* title = cddb_disc_get_title(disc);
		bool found = read == 1 && title != NULL
			&& strcmp(title, "Harbour Lights") == 0;
		if (!found) {
			fprintf(stderr, "libcddb: %d matches, read %d, title %s: %s\n",
				matches, read, title != NULL ? title : "none",
				cddb_error_str(cddb_errno(fConnection)));
		}
		cddb_disc_destroy(disc);
		return found;
	}

private:
	cddb_conn_t* fConnection;
};


LibcddbClient* sLibcddb;


// The lookup dialogue over plain HTTP and HTTPS, each against a CDDB
// server process of its own on the same records.
class SchemeLookups {
public:
	SchemeLookups(TestEnvironment& environment) :
		fCertificates({CddbServer::NextAddress(0), CddbServer::NextAddress(1)})
	{
		if (!fCertificates.Made())
			fail(fCertificates.Error());
		environment.Set("SSL_CERT_FILE", fCertificates.CaFile());
		if (!fPlain.Start("normal", 80))
			fail(fPlain.Error());
		if (!fSecure.Start("normal", 443,
				CddbServer::TlsSwitches(fCertificates.Folder())))
			fail(fSecure.Error());
		fLooper = new CDDBLooper();
	}

	~SchemeLookups()
	{
		if (fLooper->Lock())
			fLooper->Quit();
	}

	bool LookUp(const char* scheme, int discs)
	{
		bool secure = strcmp(scheme, "https") == 0;
		std::string host = std::string(scheme) + "://"
			+ (secure ? fSecure : fPlain).Address();
		Settings* settings = Settings::get_settings();
		BString before = settings->GetString(kCddbHostKey);
		settings->SetString(kCddbHostKey, host.c_str());
		bool done = true;
		for (int i = 0; i < discs && done; i++) {
			fToc.player_key = 1000000 + i;
			done = fLooper->GetCddbData(&fToc).Succeeded();
		}
		settings->SetString(kCddbHostKey, before.String());
		return done;
	}

private:
	TestCertificates fCertificates;
	CddbServer fPlain;
	CddbServer fSecure;
	CDDBLooper* fLooper = NULL;
	CDFS_TOC fToc = bench_toc();
};


SchemeLookups* sSchemes;


// The server is another process: what this one spends is the client's.
template <typename Run>
void
measure_apart(benchmark::State& state, const char* client, int discs, Run run)
{
	struct rusage before;
	struct rusage after;
	getrusage(RUSAGE_SELF, &before);
	double start = now_seconds();
	bool ok = run();
	double end = now_seconds();
	getrusage(RUSAGE_SELF, &after);
	if (!ok) {
		state.SkipWithError("a lookup failed");
		return;
	}
	Figures figures;
	figures.discs = discs;
	figures.user = seconds(after.ru_utime) - seconds(before.ru_utime);
	figures.system = seconds(after.ru_stime) - seconds(before.ru_stime);
	figures.wall = end - start;
	figures.peakMiB = peak_resident_MiB();
	sFigures[{client, discs}] = figures;
	state.SetIterationTime(figures.wall);
	state.counters["cpu_us/disc"] = figures.CpuPerDisc();
	state.counters["wall_us/disc"] = figures.WallPerDisc();
}


void
BM_Scheme(benchmark::State& state, const char* scheme)
{
	int discs = (int)state.range(0);
	for (auto _ : state) {
		measure_apart(state, scheme, discs,
			[&] { return sSchemes->LookUp(scheme, discs); });
	}
}


void
BM_Lookup(benchmark::State& state, const char* client)
{
	int discs = (int)state.range(0);
	for (auto _ : state) {
		if (strcmp(client, "project") == 0) {
			sProject->PrepareDiscs(discs);
			measure(state, client, discs, [] { return sProject->LookUpAll(); });
			if (!sProject->Finish())
				state.SkipWithError("to-do files were left");
		} else if (strcmp(client, "floor") == 0) {
			BareClient bare;
			measure(state, client, discs, [&] {
				for (int i = 0; i < discs; i++) {
					if (!bare.LookUp())
						return false;
				}
				return true;
			});
		} else {
			// Made when its figures are asked for, not by a run that
			// leaves them out.
			if (sLibcddb == NULL)
				sLibcddb = new LibcddbClient();
			measure(state, client, discs, [&] {
				for (int i = 0; i < discs; i++) {
					if (!sLibcddb->LookUp())
						return false;
				}
				return true;
			});
		}
	}
}


void
print_table()
{
	if (sFigures.empty())
		return;
	printf("\nper disc: CPU = user + system, in microseconds; peak RSS of the "
		   "process while the client ran\n");
	printf("%7s  %-8s %9s %9s %9s %9s %10s\n", "discs", "client", "cpu_us",
		"user_us", "sys_us", "wall_us", "peak_MiB");
	for (int discs : kDiscCounts) {
		for (const char* client : kClients) {
			auto found = sFigures.find({client, discs});
			if (found == sFigures.end())
				continue;
			const Figures& f = found->second;
			printf("%7d  %-8s %9.1f %9.1f %9.1f %9.1f %10.1f\n", discs, client,
				f.CpuPerDisc(), f.user * 1e6 / discs, f.system * 1e6 / discs,
				f.WallPerDisc(), f.peakMiB);
		}
	}
	printf("\n%7s  %-8s %9s %9s %9s %9s\n", "discs", "scheme", "cpu_us",
		"user_us", "sys_us", "wall_us");
	for (int discs : kSchemeDiscCounts) {
		for (const char* scheme : kSchemes) {
			auto found = sFigures.find({scheme, discs});
			if (found == sFigures.end())
				continue;
			const Figures& f = found->second;
			printf("%7d  %-8s %9.1f %9.1f %9.1f %9.1f\n", discs, scheme,
				f.CpuPerDisc(), f.user * 1e6 / discs, f.system * 1e6 / discs,
				f.WallPerDisc());
		}
		auto http = sFigures.find({"http", discs});
		auto https = sFigures.find({"https", discs});
		if (http != sFigures.end() && https != sFigures.end()) {
			printf("%7d  https/http: cpu %.2f, wall %.2f\n", discs,
				https->second.CpuPerDisc() / http->second.CpuPerDisc(),
				https->second.WallPerDisc() / http->second.WallPerDisc());
		}
	}
	printf("\n%7s  %16s %16s %16s %16s\n", "discs", "cpu project/floor",
		"wall project/floor", "cpu project/libcddb", "wall project/libcddb");
	for (int discs : kDiscCounts) {
		auto project = sFigures.find({"project", discs});
		if (project == sFigures.end())
			continue;
		auto floor = sFigures.find({"floor", discs});
		auto peer = sFigures.find({"libcddb", discs});
		auto ratio = [](double a, const Figures* b, bool cpu) {
			if (b == NULL)
				return std::string("-");
			char text[32];
			snprintf(text, sizeof(text), "%.2f",
				a / (cpu ? b->CpuPerDisc() : b->WallPerDisc()));
			return std::string(text);
		};
		const Figures* f = floor != sFigures.end() ? &floor->second : NULL;
		const Figures* p = peer != sFigures.end() ? &peer->second : NULL;
		printf("%7d  %17s %18s %19s %20s\n", discs,
			ratio(project->second.CpuPerDisc(), f, true).c_str(),
			ratio(project->second.WallPerDisc(), f, false).c_str(),
			ratio(project->second.CpuPerDisc(), p, true).c_str(),
			ratio(project->second.WallPerDisc(), p, false).c_str());
	}
}

} // namespace


int
main(int argc, char** argv)
{
	benchmark::Initialize(&argc, argv);
	if (benchmark::ReportUnrecognizedArguments(argc, argv))
		return 1;

	// The lookup syncs every file it writes, so the disk's own time shows
	// in its figures; TMPDIR=/dev/shm leaves it out.
	TestEnvironment* environment = new TestEnvironment;
	unsetenv("BE_VOLUMES_DIR");
	// The console stays hidden; no display is needed for the lookups.
	unsetenv("DISPLAY");

	sServer = new InProcessCddbServer();
	sServer->Start();
	fprintf(stderr, "server thread %d\n", (int)sServer->Thread());
	sProject = new Project(*environment);
	sSchemes = new SchemeLookups(*environment);

	for (int discs : kDiscCounts) {
		for (const char* client : kClients) {
			benchmark::RegisterBenchmark(client, BM_Lookup, client)
				->Arg(discs)
				->Iterations(1)
				->UseManualTime()
				->Unit(benchmark::kMillisecond);
		}
	}
	for (int discs : kSchemeDiscCounts) {
		for (const char* scheme : kSchemes) {
			benchmark::RegisterBenchmark(scheme, BM_Scheme, scheme)
				->Arg(discs)
				->Iterations(1)
				->UseManualTime()
				->Unit(benchmark::kMillisecond);
		}
	}
	benchmark::RunSpecifiedBenchmarks();
	print_table();

	delete sSchemes;
	delete sLibcddb;
	delete sProject;
	Settings::Save();
	delete environment;
	return 0;
}
