// The settings window offscreen, opened and closed by the lookup looper:
// what it shows for what is stored, what OK and Cancel store, the
// enabling rules, the keyboard, the clipboard and the hidden password.

#include <stdlib.h>

#include <algorithm>
#include <string>

#include <Clipboard.h>

#include "SettingsDefaults.h"
#include "ConfigWindowFixture.h"
#include "interface/WindowPrivate.h"

namespace {

// Each test drives a real window: it fills fSettings, calls Open(), acts through the window's
// message queue or changes controls under its lock, then checks fSettings after ClickToClose().
// The window runs in its own thread, so a test must Settle() after posting keys and before reading
// a result. fSettings and the clipboard are shared between the steps and loop passes of a test, so
// a table case can start from what the case before it left. The setenv() call runs during static
// initialization, ahead of the test bodies, and its last argument replaces a value already in the
// environment.
const int kOffscreen = setenv("TL_DISPLAY", "offscreen", 1);

// The controls that must be disabled while "UseFirewall" is off. "UseFirewall" itself is not among
// them, since it has to stay clickable to switch the others on.
const char* const kFirewallControls[] = {"HTTP", "SOCKS5", "FirewallHost",
	"FirewallPort", "UseAuth", "FirewallUser", "FirewallPass"};


// Answers an empty string both when the clipboard can't be locked and when it holds no plain text,
// so an empty result alone doesn't tell the two apart.
std::string
clipboard_text()
{
	std::string text;
	if (be_clipboard->Lock()) {
		const void* data;
		ssize_t size;
		// The data belongs to the clipboard's message and carries its own size, so it is copied by
		// that size, and before the clipboard is unlocked.
		if (be_clipboard->Data()->FindData("text/plain", B_MIME_TYPE, &data,
				&size)
			== B_OK)
			text.assign((const char*)data, size);
		be_clipboard->Unlock();
	}
	return text;
}


// Returns void because ASSERT_TRUE needs that. A failing assertion leaves only this function; the
// calling test goes on.
void
set_clipboard_text(const std::string& text)
{
	ASSERT_TRUE(be_clipboard->Lock());
	// The clipboard is locked, so it clears; what it holds is checked below.
	(void)be_clipboard->Clear();
	(void)be_clipboard->Data()->AddData("text/plain", B_MIME_TYPE, text.data(),
		text.size());
	(void)be_clipboard->Commit();
	be_clipboard->Unlock();
}

} // namespace


// With no stored type the HTTP radio button is on, and with no stored "use_firewall" the whole
// firewall group is disabled, though its controls still show their default values.
TEST_F(ConfigWindowTest, WithoutSettingsShowsTheDefaultsWithTheFirewallOff)
{
	Watchdog watchdog(60);
	ConfigWindow* window = Open();
	ASSERT_NE(window, nullptr);
	EXPECT_EQ(Text(window, "CDDBHost"), kDefaultCddbHost);
	// The check before this one compares with the constant; this one pins the constant's own
	// value, so changing the default host fails here.
	EXPECT_STREQ(kDefaultCddbHost, "gnudb.gnudb.org");
	EXPECT_EQ(Value(window, "UseFirewall"), B_CONTROL_OFF);
	EXPECT_EQ(Value(window, "HTTP"), B_CONTROL_ON);
	EXPECT_EQ(Value(window, "SOCKS5"), B_CONTROL_OFF);
	EXPECT_EQ(Text(window, "FirewallPort"), "0");
	EXPECT_EQ(Text(window, "format"), "%t");
	EXPECT_TRUE(Enabled(window, "CDDBHost"));
	EXPECT_TRUE(Enabled(window, "UseFirewall"));
	EXPECT_TRUE(Enabled(window, "format"));
	for (const char* name : kFirewallControls)
		EXPECT_FALSE(Enabled(window, name)) << name;

	window->Lock();
	EXPECT_STREQ(window->Title(), "Tracklore Config");
	EXPECT_EQ(window->Frame(), BRect(100, 100, 600, 470));
	EXPECT_EQ(window->Look(), B_FLOATING_WINDOW_LOOK);
	EXPECT_EQ(window->Flags(), 0x4062u);
	window->Unlock();
}


// Only type 1 turns "SOCKS5" on; 0, 2 and the unknown 7 all show as HTTP. A stored empty host or
// format shows as empty and isn't replaced by the default. The port is shown as a signed 16-bit
// number: what a user would call 40000 is stored as 40000 - 65536 = -25536 and appears that way.
TEST_F(ConfigWindowTest, ShowsWhatIsStored)
{
	Watchdog watchdog(60);
	struct {
		const char* name;
		int32 type;
		int16 port;
		const char* host;
		const char* format;
		const char* socks; // "SOCKS5" on
		const char* portText;
	} cases[] = {
		{"type 0", 0, 1080, "cddb.example.org", "%n - %t", "off", "1080"},
		{"type 1", 1, 8080, "", "", "on", "8080"},
		{"type 2", 2, -25536, "h", "%a", "off", "-25536"},
		{"type 7", 7, 0, "x", "%b", "off", "0"},
	};
	for (const auto& c : cases) {
		fSettings->SetInt32("firewall_type", c.type);
		fSettings->SetInt16("firewall_port", c.port);
		fSettings->SetString("cddb_host", c.host);
		fSettings->SetString("filename_format", c.format);
		fSettings->SetString("firewall_user", "ann");
		fSettings->SetBool("use_firewall", true);
		ConfigWindow* window = Open();
		ASSERT_NE(window, nullptr) << c.name;
		EXPECT_EQ(Text(window, "CDDBHost"), c.host) << c.name;
		EXPECT_EQ(Text(window, "format"), c.format) << c.name;
		EXPECT_EQ(Text(window, "FirewallPort"), c.portText) << c.name;
		EXPECT_EQ(Text(window, "FirewallUser"), "ann") << c.name;
		bool socks = strcmp(c.socks, "on") == 0;
		EXPECT_EQ(Value(window, "SOCKS5"), socks ? 1 : 0) << c.name;
		EXPECT_EQ(Value(window, "HTTP"), socks ? 0 : 1) << c.name;
		EXPECT_EQ(Value(window, "UseFirewall"), 1) << c.name;
		// The window must be gone before the next case. While one is open, Open() answers that
		// same window, which would still show this case's values.
		ASSERT_TRUE(ClickToClose(window, "cancel")) << c.name;
	}
}


// A key of the wrong type counts as missing for its own control only; the correctly typed host and
// switch beside it must still be shown.
TEST_F(ConfigWindowTest, KeysOfAnotherTypeShowTheirDefaultsAndLoseNothingElse)
{
	Watchdog watchdog(60);
	// Keys of the wrong type are what this test stores; the window's reading is
	// checked below.
	(void)fSettings->AddInt32("cddb_host", 42);
	(void)fSettings->AddString("firewall_port", "1080");
	fSettings->SetString("firewall_host", "socks.example.org");
	fSettings->SetBool("use_firewall", true);
	ConfigWindow* window = Open();
	ASSERT_NE(window, nullptr);
	EXPECT_EQ(Text(window, "CDDBHost"), "gnudb.gnudb.org");
	EXPECT_EQ(Text(window, "FirewallPort"), "0");
	EXPECT_EQ(Text(window, "FirewallHost"), "socks.example.org");
	EXPECT_EQ(Value(window, "UseFirewall"), 1);

	// OK stores what the window shows, in the keys' own types.
	ASSERT_TRUE(ClickToClose(window, "ok"));
	EXPECT_EQ(fSettings->GetString("cddb_host"), "gnudb.gnudb.org");
	EXPECT_EQ(fSettings->GetInt16("firewall_port"), 0);
	// The value 0 alone would prove little, as reading a missing or wrongly typed number also
	// gives the default 0. Asking for the type shows that the string "1080" was replaced by a real
	// int16.
	EXPECT_TRUE(fSettings->HasData("firewall_port", B_INT16_TYPE));
	EXPECT_EQ(fSettings->GetString("firewall_host"), "socks.example.org");
	EXPECT_TRUE(fSettings->GetBool("use_firewall"));
	EXPECT_EQ(fSettings->GetString("filename_format"), "%t");
}


// A disabled control still holds a setting. If OK skipped those, switching the firewall off would
// also lose the stored host, user and password.
TEST_F(ConfigWindowTest, OkStoresEveryControlAlsoDisabledOnesAndTheFrame)
{
	Watchdog watchdog(60);
	fSettings->SetString("firewall_host", "proxy.example.org");
	fSettings->SetString("firewall_user", "ann");
	fSettings->SetString("firewall_pass", "s3cret");
	fSettings->SetBool("use_firewall_authentication", true);
	ConfigWindow* window = Open();
	ASSERT_NE(window, nullptr);
	// "Use Firewall" stays off: every firewall control is disabled.
	ASSERT_FALSE(Enabled(window, "FirewallHost"));
	window->Lock();
	window->MoveTo(120, 130);
	window->Unlock();
	ASSERT_TRUE(ClickToClose(window, "ok"));

	EXPECT_EQ(fSettings->GetString("cddb_host"), "gnudb.gnudb.org");
	EXPECT_EQ(fSettings->GetString("firewall_host"), "proxy.example.org");
	EXPECT_EQ(fSettings->GetInt16("firewall_port"), 0);
	EXPECT_EQ(fSettings->GetString("firewall_user"), "ann");
	EXPECT_EQ(fSettings->GetString("firewall_pass"), "s3cret");
	EXPECT_FALSE(fSettings->GetBool("use_firewall"));
	EXPECT_TRUE(fSettings->GetBool("use_firewall_authentication"));
	// No type was stored beforehand, so this 2 comes from the HTTP button that is on by default.
	EXPECT_EQ(fSettings->GetInt32("firewall_type"), 2);
	EXPECT_EQ(fSettings->GetString("filename_format"), "%t");
	EXPECT_TRUE(fSettings->HasString("filename_format"));
	// Moving keeps the size of 500 by 370: 120 + 500 = 620 and 130 + 370 = 500.
	EXPECT_EQ(fSettings->GetRect("config_window"), BRect(120, 130, 620, 500));
}


// Leading blanks and a sign are accepted, reading stops at the first character that is no digit,
// and text without digits gives 0. The result then keeps its low 16 bits: 70000 - 65536 = 4464,
// 65537 - 65536 = 1, and 40000 becomes -25536.
TEST_F(ConfigWindowTest, OkConvertsThePortTextAsAtoiToSixteenBits)
{
	Watchdog watchdog(60);
	struct {
		const char* text;
		int16 stored;
	} cases[] = {
		{"8080abc", 8080},
		{" 1080", 1080},
		{"", 0},
		{"70000", 4464},
		{"40000", -25536},
		{"-25536", -25536},
		{"+21", 21},
		{"port", 0},
		{"65537", 1},
	};
	for (const auto& c : cases) {
		ConfigWindow* window = Open();
		ASSERT_NE(window, nullptr) << c.text;
		window->Lock();
		// The text is set directly because the port field is disabled here: no case switches the
		// firewall on, so clicks and keys could not be relied on to fill it.
		dynamic_cast<BTextControl*>(window->FindView("FirewallPort"))
			->SetText(c.text);
		window->Unlock();
		ASSERT_TRUE(ClickToClose(window, "ok")) << c.text;
		EXPECT_EQ(fSettings->GetInt16("firewall_port"), c.stored)
			<< "\"" << c.text << "\"";
	}
}


// Cancel drops edits to the controls, but the window's position is not one of them and is recorded
// either way.
TEST_F(ConfigWindowTest, CancelStoresNothingButTheFrame)
{
	Watchdog watchdog(60);
	fSettings->SetString("cddb_host", "cddb.example.org");
	ConfigWindow* window = Open();
	ASSERT_NE(window, nullptr);
	window->Lock();
	dynamic_cast<BTextControl*>(window->FindView("CDDBHost"))->SetText("other");
	dynamic_cast<BControl*>(window->FindView("UseFirewall"))->SetValue(1);
	window->Unlock();
	ASSERT_TRUE(ClickToClose(window, "cancel"));
	EXPECT_EQ(fSettings->GetString("cddb_host"), "cddb.example.org");
	// Asking for any type shows that the key was never created. GetBool() would answer false for a
	// missing key as well.
	EXPECT_FALSE(fSettings->HasData("use_firewall", B_ANY_TYPE));
	EXPECT_FALSE(fSettings->HasData("filename_format", B_ANY_TYPE));
	EXPECT_EQ(fSettings->GetRect("config_window"), BRect(100, 100, 600, 470));

	// The next opening uses the recorded frame.
	ConfigWindow* again = Open();
	ASSERT_NE(again, nullptr);
	again->Lock();
	EXPECT_EQ(again->Frame(), BRect(100, 100, 600, 470));
	again->Unlock();
}


TEST_F(ConfigWindowTest, ASecondOpeningActivatesTheWindowAndOkTwiceStoresTwice)
{
	Watchdog watchdog(60);
	fSettings->SetRect("config_window", BRect(50, 60, 550, 410));
	ConfigWindow* window = Open();
	ASSERT_NE(window, nullptr);
	// The second request must answer the same window, not a second one with its own copy of the
	// settings.
	EXPECT_EQ(Open(), window);

	// With the looper held, both presses reach the window before it closes.
	ASSERT_TRUE(Looper()->Lock());
	const char* const hosts[] = {"first.example.org", "second.example.org"};
	for (const char* host : hosts) {
		window->Lock();
		dynamic_cast<BTextControl*>(window->FindView("CDDBHost"))
			->SetText(host);
		window->Unlock();
		// The window runs and takes the message.
		(void)window->PostMessage(kSettingsOk);
		// Waits for the window only, which is enough: the settings are stored in the window's own
		// thread, before the looper takes part.
		Settle(window);
		EXPECT_EQ(fSettings->GetString("cddb_host"), host);
	}
	// Has to come before WaitUntilClosed(), which pings the looper and needs its answer.
	Looper()->Unlock();
	ASSERT_TRUE(WaitUntilClosed());
	// The second 'cQCW' found no window and did nothing.
	SettleLooper();
	EXPECT_EQ(SettingsWindow(), nullptr);
	// A frame kept from the window before its e-mail row grows by that row.
	EXPECT_EQ(fSettings->GetRect("config_window"), BRect(50, 60, 550, 430));
}


// Disabled controls are skipped. "use_firewall_authentication" is on in all three cases, yet
// "UseAuth", user and password are reachable only with type 1, so the HTTP case goes from
// "FirewallPort" straight to "format".
TEST_F(ConfigWindowTest, TabMovesThroughTheEnabledControlsInTheOrderAdded)
{
	Watchdog watchdog(60);
	struct {
		const char* name;
		bool firewall;
		int32 type;
		bool auth;
		std::vector<std::string> order;
	} cases[] = {
		{"firewall off", false, 2, true,
			{"CDDBHost", "CDDBEmail", "UseFirewall", "format", "cancel", "ok"}},
		{"HTTP proxy", true, 2, true,
			{"CDDBHost", "CDDBEmail", "UseFirewall", "HTTP", "SOCKS5",
				"FirewallHost", "FirewallPort", "format", "cancel", "ok"}},
		{"SOCKS 5 with a password", true, 1, true,
			{"CDDBHost", "CDDBEmail", "UseFirewall", "HTTP", "SOCKS5",
				"FirewallHost", "FirewallPort", "UseAuth", "FirewallUser",
				"FirewallPass", "format", "cancel", "ok"}},
	};
	for (const auto& c : cases) {
		fSettings->SetBool("use_firewall", c.firewall);
		fSettings->SetInt32("firewall_type", c.type);
		fSettings->SetBool("use_firewall_authentication", c.auth);
		ConfigWindow* window = Open();
		ASSERT_NE(window, nullptr) << c.name;
		std::vector<std::string> forward;
		// One Tab for each expected control. The first press must land on "CDDBHost", so the loop
		// ends on "ok", where the wrap-around check starts.
		for (size_t i = 0; i < c.order.size(); i++) {
			Key(window, "\t");
			Settle(window);
			forward.push_back(FocusName(window));
		}
		EXPECT_EQ(forward, c.order) << c.name;
		// Once round, and back.
		Key(window, "\t");
		Settle(window);
		EXPECT_EQ(FocusName(window), c.order.front()) << c.name;
		Key(window, "\t", B_SHIFT_KEY);
		Settle(window);
		EXPECT_EQ(FocusName(window), c.order.back()) << c.name;

		// Control+Tab jumps from box to box, the buttons being a group
		// of their own.
		std::vector<std::string> jumps;
		// Starts from "ok", where Shift+Tab left the focus. The first jump leaves the button group
		// for "CDDBHost", and the fourth shows that the groups form a ring.
		for (int i = 0; i < 4; i++) {
			Key(window, "\t", B_CONTROL_KEY);
			Settle(window);
			jumps.push_back(FocusName(window));
		}
		EXPECT_EQ(jumps,
			std::vector<std::string>(
				{"CDDBHost", "format", "cancel", "CDDBHost"}))
			<< c.name;
		// Going backwards from "CDDBHost" enters the button group at its first control, "cancel",
		// and not at its last, "ok".
		Key(window, "\t", B_CONTROL_KEY | B_SHIFT_KEY);
		Settle(window);
		EXPECT_EQ(FocusName(window), "cancel") << c.name;
		ASSERT_TRUE(ClickToClose(window, "cancel")) << c.name;
	}
}


// The cases form one long editing session: each starts with the text, caret and clipboard of the
// one before, so they can't be reordered or run alone. For example "y" becomes "ybc", Home and "a"
// make it "aybc", and End with Backspace leaves "ayb".
TEST_F(ConfigWindowTest, EditingKeysAndShortcutsInTheHostField)
{
	Watchdog watchdog(60);
	ConfigWindow* window = Open();
	ASSERT_NE(window, nullptr);
	Click(window, "CDDBHost");
	ASSERT_EQ(FocusName(window), "CDDBHost");

	// Control+A and the Home key both arrive with the byte 0x01; only the raw character tells them
	// apart, 'a' for the first and 0x01 for the second. The last two cases rest on this: if
	// Control+Home were taken for "select all", the "k" would replace the whole text instead of
	// standing in front of it.
	struct {
		const char* name;
		std::vector<std::pair<std::string, uint32>> keys;
		const char* text;
		const char* clipboard; // NULL: not looked at
	} cases[] = {
		{"select all and type", {{"a", B_CONTROL_KEY}, {"x", 0}}, "x", NULL},
		{"Alt shortcut selects all too", {{"a", B_COMMAND_KEY}, {"y", 0}}, "y",
			NULL},
		{"Home, End and Backspace",
			{{"b", 0}, {"c", 0}, {"\x01", 0}, {"a", 0}, {"\x04", 0},
				{"\x08", 0}},
			"ayb", NULL},
		{"Delete at the caret", {{"\x01", 0}, {"\x7f", 0}}, "yb", NULL},
		{"Shift and arrows select, Ctrl+C copies",
			{{"\x01", 0}, {"q", 0}, {"\x1c", 0}, {"\x1d", B_SHIFT_KEY},
				{"c", B_CONTROL_KEY}},
			"qyb", "q"},
		{"Ctrl+X cuts, Ctrl+V pastes",
			{{"a", B_CONTROL_KEY}, {"x", B_CONTROL_KEY}, {"z", 0},
				{"v", B_CONTROL_KEY}, {"v", B_CONTROL_KEY}},
			"zqybqyb", "qyb"},
		{"Alt+C and Alt+V",
			{{"a", B_COMMAND_KEY}, {"c", B_COMMAND_KEY}, {"\x04", 0},
				{"v", B_COMMAND_KEY}},
			"zqybqybzqybqyb", "zqybqyb"},
		{"control characters type nothing",
			{{"\x02", 0}, {"\x1b", 0}, {"n", B_CONTROL_KEY},
				{"\x01", B_CONTROL_KEY}},
			"zqybqybzqybqyb", NULL},
		{"Control with Home is Home", {{"k", 0}}, "kzqybqybzqybqyb", NULL},
	};
	// Starting from an empty field.
	window->Lock();
	// Setting the text leaves the focus gained by the click in place, so the keys below still
	// reach this field.
	dynamic_cast<BTextControl*>(window->FindView("CDDBHost"))->SetText("");
	window->Unlock();
	for (const auto& c : cases) {
		for (const auto& key : c.keys)
			Key(window, key.first, key.second);
		Settle(window);
		EXPECT_EQ(Text(window, "CDDBHost"), c.text) << c.name;
		if (c.clipboard != NULL) {
			EXPECT_EQ(clipboard_text(), c.clipboard) << c.name;
		}
	}
}


// The drawing is checked by comparing pixels. "WWWW" and "iiii" differ widely in width and shape,
// so equal pictures mean that neither the letters nor their widths show through; only the number
// of characters does.
TEST_F(ConfigWindowTest, ThePasswordShowsOnlyPlaceholdersAndIsNeverCopied)
{
	Watchdog watchdog(60);
	fSettings->SetBool("use_firewall", true);
	fSettings->SetInt32("firewall_type", 1);
	fSettings->SetBool("use_firewall_authentication", true);
	fSettings->SetString("firewall_pass", "WWWW");
	ConfigWindow* window = Open();
	ASSERT_NE(window, nullptr);
	BTextControl* field = Find<BTextControl>(window, "FirewallPass");
	ASSERT_NE(field, nullptr);

	// Reads the field's text area pixel by pixel, in window coordinates. It settles first, so that
	// drawing caused by the last change is done before the pixels are read.
	auto pixels = [&] {
		Settle(window);
		window->Lock();
		BRect frame = field->TextView()->Bounds();
		frame = field->TextView()->ConvertToScreen(frame);
		window->ConvertFromScreen(&frame);
		window->Unlock();
		std::vector<uint32> result;
		for (int y = frame.top; y <= frame.bottom; y++) {
			for (int x = frame.left; x <= frame.right; x++) {
				result.push_back(
					BPrivate::WindowPrivate::PixelAt(window, x, y));
			}
		}
		return result;
	};
	// Any four characters look the same: four placeholders.
	std::vector<uint32> stored = pixels();
	window->Lock();
	field->SetText("iiii");
	window->Unlock();
	EXPECT_EQ(pixels(), stored);
	window->Lock();
	field->SetText("");
	window->Unlock();
	std::vector<uint32> empty = pixels();
	// Guards the comparisons around it: if the field drew nothing at all, all pictures would be
	// equal and the other checks would pass without meaning.
	EXPECT_NE(empty, stored);

	// Typed text too; the control keeps the real text.
	Click(window, "FirewallPass");
	Type(window, "M.m1");
	EXPECT_EQ(Text(window, "FirewallPass"), "M.m1");
	window->Lock();
	// The first picture was taken before the field was clicked. The focus is removed so that a
	// caret or other focus mark can't make the pictures differ.
	field->TextView()->MakeFocus(false);
	window->Unlock();
	EXPECT_EQ(pixels(), stored);
	// Gives the focus back; without it the shortcuts below would not reach the password field and
	// the check would prove nothing.
	Click(window, "FirewallPass");

	// Nothing leaves the field: copying and cutting leave the clipboard
	// and the text alone.
	set_clipboard_text("before");
	// Selects the text first, so that copying and cutting have something they could take.
	Key(window, "a", B_CONTROL_KEY);
	Key(window, "c", B_CONTROL_KEY);
	Key(window, "x", B_CONTROL_KEY);
	Key(window, "c", B_COMMAND_KEY);
	Settle(window);
	EXPECT_EQ(clipboard_text(), "before");
	EXPECT_EQ(Text(window, "FirewallPass"), "M.m1");

	ASSERT_TRUE(ClickToClose(window, "ok"));
	EXPECT_EQ(fSettings->GetString("firewall_pass"), "M.m1");
}


// The typed "x" is queued behind the paste, so finding it at the very end shows that the paste was
// complete and left the caret after its text.
TEST_F(ConfigWindowTest, AMegabytePasteDoesNotHoldTheWindowAndIsStoredOnOneLine)
{
	Watchdog watchdog(60);
	std::string big;
	while (big.size() < 1024 * 1024)
		big += "cddb.example.org\n\tline ";
	set_clipboard_text(big);
	ConfigWindow* window = Open();
	ASSERT_NE(window, nullptr);
	Click(window, "CDDBHost");
	Key(window, "a", B_CONTROL_KEY);
	Key(window, "v", B_CONTROL_KEY);
	Type(window, "x");
	std::string text = Text(window, "CDDBHost");
	// Half the size is a loose bound on purpose: it holds whether line breaks and tabs are dropped
	// or replaced, but fails if the paste is cut short. Dropping them would still keep 21 of each
	// 23 bytes.
	EXPECT_GT(text.size(), big.size() / 2);
	EXPECT_EQ(text.find_first_of("\n\t\r"), std::string::npos);
	EXPECT_EQ(text.back(), 'x');
	ASSERT_TRUE(ClickToClose(window, "ok"));
	EXPECT_EQ(fSettings->GetString("cddb_host"), text.c_str());
}


// Each case takes text from the host field through OK into a real lookup and recognizes the
// outcome by the line printed in the console.
TEST_F(ConfigWindowTest, TheNextLookupUsesWhatOkStored)
{
	Watchdog watchdog(90);
	AddRecord("rock", "1a2b3c03",
		xmcd_record("1a2b3c03", "Artist / Album", {"One", "Two", "Three"}));
	StartServer();
	// The test server's address is kept because the first case overwrites it in the settings. The
	// last case pastes it back, which makes that lookup succeed.
	std::string server = fSettings->GetString(kCddbHostKey).String();
	std::string megabyte;
	while (megabyte.size() < 1024 * 1024)
		megabyte += "cddb.example.org\n";
	// In the third case the control bytes act as keys: after "cddb", 0x01 moves to the start, 0x1b
	// does nothing, ".example" goes in front, 0x7f deletes the "c" and ".org" follows. The field
	// ends as ".example.orgddb", a host without control characters that can't be reached.
	struct {
		const char* name;
		std::string pasted; // into the emptied host field
		const char* typed;
		const char* printed;
	} cases[] = {
		{"an empty host", "", "", "CCDB hostname not set!\n"},
		{"a megabyte on one line", megabyte, "",
			"CDDB Host is none of HOST, http://HOST[:PORT] and "
			"https://HOST[:PORT]!\n"},
		{"control characters typed", "", "cddb\x01\x1b.example\x7f.org",
			"Connection to CDDB server failed!\n"},
		{"the server", server, "", "CD Title is 'Artist / Album'\n"},
	};
	for (const auto& c : cases) {
		ConfigWindow* window = Open();
		ASSERT_NE(window, nullptr) << c.name;
		set_clipboard_text(c.pasted);
		Click(window, "CDDBHost");
		Key(window, "a", B_CONTROL_KEY);
		// Backspace removes the selected text, so the case that pastes and types nothing really
		// ends with an empty host.
		Key(window, "\x08");
		if (!c.pasted.empty())
			Key(window, "v", B_CONTROL_KEY);
		Type(window, c.typed);
		ASSERT_TRUE(ClickToClose(window, "ok")) << c.name;
		std::string stored = fSettings->GetString(kCddbHostKey).String();
		// Counts bytes below 0x20 and 0x7f. The cast to uint8 keeps bytes of 0x80 and above,
		// negative in a signed char, from being counted as control characters.
		EXPECT_EQ(std::count_if(stored.begin(), stored.end(),
					  [](char b) { return (uint8)b < 0x20 || b == 0x7f; }),
			0)
			<< c.name;

		// Right away, without saving the store.
		WriteTodo("disc", example_toc());
		ASSERT_EQ(Looper()->PostMessage(kStartLookups), B_OK);
		// The ping is queued behind the start message, so its reply means that the looper has
		// handled the start and the console can be read.
		SettleLooper();
		EXPECT_NE(ConsoleText().find(c.printed), std::string::npos)
			<< c.name << ": " << ConsoleText().substr(0, 400);
		ASSERT_EQ(Looper()->PostMessage(kStopLookups), B_OK);
		SettleLooper();
		// The to-do file and the console text are cleared for the next case. Old output left in
		// the console could satisfy the search for a later case's line.
		unlink((TodoFolder() + "/disc").c_str());
		Looper()->Console()->Lock();
		dynamic_cast<BTextView*>(
			Looper()->Console()->FindView(kConsoleTextView))
			->SetText("");
		Looper()->Console()->Unlock();
	}
	EXPECT_EQ(fSettings->GetString(kCddbHostKey), server.c_str());
}


TEST_F(ConfigWindowTest,
	TheLooperEndingWithTheWindowOpenRecordsItsFrameAndClosesIt)
{
	Watchdog watchdog(60);
	ConfigWindow* window = Open();
	ASSERT_NE(window, nullptr);
	window->Lock();
	window->MoveTo(140, 150);
	window->Unlock();
	// Taken while the window is alive, because the pointer must not be used once EndLooper() has
	// closed it. The messenger can still be asked whether its target exists.
	BMessenger messenger(window);
	ASSERT_TRUE(messenger.IsValid());
	EndLooper();
	// Moved to 140, 150 with the size of 500 by 370 unchanged, so the far corner is 640, 520.
	EXPECT_EQ(fSettings->GetRect(kConfigFrameKey), BRect(140, 150, 640, 520));
	EXPECT_FALSE(messenger.IsValid());
}


TEST_F(ConfigWindowTest, LaysTheConnectionPageOutRowByRow)
{
	Watchdog watchdog(60);
	ConfigWindow* window = Open();
	ASSERT_NE(window, nullptr);
	// The page's own coordinates; the e-mail row follows the server's, and
	// the rows below it keep their steps of 20.
	struct {
		const char* name;
		BRect frame;
	} cases[] = {
		{"CDDBHost", BRect(5, 10, 475, 26)},
		{"CDDBEmail", BRect(5, 36, 475, 52)},
		{"UseFirewall", BRect(5, 56, 100, 72)},
		{"HTTP", BRect(110, 56, 170, 72)},
		{"SOCKS5", BRect(180, 56, 240, 72)},
		{"FirewallHost", BRect(5, 76, 475, 92)},
		{"FirewallPort", BRect(5, 96, 475, 112)},
		{"UseAuth", BRect(5, 116, 160, 132)},
		{"FirewallUser", BRect(5, 136, 475, 152)},
		{"FirewallPass", BRect(5, 156, 475, 172)},
		{"Connection", BRect(5, 10, 485, 190)},
		{"File_Creation", BRect(5, 10, 485, 124)},
		{"cancel", BRect(5, 345, 85, 365)},
		{"ok", BRect(415, 345, 495, 365)},
	};
	window->Lock();
	for (const auto& c : cases) {
		BView* view = window->FindView(c.name);
		ASSERT_NE(view, nullptr) << c.name;
		EXPECT_EQ(view->Frame(), c.frame) << c.name;
	}
	window->Unlock();
	ASSERT_TRUE(ClickToClose(window, "cancel"));
}


// An empty address is valid and is stored as empty. A refusal covers the whole window: the host
// changed beside a bad address must not be stored either.
TEST_F(ConfigWindowTest, OkStoresTheEmailAddressOrRefusesAMalformedOne)
{
	Watchdog watchdog(60);
	fSettings->SetString(kCddbEmailKey, "old@example.org");
	struct {
		const char* name;
		const char* typed;
		bool stored;
	} cases[] = {
		{"an address", "joe@example.org", true},
		{"none", "", true},
		{"no @", "joe.example.org", false},
		{"a blank", "joe smith@example.org", false},
		{"two @", "joe@home@example.org", false},
		{"nothing after @", "joe@", false},
	};
	for (const auto& c : cases) {
		// Both keys are reset for each case, since an accepted case overwrites them and the
		// refused ones compare with these starting values.
		fSettings->SetString(kCddbEmailKey, "old@example.org");
		fSettings->SetString(kCddbHostKey, "before.example.org");
		ConfigWindow* window = Open();
		ASSERT_NE(window, nullptr) << c.name;
		EXPECT_EQ(Text(window, "CDDBEmail"), "old@example.org") << c.name;
		Click(window, "CDDBEmail");
		Key(window, "a", B_CONTROL_KEY);
		Key(window, "\x08");
		Type(window, c.typed);
		// Besides changing a second setting, this moves the focus away from the e-mail field.
		// Finding it there again after OK then shows that the refusal put it back.
		Click(window, "CDDBHost");
		Key(window, "a", B_CONTROL_KEY);
		Type(window, "after.example.org");
		if (c.stored) {
			ASSERT_TRUE(ClickToClose(window, "ok")) << c.name;
			EXPECT_EQ(fSettings->GetString(kCddbEmailKey), c.typed) << c.name;
			EXPECT_EQ(fSettings->GetString(kCddbHostKey), "after.example.org")
				<< c.name;
			continue;
		}
		// Marked, kept open, and nothing stored, not even the other fields.
		Click(window, "ok");
		EXPECT_EQ(SettingsWindow(), window) << c.name;
		EXPECT_EQ(FocusName(window), "CDDBEmail") << c.name;
		BTextControl* field = Find<BTextControl>(window, "CDDBEmail");
		ASSERT_NE(field, nullptr);
		window->Lock();
		EXPECT_STREQ(field->Label(), "Bad E-mail") << c.name;
		window->Unlock();
		EXPECT_EQ(fSettings->GetString(kCddbEmailKey), "old@example.org")
			<< c.name;
		EXPECT_EQ(fSettings->GetString(kCddbHostKey), "before.example.org")
			<< c.name;
		// A malformed address blocks OK only; Cancel must still close the window.
		ASSERT_TRUE(ClickToClose(window, "cancel")) << c.name;
	}
}
