#ifndef CONFIG_CONNECTION_VIEW_H
#define CONFIG_CONNECTION_VIEW_H

#include <Rect.h>
#include <View.h>

// What a control of the connection page is and how it meets its key.
enum connection_control_kind {
	kTextField,		// a string key
	kPasswordField, // a string key, its typing hidden
	kPortField,		// an int16 key shown in signed decimal; OK reads the
					// text as by atoi and keeps its low 16 bits
	kCheckBox,		// a bool key
	kHttpChoice,	// the two radio buttons of the firewall type, which OK
	kSocksChoice	// stores once, from both
};

// One control of the page, in the order they are created (and tabbed
// through). Text fields and the password span the page; check boxes and
// radio buttons run from left to right, where 0 stands for the page's
// left edge.
struct connection_control {
	const char* name;
	const char* label;
	const char* key;
	connection_control_kind kind;
	uint32 message;
	int32 row;
	float left;
	float right;
};

// The page's controls; the page builds them from this table and the
// settings window's OK stores them from it.
extern const connection_control kConnectionControls[];
extern const int32 kConnectionControlCount;

// The label of a text field whose value OK refused.
extern const char* const kRefusedEmailLabel;

// The frame of a control on a row of a page whose bounds inset by 5 and 10
// are r: the first row lies at r.top, the others every 20 from 36 down, 16
// high; a right of -1 reaches r.right.
BRect
connection_row_frame(BRect r, int32 row, float left = 0, float right = -1);

// The height of a page with all its rows.
float connection_page_height();

// The "Connection" page of the settings window: the CDDB server, the
// e-mail address sent with every lookup and the firewall settings, shown
// as stored when the window opens, with only the controls enabled that the
// chosen firewall mode uses. It stores nothing: the window's OK reads its
// controls by their names.
class ConfigConnectionView : public BView {
public:
	ConfigConnectionView(BRect frame);
	virtual ~ConfigConnectionView();

	void InitGUI();
	void SetActivation();
};

#endif
