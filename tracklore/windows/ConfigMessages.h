#ifndef CONFIG_MESSAGES_H
#define CONFIG_MESSAGES_H

// What the settings window's controls send to the window.
enum {
	// The check boxes and radio buttons of the connection page: the
	// enabled controls follow.
	kUseFirewallChanged = 'cUFW',
	kHttpProxyChosen = 'cHTP',
	kSocksChosen = 'cSOC',
	kUseAuthChanged = 'cUAU',
	// The buttons.
	kSettingsOk = 'cbOK',
	kSettingsCancel = 'cCAN'
};

#endif
