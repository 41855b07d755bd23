#ifndef MESSAGE_CODES_H
#define MESSAGE_CODES_H

// The commands posted to the lookup looper, besides the platform's
// B_NODE_MONITOR, B_ABOUT_REQUESTED and B_QUIT_REQUESTED.
enum {
	// Look up every to-do file, then watch the to-do folder.
	kStartLookups = 'cRNM',
	// Stop watching the to-do folder.
	kStopLookups = 'cSNM',
	// The Deskbar menu's items.
	kShowSettings = 'mSET',
	kShowConsole = 'mCON',
	kQuitTracklore = 'mQUI',
	// The settings window is done (OK or Cancel): record its frame, close it.
	kCloseSettings = 'cQCW'
};

#endif
