// Carrying one CDDB command to the server over HTTP and bringing back the
// answer text.

#include "CDDBLooper.h"

#include <atomic>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <NetEndpoint.h>
#include <String.h>

#include "CddbReceive.h"
#include "CddbTimeout.h"
#include "ConsoleWindow.h"
#include "Firewall.h"
#include "Settings.h"
#include "SettingsKeys.h"


namespace {

const int kCddbPort = 80;
const int kHostNameSize = 64;

std::atomic<bigtime_t> sTimeout{kCddbTimeout};
std::atomic<bool> sCutShort{false};


bool
is_unreserved(unsigned char c)
{
	return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')
		|| (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_'
		|| c == '~';
}


// Appends a text as a value of the query string: blanks become '+' and every
// byte that could change what is asked ('&', '+', '%', '=', '#', control
// characters, ...) is percent-encoded, so that the server reads back exactly
// this text.
void
append_encoded(BString& request, const char* text)
{
	static const char kHex[] = "0123456789ABCDEF";
	for (const unsigned char* c = (const unsigned char*)text; *c != '\0'; c++) {
		if (*c == ' ')
			request += '+';
		else if (is_unreserved(*c))
			request += (char)*c;
		else {
			char escape[4] = {'%', kHex[*c >> 4], kHex[*c & 0xf], '\0'};
			request += escape;
		}
	}
}


// The server's name goes into the connection and, in the proxy form, into
// the request line itself; a name that could end or redirect the URL is not
// a host name.
bool
is_acceptable_host(const char* host)
{
	for (const unsigned char* c = (const unsigned char*)host; *c != '\0'; c++) {
		if (*c <= ' ' || *c == 0x7f || *c == '/' || *c == '?' || *c == '#'
			|| *c == '@') {
			return false;
		}
	}
	return true;
}


BString
user_name()
{
	const char* user = getenv("USER");
	return user != NULL && user[0] != '\0' ? user : "unknown";
}


BString
host_name()
{
	char name[kHostNameSize];
	// gethostname need not terminate a name that fills the buffer.
	if (gethostname(name, sizeof(name)) != 0)
		name[0] = '\0';
	name[sizeof(name) - 1] = '\0';
	return name[0] != '\0' ? name : "unknown";
}


// Sends the whole request. Whether it went out is not what decides the
// exchange: a server that has gone answers nothing, and the receive tells.
void
send_all(BNetEndpoint& endpoint, const BString& request)
{
	int32 sent = 0;
	while (sent < request.Length()) {
		int32 result = endpoint.Send(request.String() + sent,
			request.Length() - sent, 0);
		if (result <= 0)
			return;
		sent += result;
	}
}


// The status of a proxy's answer, "407 Proxy Authentication Required", when
// the answer begins with an HTTP status line whose code is not one of
// success (2xx).
bool
proxy_refusal(const char* answer, BString& status)
{
	char line[kLineSize];
	if (CDDBLooper::ReadLine(answer, line) == line
		|| strncmp(line, "HTTP/", 5) != 0) {
		return false;
	}
	size_t length = strlen(line);
	if (length > 0 && line[length - 1] == '\r')
		line[--length] = '\0';
	const char* code = strchr(line, ' ');
	if (code == NULL)
		return false;
	while (*code == ' ')
		code++;
	for (int i = 0; i < 3; i++) {
		if (code[i] < '0' || code[i] > '9')
			return false;
	}
	if (code[3] != '\0' && code[3] != ' ')
		return false;
	if (code[0] == '2')
		return false;
	status = code;
	return true;
}

} // namespace


bigtime_t
cddb_timeout()
{
	return sTimeout.load();
}


void
set_cddb_timeout(bigtime_t timeout)
{
	sTimeout.store(timeout);
}


void
cut_short_lookups(bool cutShort)
{
	sCutShort.store(cutShort);
}


bool
lookups_cut_short()
{
	return sCutShort.load();
}


int32
CDDBLooper::SendCddbCommand(char* command, char* reply)
{
	Settings* settings = Settings::get_settings();
	BString host;
	bool useFirewall = false;
	int32 firewallType = 0;
	BString firewallHost;
	uint16 firewallPort = 0;
	BString firewallUser;
	BString firewallPassword;
	if (settings != NULL) {
		host = settings->GetString(kCddbHostKey);
		useFirewall = settings->GetBool(kUseFirewallKey);
		firewallType = settings->GetInt32(kFirewallTypeKey);
		firewallHost = settings->GetString(kFirewallHostKey);
		// Stored in 16 signed bits; ports above 32767 read back negative.
		firewallPort = (uint16)settings->GetInt16(kFirewallPortKey);
		if (settings->GetBool(kUseFirewallAuthKey))
			firewallUser = settings->GetString(kFirewallUserKey);
		firewallPassword = settings->GetString(kFirewallPasswordKey);
	}
	bool proxyForm = useFirewall && (firewallType & kHttpProxyFirewall) != 0;

	BString request("GET ");
	if (proxyForm)
		request << "http://" << host << ":" << kCddbPort;
	request << "/~cddb/cddb.cgi?cmd=";
	append_encoded(request, command);
	request << "&hello=";
	append_encoded(request, user_name().String());
	request << "+";
	append_encoded(request, host_name().String());
	request << "+Tracklore+2.0&proto=1";
	request << (proxyForm ? " HTTP/1.0\n\n" : "\n\n");

	BNetEndpoint endpoint(SOCK_STREAM);

	if (host.Length() == 0) {
		Console()->Print("CCDB hostname not set!\n");
		return -1;
	}

	bigtime_t deadline = system_time() + cddb_timeout();
	endpoint.SetTimeout(cddb_timeout());

	status_t connected = B_ERROR;
	BString refusal;
	if (!is_acceptable_host(host.String())) {
		// Refused like a server that cannot be reached.
	} else if (!useFirewall) {
		connected = endpoint.Connect(host.String(), kCddbPort);
	} else if ((firewallType & kSocksFirewall) != 0) {
		connected = connect_through_firewall(&endpoint, firewallHost.String(),
			(short)firewallPort, firewallUser.String(),
			firewallPassword.String(), host.String(), kCddbPort, &refusal);
	} else if ((firewallType & kHttpProxyFirewall) != 0) {
		connected = endpoint.Connect(firewallHost.String(), firewallPort);
	}
	if (connected < 0 || sCutShort) {
		Console()->Print("Connection to CDDB server failed!\n");
		if (refusal.Length() > 0)
			Console()->Print("SOCKS 5 firewall: %s\n", refusal.String());
		return -1;
	}
	send_all(endpoint, request);

	// Received apart from the reply buffer, which keeps its content when
	// the exchange fails after the server sent part of an answer.
	char answer[kReplySize + 1];
	int32 received = 0;
	receive_result result = receive_answer(endpoint, answer, kReplySize,
		deadline, &received);
	endpoint.Close();

	if (received == 0) {
		strcpy(reply, kNoAnswer);
		return -1;
	}
	if (result == kAnswerFailed) {
		Console()->Print("Connection to CDDB server failed!\n");
		return -1;
	}
	if (result == kAnswerCut)
		Console()->Print("CDDB answer cut after %d bytes!\n", (int)kReplySize);

	memcpy(reply, answer, received);
	reply[received] = '\0';
	if (proxyForm) {
		// The proxy's refusal is passed on as the answer, which then reads
		// as no match; this says who refused.
		BString status;
		if (proxy_refusal(reply, status))
			Console()->Print("HTTP proxy answered %s\n", status.String());
		StripProxyOutput(reply);
	}
	return 0;
}


void
CDDBLooper::StripProxyOutput(char* reply)
{
	char line[kLineSize];
	const char* position = reply;
	while (true) {
		const char* next = ReadLine(position, line);
		if (next == line) {
			reply[0] = '\0';
			return;
		}
		size_t length = strlen(line);
		if (length > 0 && line[length - 1] == '\r')
			line[--length] = '\0';
		if (length == 0) {
			memmove(reply, next, strlen(next) + 1);
			return;
		}
		position = next;
	}
}


const char*
CDDBLooper::ReadLine(const char* text, char* line)
{
	line[0] = '\0';
	if (text[0] == '\0' || text[0] == '\n')
		return line;

	const char* end = text;
	while (*end != '\0' && *end != '\n')
		end++;

	// A longer line is cut to what the line buffer holds; the position
	// returned still lies after the whole line.
	size_t length = end - text;
	if (length > kLineSize - 1)
		length = kLineSize - 1;
	memcpy(line, text, length);
	line[length] = '\0';

	return *end == '\n' ? end + 1 : end;
}
