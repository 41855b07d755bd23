/*
 * Builds the connection page from a table of controls and greys out those the chosen mode does not
 * use. InitGUI walks the table once; for each entry connection_row_frame works out the place and
 * make_control creates the control with its stored value. SetActivation then finds the controls by
 * name and derives their enabled state from the values on screen, not from the store. The children
 * must therefore exist before it runs, and a later change of a value takes effect only with
 * another call.
 */
#include "ConfigConnectionView.h"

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
// Rows after the first lie at fixed places, whatever the page's inset.
const float kSecondRowTop = 36;
const float kRowStep = 20;
const float kRowHeight = 16;
// Below the last row, as the page has always had.
const float kBottomMargin = 8;


// settings may be NULL: text fields then show the offered text, the port is 0, check boxes are off
// and HTTP is chosen. The control returned has no parent yet; the caller adds it.
BView*
make_control(const connection_control& row, BRect frame, Settings* settings)
{
	const char* key = row.key;
	switch (row.kind) {
		case kTextField:
		case kPasswordField:
		case kPortField: {
			BString text;
			if (row.kind == kPortField) {
				text << (int)(settings != NULL ? settings->GetInt16(key) : 0);
			} else {
				// A stored empty value stays empty: only a missing one gets
				// what the key table offers.
				text = settings_offered_text(key);
				if (settings != NULL && settings->HasString(key, 0))
					text = settings->GetString(key);
			}
			BTextControl* control = new BTextControl(frame, row.name, row.label,
				text.String(), NULL, B_FOLLOW_LEFT_RIGHT, kControlFlags);
			control->SetDivider(kDivider);
			if (row.kind == kPasswordField)
				control->TextView()->HideTyping(true);
			return control;
		}
		case kCheckBox: {
			BCheckBox* box = new BCheckBox(frame, row.name, row.label,
				new BMessage(row.message), B_FOLLOW_LEFT | B_FOLLOW_TOP,
				kControlFlags);
			bool on = settings != NULL && settings->GetBool(key);
			box->SetValue(on ? B_CONTROL_ON : B_CONTROL_OFF);
			return box;
		}
		case kHttpChoice:
		case kSocksChoice: {
			BRadioButton* button = new BRadioButton(frame, row.name, row.label,
				new BMessage(row.message), B_FOLLOW_LEFT | B_FOLLOW_TOP,
				kControlFlags);
			// Any type but SOCKS 5 shows the HTTP proxy.
			bool socks = settings != NULL
				&& settings->GetInt32(key) == kSocksFirewall;
			// Both radio buttons read the same key, and exactly one comes up on: with type 1,
			// socks is true, which matches the SOCKS 5 entry and not the HTTP one.
			if (socks == (row.kind == kSocksChoice))
				button->SetValue(B_CONTROL_ON);
			return button;
		}
	}
	return NULL;
}


bool
is_on(BView* view)
{
	// A NULL view passes through the cast as NULL and counts as off.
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


// A left of 0 and a right below 0 stand for the edges of the inset page; other values are page
// coordinates. Entries may share a row, as the three on row 2 do, but the last entry must have the
// highest row, since connection_page_height measures from it.
const connection_control kConnectionControls[] = {
	{kCddbHostControl, "CDDB Host", kCddbHostKey, kTextField, 0, 0, 0, -1},
	{kCddbEmailControl, "E-mail", kCddbEmailKey, kTextField, 0, 1, 0, -1},
	{kUseFirewallControl, "Use Firewall", kUseFirewallKey, kCheckBox,
		kUseFirewallChanged, 2, 0, 100},
	{kHttpProxyControl, "HTTP", kFirewallTypeKey, kHttpChoice, kHttpProxyChosen,
		2, 110, 170},
	{kSocksControl, "SOCKS 5", kFirewallTypeKey, kSocksChoice, kSocksChosen, 2,
		180, 240},
	{kFirewallHostControl, "Firewall Host", kFirewallHostKey, kTextField, 0, 3,
		0, -1},
	{kFirewallPortControl, "Firewall Port", kFirewallPortKey, kPortField, 0, 4,
		0, -1},
	{kUseAuthControl, "Use Authentication", kUseFirewallAuthKey, kCheckBox,
		kUseAuthChanged, 5, 0, 160},
	{kFirewallUserControl, "Firewall User", kFirewallUserKey, kTextField, 0, 6,
		0, -1},
	{kFirewallPasswordControl, "Firewall Pass", kFirewallPasswordKey,
		kPasswordField, 0, 7, 0, -1},
};

const int32 kConnectionControlCount = sizeof(kConnectionControls)
	/ sizeof(kConnectionControls[0]);

const char* const kRefusedEmailLabel = "Bad E-mail";


BRect
connection_row_frame(BRect r, int32 row, float left, float right)
{
	// Only row 0 follows the top of r; row 2, for example, starts at 36 + 20 = 56.
	float top = row == 0 ? r.top : kSecondRowTop + (row - 1) * kRowStep;
	return BRect(left == 0 ? r.left : left, top, right < 0 ? r.right : right,
		top + kRowHeight);
}


float
connection_page_height()
{
	// With the last entry on row 7 the height is 36 + 6 * 20 + 16 + 8 = 180.
	int32 rows = kConnectionControls[kConnectionControlCount - 1].row;
	return kSecondRowTop + (rows - 1) * kRowStep + kRowHeight + kBottomMargin;
}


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
	for (const connection_control& row : kConnectionControls) {
		AddChild(make_control(row,
			connection_row_frame(r, row.row, row.left, row.right), settings));
	}
}


void
ConfigConnectionView::SetActivation()
{
	// Values stay as they are; only what can be changed follows the mode.
	// User and password are offered with SOCKS 5 alone: the HTTP proxy
	// takes no authentication.
	bool firewall = is_on(FindView(kUseFirewallControl));
	// A disabled control keeps its value, so each test has to include the one before it: with the
	// firewall off, SOCKS 5 and Use Authentication may both still be on, yet the user and password
	// fields must be grey.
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
