#include "ConfigWindow.h"

#include <stdlib.h>

#include <Control.h>
#include <RadioButton.h>
#include <TextControl.h>

#include "ConfigConnectionView.h"
#include "ConfigTopView.h"
#include "Settings.h"


namespace {

const uint32 kWindowFlags = B_NOT_RESIZABLE | B_NOT_CLOSABLE | B_NOT_ZOOMABLE
	| B_NOT_MINIMIZABLE;


// A port text read as by atoi (leading blanks, a sign, digits, anything
// else ends it) and cut to its low 16 bits. Longer runs of digits than fit
// keep their low bits instead of overflowing.
int16
port_from_text(const char* text)
{
	const char* at = text;
	while (*at == ' ' || (*at >= '\t' && *at <= '\r'))
		at++;
	bool negative = *at == '-';
	if (*at == '-' || *at == '+')
		at++;
	uint32 value = 0;
	for (; *at >= '0' && *at <= '9'; at++)
		value = value * 10 + (*at - '0');
	if (negative)
		value = 0 - value;
	return (int16)(uint16)(value & 0xffff);
}

}	// namespace


ConfigWindow::ConfigWindow(BRect frame)
	:
	BWindow(frame, "Tracklore Config", B_FLOATING_WINDOW_LOOK,
		B_NORMAL_WINDOW_FEEL, kWindowFlags, B_CURRENT_WORKSPACE),
	fLooper(BLooper::LooperForThread(find_thread(NULL)))
{
	AddChild(new ConfigTopView(Bounds()));
}


ConfigWindow::~ConfigWindow()
{
}


void
ConfigWindow::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case 'cUFW':
		case 'cHTP':
		case 'cSOC':
		case 'cUAU':
			SetConnectionActivation();
			break;
		case 'cbOK':
			_Store();
			fLooper.SendMessage('cQCW');
			break;
		case 'cCAN':
			fLooper.SendMessage('cQCW');
			break;
		default:
			BWindow::MessageReceived(message);
			break;
	}
}


void
ConfigWindow::_Store()
{
	Settings* settings = Settings::get_settings();
	if (settings == NULL)
		return;
	// Disabled controls are stored as they stand, in this order.
	settings->SetString("cddb_host", GetString("CDDBHost"));
	settings->SetString("firewall_host", GetString("FirewallHost"));
	settings->SetInt16("firewall_port", port_from_text(GetString("FirewallPort")));
	settings->SetString("firewall_user", GetString("FirewallUser"));
	settings->SetString("firewall_pass", GetString("FirewallPass"));
	settings->SetBool("use_firewall", GetBool("UseFirewall"));
	settings->SetBool("use_firewall_authentication", GetBool("UseAuth"));
	settings->SetInt32("firewall_type", GetFirewallType());
	settings->SetString("filename_format", GetString("format"));
}


const char*
ConfigWindow::GetString(const char* name)
{
	BTextControl* control = dynamic_cast<BTextControl*>(FindView(name));
	return control != NULL ? control->Text() : "";
}


bool
ConfigWindow::GetBool(const char* name)
{
	BControl* control = dynamic_cast<BControl*>(FindView(name));
	return control != NULL && control->Value() != 0;
}


void
ConfigWindow::SetConnectionActivation()
{
	ConfigConnectionView* page
		= dynamic_cast<ConfigConnectionView*>(FindView("Connection"));
	if (page != NULL)
		page->SetActivation();
}


int32
ConfigWindow::GetFirewallType()
{
	BRadioButton* http = dynamic_cast<BRadioButton*>(FindView("HTTP"));
	BRadioButton* socks = dynamic_cast<BRadioButton*>(FindView("SOCKS5"));
	if (http == NULL || socks == NULL)
		return 0;
	return http->Value() == B_CONTROL_ON ? 2 : 1;
}
