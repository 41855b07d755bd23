#ifndef VIEW_NAMES_H
#define VIEW_NAMES_H

// The names by which the windows' views are found again (FindView).

// The console window's text and the scroll view around it.
const char* const kConsoleTextView = "str";
const char* const kConsoleScrollView = "ScrollView";

// The settings window's controls, read by its OK; the connection page
// itself is kConnectionPage (its box only shows "Connection" as a label).
const char* const kConnectionPage = "Connection";
const char* const kFileNamePage = "File_Creation";
const char* const kCddbHostControl = "CDDBHost";
const char* const kCddbEmailControl = "CDDBEmail";
const char* const kUseFirewallControl = "UseFirewall";
const char* const kHttpProxyControl = "HTTP";
const char* const kSocksControl = "SOCKS5";
const char* const kFirewallHostControl = "FirewallHost";
const char* const kFirewallPortControl = "FirewallPort";
const char* const kUseAuthControl = "UseAuth";
const char* const kFirewallUserControl = "FirewallUser";
const char* const kFirewallPasswordControl = "FirewallPass";
const char* const kFileNameFormatControl = "format";
const char* const kCancelButton = "cancel";
const char* const kOkButton = "ok";

#endif
