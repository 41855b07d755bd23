#ifndef DISC_NOTICE_H
#define DISC_NOTICE_H

// Tells the user on the desktop that a disc has been named (with its
// title) or that its lookup failed (with the console line that said why),
// through the desktop's notification server when one runs; unless the
// setting kNotifyKey is false. Nothing when the lookup was cut short.
void notify_disc_named(const char* title);
void notify_lookup_failed(const char* consoleLine);
// Tells the user what went wrong with the settings file (the store's
// report) the same way, whatever kNotifyKey says: the setting itself may
// be what was lost.
void notify_settings_problem(const char* report);

#endif
