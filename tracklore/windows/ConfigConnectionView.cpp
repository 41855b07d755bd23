#include "ConfigConnectionView.h"

#include <stdio.h>

#include <CheckBox.h>
#include <Message.h>
#include <RadioButton.h>
#include <String.h>
#include <TextControl.h>
#include <TextView.h>

#include "ConfigMessages.h"
#include "Settings.h"
#include "SettingsKeys.h"
#include "ViewNames.h"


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


void
add_check_box(BView* parent, BRect frame, const char* name, const char* label,
	uint32 what, bool on)
{
	BCheckBox* box = new BCheckBox(frame, name, label, new BMessage(what),
		B_FOLLOW_LEFT | B_FOLLOW_TOP, kControlFlags);
	box->SetValue(on ? B_CONTROL_ON : B_CONTROL_OFF);
	parent->AddChild(box);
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

} // namespace


ConfigConnectionView::ConfigConnectionView(BRect frame) :
	BView(frame, kConnectionPage, B_FOLLOW_ALL_SIDES, 0)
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
	BString host = settings_offered_text(kCddbHostKey);
	if (settings != NULL && settings->HasString(kCddbHostKey, 0))
		host = settings->GetString(kCddbHostKey);
	add_text_control(this, BRect(r.left, r.top, r.right, r.top + 16),
		kCddbHostControl, "CDDB Host", host.String());

	add_check_box(this, BRect(r.left, 36, 100, 52), kUseFirewallControl,
		"Use Firewall", kUseFirewallChanged,
		settings != NULL && settings->GetBool(kUseFirewallKey));

	AddChild(new BRadioButton(BRect(110, 36, 170, 52), kHttpProxyControl,
		"HTTP", new BMessage(kHttpProxyChosen), B_FOLLOW_LEFT | B_FOLLOW_TOP,
		kControlFlags));
	AddChild(new BRadioButton(BRect(180, 36, 240, 52), kSocksControl, "SOCKS 5",
		new BMessage(kSocksChosen), B_FOLLOW_LEFT | B_FOLLOW_TOP,
		kControlFlags));
	bool socks = settings != NULL
		&& settings->GetInt32(kFirewallTypeKey) == kSocksFirewall;
	BControl* chosen = dynamic_cast<BControl*>(
		FindView(socks ? kSocksControl : kHttpProxyControl));
	if (chosen != NULL)
		chosen->SetValue(B_CONTROL_ON);

	add_text_control(this, BRect(r.left, 56, r.right, 72), kFirewallHostControl,
		"Firewall Host",
		settings != NULL ? settings->GetString(kFirewallHostKey).String() : "");

	char port[16];
	snprintf(port, sizeof(port), "%d",
		settings != NULL ? (int)settings->GetInt16(kFirewallPortKey) : 0);
	add_text_control(this, BRect(r.left, 76, r.right, 92), kFirewallPortControl,
		"Firewall Port", port);

	add_check_box(this, BRect(r.left, 96, 160, 112), kUseAuthControl,
		"Use Authentication", kUseAuthChanged,
		settings != NULL && settings->GetBool(kUseFirewallAuthKey));

	add_text_control(this, BRect(r.left, 116, r.right, 132),
		kFirewallUserControl, "Firewall User",
		settings != NULL ? settings->GetString(kFirewallUserKey).String() : "");
	BTextControl* password = add_text_control(this,
		BRect(r.left, 136, r.right, 152), kFirewallPasswordControl,
		"Firewall Pass",
		settings != NULL ? settings->GetString(kFirewallPasswordKey).String()
						 : "");
	password->TextView()->HideTyping(true);
}


void
ConfigConnectionView::SetActivation()
{
	// Values stay as they are; only what can be changed follows the mode.
	// User and password are offered with SOCKS 5 alone: the HTTP proxy
	// takes no authentication.
	bool firewall = is_on(FindView(kUseFirewallControl));
	bool socks = firewall && is_on(FindView(kSocksControl));
	bool auth = socks && is_on(FindView(kUseAuthControl));
	const char* const firewallControls[] = {kHttpProxyControl, kSocksControl,
		kFirewallHostControl, kFirewallPortControl};
	for (const char* name : firewallControls)
		set_enabled(FindView(name), firewall);
	set_enabled(FindView(kUseAuthControl), socks);
	set_enabled(FindView(kFirewallUserControl), auth);
	set_enabled(FindView(kFirewallPasswordControl), auth);
}
