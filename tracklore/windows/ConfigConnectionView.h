#ifndef CONFIG_CONNECTION_VIEW_H
#define CONFIG_CONNECTION_VIEW_H

#include <View.h>

// The "Connection" page of the settings window: the CDDB server and the
// firewall settings, shown as stored when the window opens, with only the
// controls enabled that the chosen firewall mode uses. It stores nothing:
// the window's OK reads its controls by their names.
class ConfigConnectionView : public BView {
public:
	ConfigConnectionView(BRect frame);
	virtual ~ConfigConnectionView();

	void InitGUI();
	void SetActivation();
};

#endif
