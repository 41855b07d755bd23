#ifndef CONFIG_FILE_VIEW_H
#define CONFIG_FILE_VIEW_H

#include <View.h>

// The "File Generation" page of the settings window: the format arguments
// that the track renaming understands, and the field "format" with the
// file-name format as stored when the window opens.
class ConfigFileView : public BView {
public:
	ConfigFileView(BRect frame);
	virtual ~ConfigFileView();
};

#endif
