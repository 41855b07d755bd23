/*
 * Sends lookup outcomes to the desktop: a named disc or a failure passes through notify, which may
 * drop it, while a settings problem goes straight to show.
 */
#include "DiscNotice.h"

#include "CddbTimeout.h"
#include "Settings.h"
#include "SettingsKeys.h"
#include "host/Notifications.h"

namespace {

const char* const kApplication = "Tracklore";


void
show(const char* summary, const char* body)
{
	// Without a notification server the console has said it all.
	(void)BPrivate::show_desktop_notification(kApplication, summary,
		body != NULL ? body : "");
}


void
notify(const char* summary, const char* body)
{
	Settings* settings = Settings::get_settings();
	// With no settings object there is no kNotifyKey to consult, and the notice still goes out.
	if (lookups_cut_short()
		|| (settings != NULL && !settings->GetBool(kNotifyKey)))
		return;
	show(summary, body);
}

} // namespace


void
notify_disc_named(const char* title)
{
	notify("Disc named", title);
}


void
notify_lookup_failed(const char* consoleLine)
{
	notify("Disc not named", consoleLine);
}


void
notify_settings_problem(const char* report)
{
	show("Settings file problem", report);
}
