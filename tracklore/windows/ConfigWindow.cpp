#include "ConfigWindow.h"

#include <stdlib.h>

#include <Control.h>
#include <RadioButton.h>
#include <TextControl.h>
#include <TextView.h>

#include "ConfigConnectionView.h"
#include "ConfigMessages.h"
#include "ConfigTopView.h"
#include "MessageCodes.h"
#include "Settings.h"
#include "SettingsKeys.h"
#include "ViewNames.h"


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


// A frame kept from a window with fewer rows grows to hold them all; its
// place stays.
BRect
frame_for_pages(BRect frame)
{
	if (frame.Height() < ConfigTopView::HeightNeeded())
		frame.bottom = frame.top + ConfigTopView::HeightNeeded();
	return frame;
}

} // namespace


ConfigWindow::ConfigWindow(BRect frame) :
	BWindow(frame_for_pages(frame), "Tracklore Config", B_FLOATING_WINDOW_LOOK,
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
		case kUseFirewallChanged:
		case kHttpProxyChosen:
		case kSocksChosen:
		case kUseAuthChanged:
			SetConnectionActivation();
			break;
		case kSettingsOk:
			// A value that the key refuses keeps the window open, with
			// nothing stored.
			if (!_Check())
				break;
			_Store();
			// A looper that has gone has no window to close.
			(void)fLooper.SendMessage(kCloseSettings);
			break;
		case kSettingsCancel:
			// A looper that has gone has no window to close.
			(void)fLooper.SendMessage(kCloseSettings);
			break;
		default:
			BWindow::MessageReceived(message);
			break;
	}
}


bool
ConfigWindow::_Check()
{
	for (int32 i = 0; i < kConnectionControlCount; i++) {
		const connection_control& row = kConnectionControls[i];
		const SettingsKey* key = find_settings_key(row.key);
		if (row.kind != kTextField || key == NULL || key->check == NULL)
			continue;
		BString text(GetString(row.name));
		BTextControl* control = dynamic_cast<BTextControl*>(FindView(row.name));
		if (key->check(&text) == NULL) {
			if (control != NULL)
				control->SetLabel(row.label);
			continue;
		}
		// Marked where the user looks: its label says so, and the text
		// is taken up for mending.
		if (control != NULL) {
			control->SetLabel(kRefusedEmailLabel);
			control->MakeFocus(true);
			control->TextView()->SelectAll();
		}
		return false;
	}
	return true;
}


void
ConfigWindow::_Store()
{
	Settings* settings = Settings::get_settings();
	if (settings == NULL)
		return;
	// Disabled controls are stored as they stand.
	for (int32 i = 0; i < kConnectionControlCount; i++) {
		const connection_control& row = kConnectionControls[i];
		switch (row.kind) {
			case kTextField:
			case kPasswordField:
				settings->SetString(row.key, GetString(row.name));
				break;
			case kPortField:
				settings->SetInt16(row.key,
					port_from_text(GetString(row.name)));
				break;
			case kCheckBox:
				settings->SetBool(row.key, GetBool(row.name));
				break;
			case kHttpChoice:
				settings->SetInt32(row.key, GetFirewallType());
				break;
			case kSocksChoice:
				// Stored with its partner.
				break;
		}
	}
	settings->SetString(kFileNameFormatKey, GetString(kFileNameFormatControl));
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
	ConfigConnectionView* page = dynamic_cast<ConfigConnectionView*>(
		FindView(kConnectionPage));
	if (page != NULL)
		page->SetActivation();
}


int32
ConfigWindow::GetFirewallType()
{
	BRadioButton* http = dynamic_cast<BRadioButton*>(
		FindView(kHttpProxyControl));
	BRadioButton* socks = dynamic_cast<BRadioButton*>(FindView(kSocksControl));
	if (http == NULL || socks == NULL)
		return 0;
	return http->Value() == B_CONTROL_ON ? kHttpProxyFirewall : kSocksFirewall;
}
