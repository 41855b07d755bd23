#ifndef SETTINGS_RECOVERY_H
#define SETTINGS_RECOVERY_H

#include <stddef.h>

#include <SupportDefs.h>

class BMessage;

// What can still be read of a flattened message that does not unflatten as
// a whole (a file cut short, or damaged further on): the fields in front of
// the damage, each of them checked by the message's own reader. Nothing is
// taken from a file whose header is not that of a message, so that bytes
// of something else never pass for settings.
//
// The fields go into `into` (which should be empty); the answer is how many
// fields it got.
int32 recover_message_fields(const void* data, size_t size, BMessage* into);

#endif
