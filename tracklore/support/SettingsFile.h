#ifndef SETTINGS_FILE_H
#define SETTINGS_FILE_H

// Where the settings store lives: the file kSettingsFile in the folder
// kSettingsFolder of the user settings folder.
const char* const kSettingsFolder = "vantrel";
const char* const kSettingsFile = "Tracklore2";

#endif
