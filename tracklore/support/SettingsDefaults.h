#ifndef SETTINGS_DEFAULTS_H
#define SETTINGS_DEFAULTS_H

#include <Rect.h>

// What the program uses where a setting is missing or unusable. What the
// store's getters answer for a missing key is in the key table
// (SettingsKeys.h).

// kCddbHostKey: the public CDDB server that the settings window proposes
// while none has been stored. The lookups themselves use only a stored one.
const char* const kDefaultCddbHost = "gnudb.gnudb.org";

// kFileNameFormatKey: an empty or missing format names a track file after
// its title alone.
const char* const kDefaultFileNameFormat = "%t";

// kConsoleFrameKey, kConfigFrameKey: where a window opens whose stored
// frame is missing or narrower than 1.
const BRect kDefaultConsoleFrame(300, 300, 600, 600);
const BRect kDefaultConfigFrame(100, 100, 600, 470);

#endif
