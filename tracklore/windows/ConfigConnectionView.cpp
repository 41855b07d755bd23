#include "ConfigConnectionView.h"

#include <stdio.h>

#include <CheckBox.h>
#include <Message.h>
#include <RadioButton.h>
#include <String.h>
#include <TextControl.h>
#include <TextView.h>

#include "Settings.h"


const char* const ConfigConnectionView::kDefaultHost = "gnudb.gnudb.org";


namespace {

const float kDivider = 90;
const uint32 kControlFlags = B_WILL_DRAW | B_NAVIGABLE;


BTextControl*
add_text_control(BView* parent, BRect frame, const char* name,
	const char* label, const char* text)
{
	BTextControl* control = new BTextControl(frame, name, label, text, NULL,
		B_FOLLOW_LEFT_RIGHT, kControlFlags);
	control->SetDivider(kDivider);
	parent->AddChild(control);
	return control;
}


bool
is_on(BView* view)
{
	BControl* control = dynamic_cast<BControl*>(view);
	return control != NULL && control->Value() == B_CONTROL_ON;
}


void
set_enabled(BView* view, bool enabled)
{
	BControl* control = dynamic_cast<BControl*>(view);
	if (control != NULL)
		control->SetEnabled(enabled);
}

}	// namespace


ConfigConnectionView::ConfigConnectionView(BRect frame)
	:
	BView(frame, "Connection", B_FOLLOW_ALL_SIDES, 0)
{
	SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	InitGUI();
	SetActivation();
}


ConfigConnectionView::~ConfigConnectionView()
{
}


void
ConfigConnectionView::InitGUI()
{
	Settings* settings = Settings::get_settings();
	BRect r = Bounds().InsetByCopy(5, 10);

	// A stored empty host stays empty: only a missing one gets the default.
	BString host = kDefaultHost;
	if (settings != NULL && settings->HasString("cddb_host", 0))
		host = settings->GetString("cddb_host");
	add_text_control(this, BRect(r.left, r.top, r.right, r.top + 16),
		"CDDBHost", "CDDB Host", host.String());

	BCheckBox* useFirewall = new BCheckBox(BRect(r.left, 36, 100, 52),
		"UseFirewall", "Use Firewall", new BMessage('cUFW'),
		B_FOLLOW_LEFT | B_FOLLOW_TOP, kControlFlags);
	useFirewall->SetValue(settings != NULL && settings->GetBool("use_firewall")
		? B_CONTROL_ON : B_CONTROL_OFF);
	AddChild(useFirewall);

	AddChild(new BRadioButton(BRect(110, 36, 170, 52), "HTTP", "HTTP",
		new BMessage('cHTP'), B_FOLLOW_LEFT | B_FOLLOW_TOP, kControlFlags));
	AddChild(new BRadioButton(BRect(180, 36, 240, 52), "SOCKS5", "SOCKS 5",
		new BMessage('cSOC'), B_FOLLOW_LEFT | B_FOLLOW_TOP, kControlFlags));
	bool socks = settings != NULL && settings->GetInt32("firewall_type") == 1;
	BControl* chosen = dynamic_cast<BControl*>(FindView(socks ? "SOCKS5"
		: "HTTP"));
	if (chosen != NULL)
		chosen->SetValue(B_CONTROL_ON);

	add_text_control(this, BRect(r.left, 56, r.right, 72), "FirewallHost",
		"Firewall Host", settings != NULL
			? settings->GetString("firewall_host").String() : "");

	char port[16];
	snprintf(port, sizeof(port), "%d",
		settings != NULL ? (int)settings->GetInt16("firewall_port") : 0);
	add_text_control(this, BRect(r.left, 76, r.right, 92), "FirewallPort",
		"Firewall Port", port);

	BCheckBox* useAuth = new BCheckBox(BRect(r.left, 96, 160, 112), "UseAuth",
		"Use Authentication", new BMessage('cUAU'),
		B_FOLLOW_LEFT | B_FOLLOW_TOP, kControlFlags);
	useAuth->SetValue(settings != NULL
		&& settings->GetBool("use_firewall_authentication")
			? B_CONTROL_ON : B_CONTROL_OFF);
	AddChild(useAuth);

	add_text_control(this, BRect(r.left, 116, r.right, 132), "FirewallUser",
		"Firewall User", settings != NULL
			? settings->GetString("firewall_user").String() : "");
	BTextControl* password = add_text_control(this,
		BRect(r.left, 136, r.right, 152), "FirewallPass", "Firewall Pass",
		settings != NULL ? settings->GetString("firewall_pass").String() : "");
	password->TextView()->HideTyping(true);
}


void
ConfigConnectionView::SetActivation()
{
	// Values stay as they are; only what can be changed follows the mode.
	// User and password are offered with SOCKS 5 alone: the HTTP proxy
	// takes no authentication.
	bool firewall = is_on(FindView("UseFirewall"));
	bool socks = firewall && is_on(FindView("SOCKS5"));
	bool auth = socks && is_on(FindView("UseAuth"));
	const char* const firewallControls[] = {"HTTP", "SOCKS5", "FirewallHost",
		"FirewallPort"};
	for (const char* name : firewallControls)
		set_enabled(FindView(name), firewall);
	set_enabled(FindView("UseAuth"), socks);
	set_enabled(FindView("FirewallUser"), auth);
	set_enabled(FindView("FirewallPass"), auth);
}
