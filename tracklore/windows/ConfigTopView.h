#ifndef CONFIG_TOP_VIEW_H
#define CONFIG_TOP_VIEW_H

#include <View.h>

class ConfigConnectionView;
class ConfigFileView;

// Everything the settings window shows: the "Connection" and "File
// Generation" boxes with their pages, and the Cancel and OK buttons.
class ConfigTopView : public BView {
public:
	ConfigTopView(BRect frame);
	virtual ~ConfigTopView();

	ConfigConnectionView* ConnectionView() const;
	ConfigFileView* FileView() const;

	// The height of the window's bounds that its boxes and buttons need.
	static float HeightNeeded();

private:
	ConfigConnectionView* fConnectionView;
	ConfigFileView* fFileView;
};

#endif
