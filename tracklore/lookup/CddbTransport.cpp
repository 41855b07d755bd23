// Carrying one CDDB command to the server over HTTP and bringing back the
// answer text.

#include "CDDBLooper.h"

#include <atomic>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <String.h>

#include "CddbConnection.h"
#include "CddbHost.h"
#include "CddbHttp.h"
#include "CddbReceive.h"
#include "CddbTimeout.h"
#include "ConsoleWindow.h"
#include "EmailAddress.h"
#include "Firewall.h"
#include "Settings.h"
#include "SettingsKeys.h"
#include "host/TlsConnection.h"


namespace {

const int kHostNameSize = 64;
const char* const kUserAgent = "Tracklore/2.0";
// The protocol level at which the server sends the titles as they are
// stored, in UTF-8; below it, only what ISO-8859-1 holds.
const int kProtocolLevel = 6;
const char* const kHostForms = "CDDB Host is none of HOST, http://HOST[:PORT] "
							   "and https://HOST[:PORT]!\n";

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
send_all(CddbConnection& connection, const BString& request)
{
	int32 sent = 0;
	while (sent < request.Length()) {
		int32 result = connection.Send(request.String() + sent,
			request.Length() - sent);
		if (result <= 0)
			return;
		sent += result;
	}
}


// What the transport reads of the settings for one command.
struct transport_settings {
	BString host;
	BString email;
	bool useFirewall = false;
	int32 firewallType = 0;
	BString firewallHost;
	uint16 firewallPort = 0;
	BString firewallUser;
	BString firewallPassword;
};


transport_settings
read_settings()
{
	transport_settings values;
	Settings* settings = Settings::get_settings();
	if (settings == NULL)
		return values;
	values.host = settings->GetString(kCddbHostKey);
	values.email = settings->GetString(kCddbEmailKey);
	values.useFirewall = settings->GetBool(kUseFirewallKey);
	values.firewallType = settings->GetInt32(kFirewallTypeKey);
	values.firewallHost = settings->GetString(kFirewallHostKey);
	// Stored in 16 signed bits; ports above 32767 read back negative.
	values.firewallPort = (uint16)settings->GetInt16(kFirewallPortKey);
	if (settings->GetBool(kUseFirewallAuthKey))
		values.firewallUser = settings->GetString(kFirewallUserKey);
	values.firewallPassword = settings->GetString(kFirewallPasswordKey);
	return values;
}


// The greeting: the e-mail address's two parts when the setting holds one,
// else the user's and the machine's names; then the program and its
// version. False when the setting holds something else, which is not sent.
bool
append_hello(BString& request, const BString& email)
{
	BString first;
	BString second;
	bool taken = split_email_address(email.String(), &first, &second);
	if (!taken) {
		first = user_name();
		second = host_name();
	}
	append_encoded(request, first.String());
	request << "+";
	append_encoded(request, second.String());
	request << "+Tracklore+2.0";
	return taken || email.Length() == 0;
}


// The header lines every request carries, each ended by CR LF.
BString
common_headers()
{
	BString headers("User-Agent: ");
	headers << kUserAgent << "\r\n";
	return headers;
}


// Where a redirect points, in the form the CDDB Host setting takes: the
// Location's scheme, host and port. False when it names no such server.
bool
moved_to(const char* answer, BString* url)
{
	BString location;
	if (!find_http_header(answer, "Location", &location))
		return false;
	int32 schemeEnd = location.FindFirst("://");
	if (schemeEnd < 0)
		return false;
	int32 pathStart = location.FindFirst('/', schemeEnd + 3);
	if (pathStart >= 0)
		location.Truncate(pathStart);
	cddb_server server;
	if (!parse_cddb_host(location.String(), &server))
		return false;
	*url = server.Url();
	return true;
}


bool
is_redirect(int code)
{
	return code == 301 || code == 302 || code == 307 || code == 308;
}


// Whether an HTTP answer's status is one that is not success, which is then
// never read as CDDB text; the console's line for it.
bool
http_refusal(const char* answer, bool proxyForm, int* code,
	lookup_failure* failure, BString* line)
{
	BString status;
	if (!read_http_status(answer, code, &status) || *code / 100 == 2)
		return false;
	// A proxy adds Via to what it passes on from the server; what comes
	// without it in the proxy form is the proxy's own.
	BString via;
	BString url;
	*failure = kLookupRefused;
	if (proxyForm && !find_http_header(answer, "Via", &via)) {
		*failure = kLookupNotSent;
		*line = BString("HTTP proxy answered ") << status << "\n";
	} else if (is_redirect(*code) && moved_to(answer, &url)) {
		*line = BString("CDDB server moved to ")
			<< url << ": set that as the CDDB Host\n";
	} else {
		if (*code == 429)
			*failure = kLookupRateLimited;
		*line = BString("CDDB server answered ") << status << "\n";
	}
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


LookupResult
CDDBLooper::_Fail(lookup_failure failure, int32 code, const char* format, ...)
{
	va_list arguments;
	va_start(arguments, format);
	BString line = BString::FormatV(format, arguments);
	va_end(arguments);
	Console()->Print("%s", line.String());
	return LookupResult(failure, line, code);
}


void
CDDBLooper::_ForgetTlsSession()
{
	BPrivate::host_tls_session_free(fTlsSession);
	fTlsSession = NULL;
	fTlsSessionKey = "";
}


LookupResult
CDDBLooper::SendCddbCommand(char* command, char* reply)
{
	transport_settings settings = read_settings();
	const bool throughProxy = settings.useFirewall
		&& (settings.firewallType & kSocksFirewall) == 0
		&& (settings.firewallType & kHttpProxyFirewall) != 0;

	// A TLS session is offered again only to the same host setting over the
	// same route; any change drops it. The host layer also bounds its age
	// and its trust store.
	BString sessionKey = settings.host;
	if (!settings.useFirewall)
		sessionKey << " direct";
	else {
		sessionKey << (throughProxy ? " proxy " : " socks ")
				   << settings.firewallUser << "@" << settings.firewallHost
				   << ":" << (int)settings.firewallPort;
	}
	if (fTlsSessionKey != sessionKey)
		_ForgetTlsSession();

	if (settings.host.Length() == 0)
		return _Fail(kLookupNotSent, 0, "CCDB hostname not set!\n");
	cddb_server server;
	if (!parse_cddb_host(settings.host.String(), &server))
		return _Fail(kLookupNotSent, 0, "%s", kHostForms);

	// Plain HTTP through the proxy asks the proxy with the absolute URL;
	// everything else speaks to the server itself, TLS through the proxy
	// in a tunnel.
	const bool proxyForm = throughProxy && !server.secure;

	BString request("GET ");
	if (proxyForm)
		request << "http://" << server.host << ":" << (int)server.port;
	request << "/~cddb/cddb.cgi?cmd=";
	append_encoded(request, command);
	request << "&hello=";
	if (!append_hello(request, settings.email)) {
		Console()->Print("CDDB e-mail address is not of the form local@domain: "
						 "the user and host names go instead.\n");
	}
	request << "&proto=" << kProtocolLevel << " HTTP/1.0\r\n";
	request << "Host: " << server.Authority() << "\r\n"
			<< common_headers() << "\r\n";

	bigtime_t deadline = system_time() + cddb_timeout();
	CddbConnection connection;
	connection.SetTimeout(cddb_timeout());

	status_t connected = B_ERROR;
	BString refusal;
	if (!settings.useFirewall) {
		connected = connection.Endpoint().Connect(server.host.String(),
			server.port);
	} else if ((settings.firewallType & kSocksFirewall) != 0) {
		connected = connect_through_firewall(&connection.Endpoint(),
			settings.firewallHost.String(), (short)settings.firewallPort,
			settings.firewallUser.String(), settings.firewallPassword.String(),
			server.host.String(), server.port, &refusal);
	} else if (throughProxy) {
		connected = connection.Endpoint()
						.Connect(settings.firewallHost.String(),
							settings.firewallPort);
	}
	if (connected < 0 || sCutShort) {
		LookupResult result = _Fail(kLookupNotSent, connected,
			"Connection to CDDB server failed!\n");
		if (refusal.Length() > 0)
			Console()->Print("SOCKS 5 firewall: %s\n", refusal.String());
		return result;
	}

	if (throughProxy && server.secure) {
		BString status;
		BString authority(server.host);
		authority << ":" << (int)server.port;
		status_t tunnel = connection.OpenTunnel(authority, common_headers(),
			deadline, &status);
		if (tunnel == B_NOT_ALLOWED)
			return _Fail(kLookupNotSent, tunnel, "HTTP proxy answered %s\n",
				status.String());
		if (tunnel != B_OK)
			return _Fail(kLookupNotSent, tunnel,
				"Connection to CDDB server failed!\n");
	}

	if (server.secure) {
		BString problem;
		status_t handshake = connection.StartTls(server.host.String(),
			fTlsSession, deadline, &problem);
		// A refused or broken handshake leaves nothing to resume.
		if (handshake != B_OK)
			_ForgetTlsSession();
		if (handshake == B_NOT_ALLOWED) {
			return _Fail(kLookupNotSent, handshake,
				"CDDB server's certificate is not trusted: %s\n",
				problem.String());
		}
		if (handshake == B_TIMED_OUT && !sCutShort) {
			return _Fail(kLookupNotSent, handshake,
				"CDDB server did not finish the TLS handshake in time!\n");
		}
		if (handshake != B_OK && !sCutShort) {
			return _Fail(kLookupNotSent, handshake,
				"TLS with the CDDB server failed: %s\n", problem.String());
		}
		if (handshake != B_OK)
			return _Fail(kLookupNotSent, handshake,
				"Connection to CDDB server failed!\n");
	}
	send_all(connection, request);

	// Received apart from the reply buffer, which keeps its content when
	// the exchange fails after the server sent part of an answer.
	char answer[kReplySize + 1];
	int32 received = 0;
	receive_result result = receive_answer(connection, answer, kReplySize,
		deadline, &received);
	if (server.secure && result != kAnswerFailed) {
		// The answer carried what resuming the session takes.
		BPrivate::host_tls_session* session = connection.TakeSession();
		if (session != NULL) {
			_ForgetTlsSession();
			fTlsSession = session;
			fTlsSessionKey = sessionKey;
		}
	}
	connection.Close();

	if (received == 0) {
		strcpy(reply, kNoAnswer);
		return LookupResult(kLookupNotAnswered, "CDDB server didn't answer!");
	}
	if (result == kAnswerFailed)
		return _Fail(kLookupNotSent, B_TIMED_OUT,
			"Connection to CDDB server failed!\n");
	answer[received] = '\0';

	if (is_http_answer(answer)) {
		if (!has_header_end(answer) && result == kAnswerCut) {
			return _Fail(kLookupNotSent, B_BAD_DATA,
				"CDDB server's header block is larger than %d bytes!\n",
				(int)kReplySize);
		}
		int code;
		lookup_failure failure;
		BString line;
		if (http_refusal(answer, proxyForm, &code, &failure, &line))
			return _Fail(failure, code, "%s", line.String());
	}
	if (result == kAnswerCut)
		Console()->Print("CDDB answer cut after %d bytes!\n", (int)kReplySize);

	memcpy(reply, answer, received + 1);
	if (is_http_answer(reply))
		StripProxyOutput(reply);
	return LookupResult();
}


void
CDDBLooper::StripProxyOutput(char* reply)
{
	const char* body = http_body(reply);
	if (body == NULL)
		reply[0] = '\0';
	else
		memmove(reply, body, strlen(body) + 1);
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
